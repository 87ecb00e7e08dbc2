// Bitmaps: shared handle records, DIB bitmaps, pixel access by depth,
// bitmap files, the bitmap operations of the resource cache, regions and
// offscreens.
#include "graphics/bitmaps/BitmapOperations.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/bitmaps/CCairoBitmap.h"
#include "graphics/bitmaps/COffscreen.h"
#include "graphics/bitmaps/CSimple2DRegion.h"
#include "graphics/bitmaps/GdiUtilities.h"
#include "graphics/images/CImage.h"
#include "graphics/surface/CairoWin32Binding.h"
#include "graphics/surface/IDrawSurface.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinGdi.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/support/StandInFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

using namespace Velk::Graphics;
using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;
namespace StandIn = Velk::Platform::Test;

namespace {

using BitmapsTest = Velk::Test::StandInTest;

uint32_t Word(const IBitmap& b, int x, int y)
{
    return static_cast<const uint32_t*>(b.GetPixels())[size_t(y) * size_t(b.GetSize().width) + size_t(x)];
}

TEST_F(BitmapsTest, DIBBitmapsOfNoSizeHaveNothing)
{
    CDIBBitmap empty(C2DSize(0, 10), 32);
    EXPECT_EQ(empty.GetNativeHandle(), nullptr);
    EXPECT_EQ(empty.GetSize(), C2DSize(0, 0));
    EXPECT_EQ(empty.GetPixels(), nullptr);
    EXPECT_EQ(empty.CreatePixelAccess(), nullptr);
    EXPECT_EQ(empty.GetBitsPerPixel(), 32) << "the stored depth";
    EXPECT_EQ(empty.CreateDrawSurface(), nullptr);
}

TEST_F(BitmapsTest, ResizeKeepsTheSameSizeAndReplacesAnyOther)
{
    CDIBBitmap bitmap(C2DSize(4, 4), 32);
    HBITMAP first = bitmap.GetNativeHandle();
    static_cast<uint32_t*>(bitmap.GetPixels())[0] = 0x12345678;
    bitmap.Resize(C2DSize(4, 4));
    EXPECT_EQ(bitmap.GetNativeHandle(), first);
    EXPECT_EQ(Word(bitmap, 0, 0), 0x12345678u);
    bitmap.Resize(C2DSize(6, 2));
    EXPECT_NE(bitmap.GetNativeHandle(), nullptr);
    EXPECT_EQ(bitmap.GetSize(), C2DSize(6, 2));
    EXPECT_EQ(StandIn::LiveObjects(StandIn::EObjectKind::Bitmap), 1) << "the old pixels are released";
    bitmap.Resize(C2DSize(0, 5));
    EXPECT_EQ(bitmap.GetNativeHandle(), nullptr);
    EXPECT_EQ(bitmap.GetBitsPerPixel(), 32);
}

TEST_F(BitmapsTest, SharedBitmapsKeepTheHandleUntilTheLastGoes)
{
    auto* first = new CDIBBitmap(C2DSize(2, 2), 32);
    HBITMAP handle = first->GetNativeHandle();
    std::unique_ptr<ISharedBitmap> second(first->Clone());
    EXPECT_EQ(second->GetNativeHandle(), handle);
    EXPECT_EQ(second->GetShareCount(), 2);
    std::unique_ptr<ISharedImage> image(first->CreateSharedImage());
    EXPECT_EQ(image->GetReferenceCount(), 3);
    EXPECT_EQ(image->GetSize(), C2DSize(2, 2));
    delete first;
    image.reset();
    BITMAP bm;
    EXPECT_NE(GetObjectW(handle, sizeof(bm), &bm), 0) << "still alive";
    second.reset();
    EXPECT_EQ(GetObjectW(handle, sizeof(bm), &bm), 0) << "deleted with the last sharer";

    HBITMAP foreign = CreateTopDownDIBSection(C2DSize(2, 2), 32);
    {
        CBitmapAdapter adapter(foreign);
        EXPECT_EQ(adapter.GetNativeHandle(), foreign);
    }
    EXPECT_NE(GetObjectW(foreign, sizeof(bm), &bm), 0) << "an adapter never deletes";
    {
        CBitmapAdapter adapter(foreign);
        EXPECT_EQ(adapter.ReleaseHandle(), foreign);
        EXPECT_EQ(adapter.GetNativeHandle(), nullptr);
    }
    DeleteObject(foreign);
}

TEST_F(BitmapsTest, PixelAccessByDepth)
{
    struct Case
    {
        int bits;
        uint8_t in[3];
        uint8_t out[3];
    };
    for (const Case c : {Case{32, {200, 100, 50}, {200, 100, 50}}, Case{24, {1, 2, 3}, {1, 2, 3}},
                         Case{16, {255, 255, 255}, {248, 248, 248}}, Case{8, {100, 50, 10}, {52, 52, 52}}}) {
        CDIBBitmap bitmap(C2DSize(3, 2), c.bits);
        std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
        ASSERT_TRUE(access) << c.bits;
        access->WritePixel(C2DPoint(0, 0), c.in);
        uint8_t rgb[3];
        access->ReadPixel(rgb, C2DPoint(0, 0));
        EXPECT_EQ(rgb[0], c.out[0]) << c.bits;
        EXPECT_EQ(rgb[1], c.out[1]) << c.bits;
        EXPECT_EQ(rgb[2], c.out[2]) << c.bits;
    }
    CDIBBitmap b16(C2DSize(3, 2), 16);
    std::unique_ptr<IRGBPixelAccess> access(b16.CreatePixelAccess());
    const uint8_t white[3] = {255, 255, 255};
    access->WritePixel(C2DPoint(0, 0), white);
    const auto* words = static_cast<const uint16_t*>(b16.GetPixels());
    EXPECT_EQ(words[4], 0x7FFF) << "16-bit rows count from the bottom: (0, 0) is in the last row";
    EXPECT_EQ(words[0], 0);
    CDIBBitmap b8(C2DSize(3, 2), 8);
    std::unique_ptr<IRGBPixelAccess> grey(b8.CreatePixelAccess());
    const uint8_t colour[3] = {100, 50, 10};
    grey->WritePixel(C2DPoint(1, 1), colour);
    EXPECT_EQ(static_cast<const uint8_t*>(b8.GetPixels())[4 + 1], 52);
    CDIBBitmap b4(C2DSize(3, 2), 4);
    std::unique_ptr<IRGBPixelAccess> system(b4.CreatePixelAccess());
    ASSERT_TRUE(system) << "other depths go through GDI";
    uint8_t rgb[3];
    system->ReadPixel(rgb, C2DPoint(0, 0));
    EXPECT_EQ(rgb[0], 0);
}

TEST_F(BitmapsTest, ClearEmptiesEachDepth)
{
    for (int bits : {8, 16, 24, 32}) {
        CDIBBitmap bitmap(C2DSize(5, 3), bits);
        std::memset(bitmap.GetPixels(), 0xAB, size_t(3 * (((5 * bits + 31) >> 3) & ~3)));
        bitmap.Clear();
        const auto* bytes = static_cast<const uint8_t*>(bitmap.GetPixels());
        for (int i = 0; i < 3 * (((5 * bits + 31) >> 3) & ~3); ++i)
            ASSERT_EQ(bytes[i], 0) << bits;
    }
}

TEST_F(BitmapsTest, BitmapFilesComeBackAs32BitTopDown)
{
    Velk::Test::CTempFolder folder;
    Velk::Test::BmpSpec spec;
    spec.width = 2;
    spec.height = 2;
    spec.bits = 32;
    spec.pixels = {0x80C86432, 0xFF000000, 0xFFFFFFFF, 0x00000000}; // (200, 100, 50, 128) at the top left
    Velk::Test::WriteFile(folder.Path("alpha.bmp"), Velk::Test::MakeBmp(spec));
    bool hasAlpha = false;
    CBitmap loaded(LoadBitmapFile(folder.Path("alpha.bmp").c_str(), &hasAlpha));
    ASSERT_TRUE(loaded.GetNativeHandle());
    EXPECT_TRUE(hasAlpha);
    EXPECT_EQ(Word(loaded, 0, 0), 0x80643219u) << "premultiplied and top-down";
    EXPECT_EQ(Word(loaded, 0, 1), 0xFFFFFFFFu);
    DIBSECTION ds{};
    GetObjectW(loaded.GetNativeHandle(), sizeof(ds), &ds);
    EXPECT_LT(ds.dsBmih.biHeight, 0);

    spec.pixels = {0x00C86432, 0x00000000, 0x00FFFFFF, 0x00102030};
    Velk::Test::WriteFile(folder.Path("noalpha.bmp"), Velk::Test::MakeBmp(spec));
    CBitmap opaque(LoadBitmapFile(folder.Path("noalpha.bmp").c_str(), &hasAlpha));
    EXPECT_FALSE(hasAlpha) << "alpha bytes that are all 0 carry no alpha";
    EXPECT_EQ(Word(opaque, 0, 0), 0xFFC86432u);

    spec.bits = 24;
    Velk::Test::WriteFile(folder.Path("rgb.bmp"), Velk::Test::MakeBmp(spec));
    CBitmap rgb(LoadBitmapFile(folder.Path("rgb.bmp").c_str(), &hasAlpha));
    EXPECT_FALSE(hasAlpha);
    EXPECT_EQ(rgb.GetBitsPerPixel(), 32);
    EXPECT_EQ(Word(rgb, 1, 1), 0xFF102030u);

    spec.bits = 8;
    spec.palette = {0x000000, 0x336699};
    spec.pixels = {1, 0, 0, 1};
    Velk::Test::WriteFile(folder.Path("palette.bmp"), Velk::Test::MakeBmp(spec));
    CBitmap palette(LoadBitmapFile(folder.Path("palette.bmp").c_str(), &hasAlpha));
    EXPECT_EQ(palette.GetBitsPerPixel(), 32) << "every depth below 32 is converted";
    EXPECT_EQ(Word(palette, 0, 0), 0xFF336699u);
    EXPECT_EQ(LoadBitmapFile(folder.Path("missing.bmp").c_str(), &hasAlpha), nullptr);
    EXPECT_EQ(LoadBitmapFile("", &hasAlpha), nullptr);
}

TEST_F(BitmapsTest, CombineImageAndMaskTakesTheMaskGreyAsAlpha)
{
    CDIBBitmap image(C2DSize(2, 1), 32);
    auto* pixels = static_cast<uint32_t*>(image.GetPixels());
    pixels[0] = 0x00C86432; // the image's alpha is ignored
    pixels[1] = 0xFF102030;
    struct Case
    {
        uint32_t mask;
        uint32_t first;
        uint32_t second;
    };
    for (const Case c : {Case{0xFFFFFFFF, 0xFFC86432, 0xFF102030}, Case{0xFF000000, 0, 0},
                         Case{0xFF008000, 0x4032190C, 0x4004080C}}) { // grey (0 + 2 * 128 + 0) / 4 = 64
        CDIBBitmap mask(C2DSize(2, 1), 32);
        auto* m = static_cast<uint32_t*>(mask.GetPixels());
        m[0] = m[1] = c.mask;
        std::unique_ptr<CDIBBitmap> result(CombineImageAndMask(image, mask));
        EXPECT_EQ(Word(*result, 0, 0), c.first) << std::hex << c.mask;
        EXPECT_EQ(Word(*result, 1, 0), c.second) << std::hex << c.mask;
    }
    CDIBBitmap smallMask(C2DSize(1, 1), 24); // redrawn to the image's size
    std::unique_ptr<CDIBBitmap> result(CombineImageAndMask(image, smallMask));
    EXPECT_EQ(result->GetSize(), C2DSize(2, 1));
}

TEST_F(BitmapsTest, AlphaMasksScalingAndPixels)
{
    CDIBBitmap image(C2DSize(4, 2), 32);
    auto* pixels = static_cast<uint32_t*>(image.GetPixels());
    for (int i = 0; i < 8; ++i)
        pixels[i] = uint32_t(i * 32) << 24;
    std::unique_ptr<CDIBBitmap> mask(MakeAlphaMask(image));
    EXPECT_EQ(mask->GetBitsPerPixel(), 8);
    const auto* grey = static_cast<const uint8_t*>(mask->GetPixels());
    EXPECT_EQ(grey[0], 0);
    EXPECT_EQ(grey[3], 96);
    EXPECT_EQ(grey[4 + 3], 224) << "second row after a padded first";

    std::unique_ptr<CDIBBitmap> scaled(ScaleBitmap(image, 1.5));
    EXPECT_EQ(scaled->GetSize(), C2DSize(6, 3));
    EXPECT_EQ(scaled->GetBitsPerPixel(), 32);
    std::unique_ptr<CDIBBitmap> odd(ScaleBitmap(CDIBBitmap(C2DSize(3, 3), 24), 0.5));
    EXPECT_EQ(odd->GetSize(), C2DSize(2, 2)) << "1.5 rounds away from zero";
    EXPECT_EQ(odd->GetBitsPerPixel(), 24);

    pixels[1] = 0xFF0A141E;
    uint8_t rgb[3];
    GetBitmapPixel(image, C2DPoint(1, 0), rgb);
    EXPECT_EQ(rgb[0], 10);
    EXPECT_EQ(rgb[2], 30);
    GetBitmapPixel(image, C2DPoint(4, 0), rgb);
    EXPECT_EQ(rgb[0], 0) << "outside the bitmap";
}

TEST_F(BitmapsTest, CairoBitmapsReportTheirFormat)
{
    cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3, 2);
    CCairoBitmap bitmap(rgb);
    cairo_surface_destroy(rgb);
    EXPECT_EQ(bitmap.GetNativeHandle(), nullptr);
    EXPECT_EQ(bitmap.GetBitsPerPixel(), 24);
    EXPECT_EQ(bitmap.GetSize(), C2DSize(3, 2));
    std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
    ASSERT_TRUE(access);
    const uint8_t colour[3] = {1, 2, 3};
    access->WritePixel(C2DPoint(2, 1), colour);
    EXPECT_EQ(static_cast<const uint32_t*>(bitmap.GetPixels())[3 + 2] & 0xFFFFFF, 0x010203u)
        << "RGB24 keeps a word per pixel";
    cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, 3, 2);
    EXPECT_EQ(CCairoBitmap(a8).GetBitsPerPixel(), 8);
    cairo_surface_destroy(a8);
}

TEST_F(BitmapsTest, SurfacesForBitmapHandlesByKind)
{
    HBITMAP b24 = CreateTopDownDIBSection(C2DSize(2, 2), 24);
    EXPECT_EQ(CreateCairoSurfaceForHBITMAP(b24), nullptr) << "a DIB of another depth has no image surface";
    EXPECT_EQ(CreateCairoSurfaceForHBITMAP(nullptr), nullptr);
    DeleteObject(b24);
    COffscreen none;
    EXPECT_EQ(none.CreateDrawSurface(nullptr), nullptr);
    CDDBOffscreen offscreen(C2DSize(5, 4));
    EXPECT_EQ(offscreen.GetSize(), C2DSize(5, 4));
    EXPECT_EQ(GetBitmapPixels(offscreen.GetNativeHandle()), nullptr) << "device-dependent";
    std::unique_ptr<IDrawSurface> surface(offscreen.CreateDrawSurface(nullptr));
    ASSERT_TRUE(surface);
    surface->GetSource().SetRGB(1, 0, 0);
    surface->Paint();
    surface->Flush();
    std::unique_ptr<IBitmap> target(static_cast<IBitmap*>(surface->GetInterface(kTargetBitmapInterfaceId)));
    surface.reset();
    target.release(); // owned by the surface
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, offscreen.GetNativeHandle());
    EXPECT_EQ(GetPixel(dc, 4, 3), RGB(255, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    CDDBOffscreen zero(C2DSize(0, 4));
    EXPECT_EQ(zero.GetNativeHandle(), nullptr);
}

TEST_F(BitmapsTest, RegionsOfRectangles)
{
    CSimple2DRegion region(C2DRectangle(10, 10, 20, 20));
    EXPECT_EQ(region.GetBounds(), C2DRectangle(10, 10, 20, 20));
    std::unique_ptr<ISimple2DRegion> copy(region.Clone());
    region.Intersect(C2DRectangle(0, 0, 15, 15));
    EXPECT_EQ(region.GetBounds(), C2DRectangle(10, 10, 5, 5));
    EXPECT_EQ(copy->GetBounds(), C2DRectangle(10, 10, 20, 20));
    copy->Offset(5, -5);
    EXPECT_EQ(copy->GetIntersectionBounds(C2DRectangle(0, 0, 20, 20)), C2DRectangle(15, 5, 5, 15));
    region.Intersect(C2DRectangle(100, 100, 1, 1));
    EXPECT_TRUE(region.IsEmpty());
    EXPECT_TRUE(IsRegionEmpty(nullptr));
}

TEST_F(BitmapsTest, PNGFilesAreWrittenWhereTheCallerSays)
{
    Velk::Test::CTempFolder folder;
    CDIBBitmap bitmap(C2DSize(3, 2), 32);
    static_cast<uint32_t*>(bitmap.GetPixels())[0] = 0x80400000; // premultiplied half red
    const std::string path = folder.Path("out.png");
    ASSERT_TRUE(WriteBitmapToPNG(bitmap, path.c_str()));
    cairo_surface_t* back = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(back), 3);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(back))[0], 0x80400000u);
    cairo_surface_destroy(back);
    EXPECT_FALSE(WriteBitmapToPNG(bitmap, folder.Path("missing/out.png").c_str()));
    EXPECT_FALSE(WriteBitmapToPNG(CDIBBitmap(C2DSize(0, 0), 32), folder.Path("none.png").c_str()));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path("")))
        ++files;
    EXPECT_EQ(files, 1) << "nothing half-written is left";
}

} // namespace
