// velk-host skin on the sample skin, as a skin author runs it: the log, the
// values, and the picture of the window, probed by colour.
#include "graphics/bitmaps/GdiUtilities.h"
#include "graphics/images/ImageFiles.h"
#include "platform/win32/WinGdi.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using VelkTest::CTemporaryFolder;
using VelkTest::RunHost;

namespace {

const std::string kSample = std::string(VELK_TEST_DATA_DIR) + "/../../tools/samples/skin/Panel.xml";

// The pixels of a PNG as 0xRRGGBB.
struct SPicture
{
    explicit SPicture(const std::string& path)
    {
        HBITMAP bitmap = Velk::Graphics::LoadPNGFile(path.c_str());
        if (!bitmap)
            return;
        const Velk::Core::C2DSize size = Velk::Graphics::GetBitmapSize(bitmap);
        width = size.width;
        height = size.height;
        const auto* words = static_cast<const uint32_t*>(Velk::Graphics::GetBitmapPixels(bitmap));
        pixels.assign(words, words + size_t(width) * size_t(height));
        for (uint32_t& pixel : pixels)
            pixel &= 0xFFFFFF;
        DeleteObject(bitmap);
    }
    static bool Near(uint32_t a, uint32_t b, int tolerance = 8)
    {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
                return false;
        return true;
    }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    int Count(uint32_t colour) const
    {
        int n = 0;
        for (uint32_t pixel : pixels)
            n += Near(pixel, colour) ? 1 : 0;
        return n;
    }
    // The leftmost column holding the colour, or -1.
    int Left(uint32_t colour) const
    {
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (Near(At(x, y), colour))
                    return x;
        return -1;
    }
    // Separate runs of the colour along the row.
    int RunsOnRow(int y, uint32_t colour) const
    {
        int runs = 0;
        bool in = false;
        for (int x = 0; x < width; ++x) {
            const bool hit = Near(At(x, y), colour);
            runs += hit && !in ? 1 : 0;
            in = hit;
        }
        return runs;
    }
    int Top(uint32_t colour) const
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Near(At(x, y), colour))
                    return y;
        return -1;
    }

    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

constexpr uint32_t kBackground = 0x202428;
constexpr uint32_t kSwatch = 0xE04848;
constexpr uint32_t kTable = 0x5C8EBC;
constexpr uint32_t kCanvas = 0x4DD966; // 0.3, 0.85, 0.4
constexpr uint32_t kSvg = 0x40B0F0;
constexpr uint32_t kLed = 0xF0A030;
constexpr uint32_t kTitle = 0xF0E0A0;
constexpr uint32_t kLogoRing = 0xFAF0C8;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class SkinCommandTest : public ::testing::Test
{
protected:
    CTemporaryFolder folder;
};

TEST_F(SkinCommandTest, TheSampleSkinLoadsAndShowsEveryPart)
{
    const std::string png = folder / "panel.png";
    const auto run = RunHost({"skin", kSample, png, "--get", "level", "--get", "row1.h_margin"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_FALSE(Contains(run.out, "error:")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Pre-Parsing the model...\nParsing the skin...\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "level = 0.6 (")) << run.out;
    EXPECT_TRUE(Contains(run.out, "row1.h_margin = 4 (")) << run.out;
    EXPECT_TRUE(Contains(run.out, "skin loaded: ")) << run.out;

    const SPicture picture(png);
    ASSERT_GT(picture.width, 100);
    ASSERT_GT(picture.height, 100);
    EXPECT_TRUE(SPicture::Near(picture.At(1, 1), kBackground)) << std::hex << picture.At(1, 1);
    EXPECT_NEAR(picture.Count(kSwatch), 48 * 48, 48) << "WIDGET";
    EXPECT_NEAR(picture.Count(kTable), 2 * 60 * 24 / 2, 60) << "TABLE of WIDGETs";
    EXPECT_GT(picture.Count(kLogoRing), 100) << "IMAGE";
    EXPECT_GT(picture.Count(kTitle), 40) << "TEXT";
    EXPECT_NEAR(picture.Count(kCanvas), 80 * 32, 80) << "CANVAS";
    EXPECT_GT(picture.Count(kSvg), 300) << "svg";
    const int ledRow = picture.Top(kLed);
    ASSERT_GE(ledRow, 0) << "COLLECTION";
    EXPECT_EQ(picture.RunsOnRow(ledRow + 8, kLed), 5) << "COLLECTION";
}

// Writing a published layout value lays the skin out again before the
// picture is taken: the first row grows by the margins on both sides (the
// widest child, it widens the skin) and its content moves right.
TEST_F(SkinCommandTest, WritingTheRowMarginMovesItsContent)
{
    const std::string before = folder / "before.png";
    const std::string after = folder / "after.png";
    ASSERT_EQ(RunHost({"skin", kSample, before}).exitCode, 0);
    const auto run = RunHost({"skin", kSample, after, "--set", "row1.h_margin=40", "--get", "row1.h_margin"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "row1.h_margin = 40 (")) << run.out;
    const SPicture first(before), second(after);
    const int left = first.Left(kSwatch);
    ASSERT_GE(left, 0);
    EXPECT_GE(second.Left(kSwatch) - left, 30);
    EXPECT_GE(second.width - first.width, 60);
    EXPECT_EQ(second.height, first.height);
    EXPECT_NEAR(second.Count(kSwatch), first.Count(kSwatch), 4) << "moved, not resized";
}

// The zoom and the screen scale both scale the skin.
TEST_F(SkinCommandTest, ZoomAndScreenScaleEnlargeTheSkin)
{
    const std::string plain = folder / "plain.png";
    const std::string zoomed = folder / "zoomed.png";
    ASSERT_EQ(RunHost({"skin", kSample, plain}).exitCode, 0);
    const auto run = RunHost({"skin", kSample, zoomed, "--zoom", "1.5", "--scale", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const SPicture first(plain), second(zoomed);
    EXPECT_NEAR(second.width, first.width * 3, 6);
    EXPECT_NEAR(second.height, first.height * 3, 6);
    EXPECT_NEAR(second.Count(kSwatch), first.Count(kSwatch) * 9, first.Count(kSwatch));
}

TEST_F(SkinCommandTest, AFailedLoadExitsWithOne)
{
    const std::string skin = folder / "broken.xml";
    std::ofstream(skin) << "<SKIN width=\"40\" height=\"30\" right_click_action=\"nothing\"/>";
    const auto run = RunHost({"skin", skin, folder / "broken.png", "--get", "level"});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "error: Fatal error: skin loading failed")) << run.out;
    EXPECT_TRUE(Contains(run.out, "error: level: Unknown identifier (object does not exist).")) << run.out;
    const auto usage = RunHost({"skin", skin, folder / "x.png", "--set", "novalue"});
    EXPECT_EQ(usage.exitCode, 2);
}

// A message stays one line whatever the skin put in it: the identifier's
// line break is printed escaped, and forges no line of its own.
TEST_F(SkinCommandTest, LogLinesEscapeControlCharacters)
{
    const std::string skin = folder / "forged.xml";
    std::ofstream(skin) << "<SKIN width=\"40\" height=\"20\">"
                           "<PARAM_TEXT param_id=\"a&#10;error: forged\" width=\"40\" height=\"20\"/></SKIN>";
    const auto run = RunHost({"skin", skin, folder / "forged.png"});
    EXPECT_TRUE(Contains(run.out, "error: a\\x0Aerror: forged: Unknown identifier (object does not exist).\n"))
        << run.out;
    EXPECT_FALSE(Contains(run.out, "\nerror: forged")) << run.out;
}

} // namespace
