// velk-host about on the sample about skin: the title, the product's texts
// in the picture, and a skin that does not load.
#include "graphics/bitmaps/GdiUtilities.h"
#include "graphics/images/ImageFiles.h"
#include "platform/win32/WinGdi.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

using VelkTest::RunHost;

namespace {

const std::string kSample = std::string(VELK_TEST_DATA_DIR) + "/../../tools/samples/skin/AboutBox.xml";

// How many pixels of the PNG are near the colour (0xRRGGBB).
int CountColour(const std::string& path, uint32_t colour, Velk::Core::C2DSize& size)
{
    HBITMAP bitmap = Velk::Graphics::LoadPNGFile(path.c_str());
    if (!bitmap)
        return -1;
    size = Velk::Graphics::GetBitmapSize(bitmap);
    const auto* words = static_cast<const uint32_t*>(Velk::Graphics::GetBitmapPixels(bitmap));
    int count = 0;
    for (size_t i = 0; i < size_t(size.width) * size_t(size.height); ++i) {
        bool near = true;
        for (int shift = 0; shift < 24; shift += 8)
            near = near && std::abs(int((words[i] >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <= 8;
        count += near ? 1 : 0;
    }
    DeleteObject(bitmap);
    return count;
}

TEST(AboutCommand, ShowsTheSampleAboutBoxWithTheProductsTexts)
{
    VelkTest::CTemporaryFolder folder;
    const std::string png = folder / "about.png";
    const auto run = RunHost({"about", kSample, png, "--product", "Tonic", "--version", "2.1", "--copyright",
                              "(c) 2026 Velk samples"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("error:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"About Tonic\": 288x"), std::string::npos) << run.out;

    Velk::Core::C2DSize size;
    EXPECT_GT(CountColour(png, 0x1C2430, size), size.width * size.height / 2) << "background";
    EXPECT_EQ(size.width, 288);
    EXPECT_NEAR(CountColour(png, 0x40B0F0, size), 260 * 3, 30) << "the rule under the texts";
    const int name = CountColour(png, 0xF0E0A0, size);
    EXPECT_GT(name, 60) << "the product name";

    // Another name gives another title and another picture.
    const auto other = RunHost({"about", kSample, png, "--product", "T"});
    ASSERT_EQ(other.exitCode, 0) << other.out << other.err;
    EXPECT_NE(other.out.find("\"About T\": "), std::string::npos) << other.out;
    EXPECT_LT(CountColour(png, 0xF0E0A0, size), name / 2);
}

TEST(AboutCommand, ASkinThatDoesNotLoadWritesNoPicture)
{
    VelkTest::CTemporaryFolder folder;
    const std::string skin = folder / "broken.xml";
    std::ofstream(skin) << "<SKIN><ROW></SKIN>";
    const std::string png = folder / "about.png";
    const auto run = RunHost({"about", skin, png});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("error: "), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("the about skin did not load"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(png));
}

} // namespace
