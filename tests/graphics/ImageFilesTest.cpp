// Image files: PNG through libpng, SVG rasters and bitmap and cursor files,
// with hostile and truncated files refused cleanly.
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/bitmaps/GdiUtilities.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/images/SVGImages.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinUser.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/support/StandInFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Velk::Graphics;
using Velk::Core::C2DSize;
using Velk::Test::BmpSpec;
using Velk::Test::PngSpec;

namespace {

// The CRC of PNG chunks.
uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

class ImageFilesTest : public Velk::Test::StandInTest
{
protected:
    Velk::Test::CTempFolder m_folder;

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = m_folder.Path(name);
        Velk::Test::WriteFile(path, bytes);
        return path;
    }

    static uint32_t At(HBITMAP bitmap, int x, int y)
    {
        const C2DSize size = GetBitmapSize(bitmap);
        return static_cast<const uint32_t*>(GetBitmapPixels(bitmap))[size_t(y) * size_t(size.width) + size_t(x)];
    }
};

TEST_F(ImageFilesTest, PngPixelsArePremultipliedWords)
{
    PngSpec spec;
    spec.width = 2;
    spec.pixels = {0x80C86432, 0xFF102030};
    bool hasAlpha = false;
    CBitmap bitmap(LoadPNGFile(Write("rgba.png", Velk::Test::MakePng(spec)).c_str(), &hasAlpha));
    ASSERT_TRUE(bitmap.GetNativeHandle());
    EXPECT_EQ(At(bitmap.GetNativeHandle(), 0, 0), 0x80643219u);
    EXPECT_EQ(At(bitmap.GetNativeHandle(), 1, 0), 0xFF102030u);
    EXPECT_TRUE(hasAlpha);
    EXPECT_EQ(bitmap.GetBitsPerPixel(), 32);
    CBitmap upper(LoadImageFile(Write("RGBA.PNG", Velk::Test::MakePng(spec)).c_str(), &hasAlpha));
    EXPECT_EQ(At(upper.GetNativeHandle(), 0, 0), 0x80643219u) << "the extension ignores case";
}

TEST_F(ImageFilesTest, PaletteGreyAndInterlacedPngs)
{
    PngSpec palette;
    palette.width = 3;
    palette.colorType = 3;
    palette.palette = {0xFFFF0000, 0x8000FF00, 0x000000FF};
    palette.pixels = {0, 0, 0};
    bool hasAlpha = true;
    CBitmap opaque(LoadPNGFile(Write("p1.png", Velk::Test::MakePng(palette)).c_str(), &hasAlpha));
    EXPECT_FALSE(hasAlpha) << "a tRNS entry counts only when a pixel uses it";
    EXPECT_EQ(At(opaque.GetNativeHandle(), 2, 0), 0xFFFF0000u);
    palette.pixels = {0, 1, 2};
    CBitmap translucent(LoadPNGFile(Write("p2.png", Velk::Test::MakePng(palette)).c_str(), &hasAlpha));
    EXPECT_TRUE(hasAlpha);
    EXPECT_EQ(At(translucent.GetNativeHandle(), 1, 0), 0x80008000u);
    EXPECT_EQ(At(translucent.GetNativeHandle(), 2, 0), 0u);

    PngSpec grey;
    grey.width = 2;
    grey.colorType = 0;
    grey.bitDepth = 16;
    grey.pixels = {0x0000, 0xFFFF};
    CBitmap g(LoadPNGFile(Write("g16.png", Velk::Test::MakePng(grey)).c_str(), &hasAlpha));
    EXPECT_FALSE(hasAlpha);
    EXPECT_EQ(At(g.GetNativeHandle(), 0, 0), 0xFF000000u);
    EXPECT_EQ(At(g.GetNativeHandle(), 1, 0), 0xFFFFFFFFu);

    PngSpec laced;
    laced.width = 9;
    laced.height = 9;
    laced.interlaced = true;
    for (int i = 0; i < 81; ++i)
        laced.pixels.push_back(0xFF000000u | uint32_t(i));
    CBitmap l(LoadPNGFile(Write("laced.png", Velk::Test::MakePng(laced)).c_str(), &hasAlpha));
    EXPECT_EQ(At(l.GetNativeHandle(), 8, 8), 0xFF000050u);
}

TEST_F(ImageFilesTest, SvgRastersRoundTheirSize)
{
    const std::string text = "<svg xmlns='http://www.w3.org/2000/svg' width='10.4' height='20.5'>"
                             "<rect width='10.4' height='20.5' fill='#ff0000'/></svg>";
    const std::string path = Write("r.svg", std::vector<uint8_t>(text.begin(), text.end()));
    bool hasAlpha = true;
    CBitmap raster(LoadImageFile(path.c_str(), &hasAlpha));
    ASSERT_TRUE(raster.GetNativeHandle());
    EXPECT_EQ(raster.GetSize(), C2DSize(10, 21));
    EXPECT_EQ(At(raster.GetNativeHandle(), 5, 5), 0xFFFF0000u);
    std::unique_ptr<IConstSVGImage> image(ParseSVGText("<svg width='4' height='2'><rect width='4' height='2' "
                                                       "fill='currentColor'/></svg>",
                                                       0x0000FF));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 4);
    CBitmap twice(RasterizeSVGImage(*image, 2.0, &hasAlpha));
    EXPECT_EQ(twice.GetSize(), C2DSize(8, 4));
    EXPECT_FALSE(hasAlpha);
    EXPECT_EQ(At(twice.GetNativeHandle(), 7, 3), 0xFFFF0000u) << "currentColor is 0xBBGGRR";
    EXPECT_EQ(RasterizeSVGImage(*image, 0.1, &hasAlpha), nullptr) << "below one pixel";
    EXPECT_TRUE(hasAlpha);
    EXPECT_EQ(ParseSVGText("<svg", 0), nullptr);
    EXPECT_EQ(RasterizeSVGFile(m_folder.Path("missing.svg").c_str(), 1.0, &hasAlpha), nullptr);
}

TEST_F(ImageFilesTest, BitmapFilesOfEveryLayout)
{
    struct Case
    {
        const char* name;
        BmpSpec spec;
        uint32_t topLeft;
    };
    BmpSpec base;
    base.width = 2;
    base.height = 2;
    std::vector<Case> cases;
    BmpSpec s = base;
    s.bits = 24, s.pixels = {0x112233, 0, 0, 0};
    cases.push_back({"24 bottom-up", s, 0xFF112233});
    s.topDown = true;
    cases.push_back({"24 top-down", s, 0xFF112233});
    s = base, s.bits = 16, s.pixels = {0x7C00, 0, 0, 0};
    cases.push_back({"16 555", s, 0xFFFF0000});
    s.compression = 3, s.masks[0] = 0xF800, s.masks[1] = 0x07E0, s.masks[2] = 0x001F, s.pixels = {0x07E0, 0, 0, 0};
    cases.push_back({"16 565", s, 0xFF00FF00});
    s = base, s.bits = 4, s.palette = {0, 0x0000FF}, s.pixels = {1, 0, 0, 0};
    cases.push_back({"4 palette", s, 0xFF0000FF});
    s = base, s.bits = 1, s.palette = {0xFFFFFF, 0}, s.pixels = {0, 1, 1, 1};
    cases.push_back({"1 bit", s, 0xFFFFFFFF});
    s = base, s.headerSize = 12, s.bits = 8, s.palette = {0, 0xABCDEF}, s.pixels = {1, 0, 0, 0};
    cases.push_back({"core header", s, 0xFFABCDEF});
    s = base, s.headerSize = 124, s.bits = 32, s.compression = 3;
    s.masks[0] = 0x000000FF, s.masks[1] = 0x0000FF00, s.masks[2] = 0x00FF0000, s.masks[3] = 0xFF000000;
    s.pixels = {0xFF332211, 0, 0, 0}; // R in the low byte
    cases.push_back({"32 RGBA masks", s, 0xFF112233});
    for (const Case& c : cases) {
        bool hasAlpha = false;
        CBitmap bitmap(LoadImageFile(Write("case.bmp", Velk::Test::MakeBmp(c.spec)).c_str(), &hasAlpha));
        ASSERT_TRUE(bitmap.GetNativeHandle()) << c.name;
        EXPECT_EQ(bitmap.GetBitsPerPixel(), 32) << c.name;
        EXPECT_EQ(At(bitmap.GetNativeHandle(), 0, 0), c.topLeft) << c.name;
    }
}

// Files that every loader must refuse without a crash or a leak.
TEST_F(ImageFilesTest, HostileFilesAreRefused)
{
    PngSpec png;
    png.width = 4;
    png.height = 4;
    png.pixels.assign(16, 0xFF808080);
    std::vector<uint8_t> good = Velk::Test::MakePng(png);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    files.push_back({"empty.png", {}});
    files.push_back({"signature.png", std::vector<uint8_t>(good.begin() + 1, good.end())});
    files.push_back({"truncated.png", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))});
    std::vector<uint8_t> crc = good;
    crc[30] ^= 0xFF; // inside IHDR: its CRC no longer matches
    files.push_back({"crc.png", crc});
    std::vector<uint8_t> huge = good;
    huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x00, huge[19] = 0x00; // width 65536
    const uint32_t crcValue = Crc32(huge.data() + 12, 17);
    huge[29] = uint8_t(crcValue >> 24), huge[30] = uint8_t(crcValue >> 16);
    huge[31] = uint8_t(crcValue >> 8), huge[32] = uint8_t(crcValue);
    files.push_back({"huge.png", huge});

    BmpSpec bmp;
    bmp.width = 4;
    bmp.height = 4;
    bmp.pixels.assign(16, 0);
    const std::vector<uint8_t> goodBmp = Velk::Test::MakeBmp(bmp);
    files.push_back({"truncated.bmp", std::vector<uint8_t>(goodBmp.begin(), goodBmp.end() - 10)});
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> f = goodBmp;
        std::copy(bytes.begin(), bytes.end(), f.begin() + long(at));
        return f;
    };
    files.push_back({"width.bmp", patched(18, {0x01, 0x40, 0x00, 0x00})});          // 16385 wide
    files.push_back({"negative.bmp", patched(18, {0xFF, 0xFF, 0xFF, 0xFF})});       // width -1
    files.push_back({"height.bmp", patched(22, {0x00, 0x00, 0x00, 0x80})});         // height INT32_MIN
    files.push_back({"header.bmp", patched(14, {64, 0, 0, 0})});                    // unknown header size
    files.push_back({"offset.bmp", patched(10, {0xFF, 0xFF, 0xFF, 0x7F})});         // pixels beyond the file
    files.push_back({"rle.bmp", patched(30, {1, 0, 0, 0})});                        // RLE is not read
    files.push_back({"depth.bmp", patched(28, {7, 0})});
    files.push_back({"planes.bmp", patched(26, {2, 0})});
    BmpSpec pal = bmp;
    pal.bits = 8;
    pal.palette = {0, 1};
    std::vector<uint8_t> colors = Velk::Test::MakeBmp(pal);
    colors[46] = 0x01, colors[47] = 0x01; // 257 colours
    files.push_back({"colors.bmp", colors});
    BmpSpec masks = bmp;
    masks.bits = 16;
    masks.compression = 3; // all masks 0
    files.push_back({"masks.bmp", Velk::Test::MakeBmp(masks)});
    files.push_back({"short.bmp", std::vector<uint8_t>{'B', 'M', 0, 0}});

    for (const auto& [name, bytes] : files) {
        bool hasAlpha = false;
        HBITMAP bitmap = LoadImageFile(Write(name, bytes).c_str(), &hasAlpha);
        EXPECT_EQ(bitmap, nullptr) << name;
        if (bitmap)
            DeleteObject(bitmap);
    }
    EXPECT_EQ(LoadImageFile(m_folder.Path("").c_str()), nullptr) << "a folder";
}

TEST_F(ImageFilesTest, CursorFilesAndHostileOnes)
{
    const std::vector<uint8_t> good = Velk::Test::MakeCursor(32, 32, 32, 4, 6, 0xFF00FF00);
    HCURSOR cursor = LoadCursorFromFileA(Write("good.cur", good).c_str());
    ASSERT_NE(cursor, nullptr);
    int w = 0, h = 0;
    POINT hot{};
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(Velk::Platform::Test::GetCursorImage(cursor, w, h, hot, &pixels));
    EXPECT_EQ(hot.x, 4);
    EXPECT_EQ(hot.y, 6);
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    DestroyCursor(cursor);
    HCURSOR mono = LoadCursorFromFileA(Write("mono.cur", Velk::Test::MakeCursor(32, 32, 1, 0, 0, 0xFFFFFF)).c_str());
    ASSERT_TRUE(Velk::Platform::Test::GetCursorImage(mono, w, h, hot, &pixels));
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[31] >> 24, 0u) << "the AND mask clears the right half";
    DestroyCursor(mono);

    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> f = good;
        std::copy(bytes.begin(), bytes.end(), f.begin() + long(at));
        return f;
    };
    const std::vector<std::vector<uint8_t>> hostile = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 100),
        patched(4, {0, 0}),                       // no images
        patched(2, {3, 0}),                       // not an icon or cursor
        patched(18, {0xF0, 0xFF, 0xFF, 0x0F}),    // image beyond the file
        patched(14, {0xFF, 0xFF, 0xFF, 0x7F}),    // image size beyond the file
        patched(22, {0x89, 'P', 'N', 'G'}),       // PNG images are not read
        patched(26, {0x00, 0x10, 0x00, 0x00}),    // 4096 wide
        patched(30, {0x41, 0x00, 0x00, 0x00}),    // odd double height
    };
    for (size_t i = 0; i < hostile.size(); ++i)
        EXPECT_EQ(LoadCursorFromFileA(Write("bad.cur", hostile[i]).c_str()), nullptr) << i;
}

// Random damage to valid files: every result is a clean failure or a bitmap.
TEST_F(ImageFilesTest, DamagedFilesNeverCrash)
{
    PngSpec png;
    png.width = 5;
    png.height = 3;
    png.colorType = 3;
    png.palette = {0xFF000000, 0x80FFFFFF};
    png.pixels.assign(15, 1);
    BmpSpec bmp;
    bmp.width = 5;
    bmp.height = 3;
    bmp.bits = 8;
    bmp.palette = {0, 0xFFFFFF};
    bmp.pixels.assign(15, 1);
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds = {
        {"seed.png", Velk::Test::MakePng(png)},
        {"seed.bmp", Velk::Test::MakeBmp(bmp)},
        {"seed.cur", Velk::Test::MakeCursor(16, 16, 1, 1, 1, 0xFFFFFF)}};
    std::mt19937 random(12345);
    for (const auto& [name, seed] : seeds) {
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> bytes = seed;
            const int changes = 1 + int(random() % 4);
            for (int k = 0; k < changes; ++k)
                bytes[random() % bytes.size()] = uint8_t(random());
            if (random() % 5 == 0)
                bytes.resize(random() % bytes.size());
            const std::string path = Write(name, bytes);
            if (name == "seed.cur") {
                if (HCURSOR c = LoadCursorFromFileA(path.c_str()))
                    DestroyCursor(c);
            } else if (HBITMAP b = LoadImageFile(path.c_str())) {
                EXPECT_EQ(GetBitmapBitsPerPixel(b), 32);
                DeleteObject(b);
            }
        }
    }
}

} // namespace
