// The drawing surface over cairo: views, transformations, pixel snapping,
// bitmap sources and masks, text extents, clips and the DC binding.
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/bitmaps/GdiUtilities.h"
#include "graphics/surface/CAdaptedCairoSurface.h"
#include "graphics/surface/CairoDrawSurface.h"
#include "graphics/surface/CairoWin32Binding.h"
#include "platform/win32/WinGdi.h"
#include "tests/support/StandInFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Velk::Graphics;
using Velk::Core::C2DSize;

namespace {

using SurfaceTest = Velk::Test::StandInTest;

uint32_t Pixel(const IBitmap& bitmap, int x, int y)
{
    return static_cast<const uint32_t*>(bitmap.GetPixels())[size_t(y) * size_t(bitmap.GetSize().width) + size_t(x)];
}

cairo_matrix_t MatrixAfterRotate(double degrees)
{
    CDIBBitmap bitmap(C2DSize(4, 4), 32);
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    surface->GetTransform().Rotate(degrees);
    cairo_matrix_t m;
    cairo_get_matrix(static_cast<cairo_t*>(surface->GetInterface(kCairoContextInterfaceId)), &m);
    return m;
}

bool SameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b)
{
    return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

TEST_F(SurfaceTest, QuarterTurnsUseExactMatrices)
{
    const cairo_matrix_t quarter = MatrixAfterRotate(90);
    EXPECT_EQ(quarter.xx, 0.0);
    EXPECT_EQ(quarter.yx, 1.0);
    EXPECT_EQ(quarter.xy, -1.0);
    EXPECT_TRUE(SameMatrix(MatrixAfterRotate(450), quarter));
    EXPECT_TRUE(SameMatrix(MatrixAfterRotate(-90), MatrixAfterRotate(270)));
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    EXPECT_TRUE(SameMatrix(MatrixAfterRotate(360), identity));
    EXPECT_TRUE(SameMatrix(MatrixAfterRotate(180), cairo_matrix_t{-1, 0, 0, -1, 0, 0}));
}

TEST_F(SurfaceTest, SnapToPixelsAndDeviceScaleFollowTheTransformation)
{
    CDIBBitmap bitmap(C2DSize(8, 8), 32);
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    surface->GetTransform().Scale(1.5, 1.5);
    double sx, sy;
    surface->GetDeviceScale(sx, sy);
    EXPECT_EQ(sx, 1.5);
    EXPECT_EQ(sy, 1.5);
    double x = 1, y = 1;
    surface->SnapToPixels(x, y);
    EXPECT_DOUBLE_EQ(x, 2 / 1.5) << "device pixel 2";
    EXPECT_DOUBLE_EQ(y, 2 / 1.5);
    x = 0.9;
    y = -0.9;
    surface->SnapToPixels(x, y);
    EXPECT_DOUBLE_EQ(x, 1 / 1.5) << "1.35 rounds to 1";
    EXPECT_DOUBLE_EQ(y, -1 / 1.5) << "halves and beyond away from zero";
}

TEST_F(SurfaceTest, BitmapSourcesAndPatternsPlaceTheirOriginsOppositely)
{
    CDIBBitmap source(C2DSize(30, 30), 32);
    auto* pixels = static_cast<uint32_t*>(source.GetPixels());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            pixels[y * 30 + x] = 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8;
    CDIBBitmap target(C2DSize(30, 30), 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    surface->GetSource().SetBitmap(&source, 10, 20, kExtendNone, kFilterNearest);
    surface->Paint();
    EXPECT_EQ(Pixel(target, 0, 0), 0xFF0A1400u) << "the bitmap's (10, 20) at user (0, 0)";

    target.Clear();
    std::unique_ptr<IDrawPattern> pattern(surface->GetPatterns().NewBitmapPattern(&source, 10, 20));
    ASSERT_TRUE(pattern);
    pattern->SetFilter(kFilterNearest);
    pattern->SelectAsSource();
    surface->Paint();
    EXPECT_EQ(Pixel(target, 10, 20), 0xFF000000u) << "the bitmap's (0, 0) at user (10, 20)";
    EXPECT_EQ(Pixel(target, 12, 25), 0xFF020500u);
    EXPECT_EQ(Pixel(target, 5, 5), 0u) << "nothing left of the pattern's origin";
    pattern.reset();

    CDIBBitmap empty(C2DSize(0, 0), 32);
    surface->GetSource().SetRGB(1, 1, 1);
    surface->GetSource().SetBitmap(&empty, 0, 0, kExtendNone, kFilterNearest);
    surface->Paint();
    EXPECT_EQ(Pixel(target, 5, 5), 0u) << "no surface for the bitmap: a transparent source";
    EXPECT_EQ(surface->GetPatterns().NewBitmapPattern(&empty, 0, 0), nullptr);
}

TEST_F(SurfaceTest, MasksPaintThroughAndAnEmptyBitmapClearsThem)
{
    CDIBBitmap target(C2DSize(4, 4), 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    std::unique_ptr<IDrawPattern> half(surface->GetPatterns().NewRGBA(0, 0, 0, 0.5));
    half->SelectAsMask();
    half.reset();
    surface->GetSource().SetRGB(1, 1, 1);
    surface->PaintWithMask();
    EXPECT_EQ(Pixel(target, 1, 1) >> 24, 0x80u);
    CDIBBitmap empty(C2DSize(0, 0), 32);
    surface->GetMask().SetBitmap(&empty, 0, 0, kExtendNone, kFilterNearest);
    surface->PaintWithMask();
    EXPECT_EQ(Pixel(target, 1, 1), 0xFFFFFFFFu) << "without a mask everything is painted";
}

TEST_F(SurfaceTest, PathsStayAfterFillingAndArcsTakeDegrees)
{
    CDIBBitmap target(C2DSize(40, 40), 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    IDrawPath& path = surface->GetPath();
    path.MoveTo(0, 0);
    path.Arc(0, 0, 10, 0, 90);
    path.Close();
    double x1, y1, x2, y2;
    path.GetExtents(x1, y1, x2, y2);
    EXPECT_NEAR(x2, 10, 1e-9) << "a quarter circle";
    EXPECT_NEAR(y2, 10, 1e-9);
    EXPECT_NEAR(x1, 0, 1e-9);
    surface->GetSource().SetRGB(1, 0, 0);
    surface->FillPath();
    path.GetExtents(x1, y1, x2, y2);
    EXPECT_NEAR(x2, 10, 1e-9) << "filling keeps the path";
    path.Clear();
    path.GetExtents(x1, y1, x2, y2);
    EXPECT_EQ(x2, 0);
    EXPECT_EQ(Pixel(target, 3, 3), 0xFFFF0000u);
}

TEST_F(SurfaceTest, TextExtentsSpanTheAdvanceAndAnyOverhang)
{
    CDIBBitmap target(C2DSize(40, 40), 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    IDrawFont& font = surface->GetFont();
    font.SelectFontFace("DejaVu Serif", kFontSlantItalic, kFontWeightNormal);
    font.SetFontSize(30);
    cairo_text_extents_t raw;
    cairo_text_extents(static_cast<cairo_t*>(surface->GetInterface(kCairoContextInterfaceId)), "j", &raw);
    ASSERT_LT(raw.x_bearing, 0) << "an italic j reaches left of its origin";
    const DoubleRectangle j = font.GetTextExtents("j", kTextBoundaries);
    EXPECT_LT(j.x, 0);
    EXPECT_GT(j.width, raw.x_advance);
    const DoubleRectangle a = font.GetTextExtents("a", kTextAsTypographicLine);
    const DoubleRectangle g = font.GetTextExtents("Ég", kTextAsTypographicLine);
    EXPECT_EQ(a.height, g.height) << "the line height does not depend on the text";
    EXPECT_LT(a.y, 0);
    EXPECT_NE(font.GetTextExtents("a", kTextBoundaries).height, font.GetTextExtents("Ég", kTextBoundaries).height);
}

TEST_F(SurfaceTest, ClipRectanglesAndEmptyClips)
{
    CDIBBitmap target(C2DSize(40, 40), 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    surface->GetPath().Rectangle(5, 5, 10, 10);
    surface->GetPath().Rectangle(20, 20, 5, 5);
    surface->ClipWithPath();
    std::unique_ptr<IRectanglesIterator> it(surface->GetClipping().GetClipRectangles());
    ASSERT_TRUE(it);
    EXPECT_TRUE(it->IsDone()) << "not started";
    int count = 0;
    for (it->Start(); !it->IsDone(); it->Next())
        ++count;
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(surface->GetClipping().IsInClip(22, 22));
    EXPECT_FALSE(surface->GetClipping().IsInClip(17, 17));
    const DoubleRectangle e = surface->GetClipping().GetClipExtents();
    EXPECT_EQ(e.x, 5);
    EXPECT_EQ(e.width, 20);
    surface->GetPath().Clear();
    surface->GetTransform().Rotate(30);
    surface->GetPath().Rectangle(0, 0, 10, 10);
    surface->ClipWithPath();
    EXPECT_EQ(surface->GetClipping().GetClipRectangles(), nullptr) << "a rotated clip is no list of rectangles";
}

TEST_F(SurfaceTest, ASurfaceOnADCDrawsAtItsViewportOriginAndLeavesItAtZero)
{
    CDIBBitmap bitmap(C2DSize(20, 20), 32);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap.GetNativeHandle());
    SetViewportOrgEx(dc, 5, 7, nullptr);
    IntersectClipRect(dc, 0, 0, 4, 4); // logical: device (5, 7) to (9, 11)
    std::unique_ptr<IAdaptedDrawSurface> surface(CreateDrawSurfaceForDC(dc, -1, -1));
    ASSERT_TRUE(surface);
    POINT origin{1, 1};
    GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    EXPECT_EQ(static_cast<HDC>(surface->GetInterface(kDeviceContextInterfaceId)), dc);
    surface->GetSource().SetRGB(0, 0, 1);
    surface->Paint();
    EXPECT_EQ(surface->Detach(), dc);
    EXPECT_EQ(Pixel(bitmap, 5, 7), 0xFF0000FFu) << "user (0, 0) falls on the old origin";
    EXPECT_EQ(Pixel(bitmap, 9, 7), 0u) << "the DC's clip became the cairo clip";
    EXPECT_EQ(Pixel(bitmap, 4, 7), 0u);
    EXPECT_EQ(GetPixel(dc, 6, 8), RGB(0, 0, 255)) << "the DC stays usable";
    surface.reset();
    SelectObject(dc, old);
    DeleteDC(dc);
}

TEST_F(SurfaceTest, ADCOfAnotherDepthReceivesTheDrawingWithoutDetach)
{
    CDIBBitmap bitmap(C2DSize(6, 6), 24);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap.GetNativeHandle());
    {
        std::unique_ptr<IAdaptedDrawSurface> surface(CreateDrawSurfaceForDC(dc));
        ASSERT_TRUE(surface);
        surface->GetSource().SetRGB(0, 1, 0);
        surface->Paint();
    }
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0, 255, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(CreateDrawSurfaceForDC(nullptr), nullptr);
}

TEST_F(SurfaceTest, ApplyingAnEmptyCairoClipLeavesTheDCAlone)
{
    CDIBBitmap bitmap(C2DSize(20, 20), 32);
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    auto* context = static_cast<cairo_t*>(surface->GetInterface(kCairoContextInterfaceId));
    HDC dc = CreateCompatibleDC(nullptr);
    HRGN region = CreateRectRgn(0, 0, 1, 1);
    surface->GetPath().Rectangle(0, 0, 0, 10);
    surface->ClipWithPath();
    ApplyCairoClipToDC(context, dc);
    EXPECT_EQ(GetClipRgn(dc, region), 0);
    cairo_reset_clip(context);
    cairo_new_path(context);
    cairo_scale(context, 2, 2);
    cairo_rectangle(context, 1.25, 1, 2, 2);
    cairo_clip(context);
    SetViewportOrgEx(dc, 10, 0, nullptr);
    ApplyCairoClipToDC(context, dc);
    ASSERT_EQ(GetClipRgn(dc, region), 1);
    RECT box;
    GetRgnBox(region, &box);
    EXPECT_EQ(box.left, 10 + 2) << "an unaligned clip goes over as its pixel extents";
    EXPECT_EQ(box.right, 10 + 7);
    cairo_translate(context, 3.5, 1);
    EXPECT_TRUE(ApplyCairoOffsetToDC(context, dc));
    POINT origin;
    GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(origin.x, 10 + 7);
    EXPECT_EQ(origin.y, 2);
    DeleteObject(region);
    DeleteDC(dc);
}

TEST_F(SurfaceTest, GroupsComeBackAsPatterns)
{
    CDIBBitmap target(C2DSize(4, 4), 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    surface->PushGroup();
    surface->GetSource().SetRGB(1, 0, 0);
    surface->Paint();
    std::unique_ptr<IDrawPattern> group(surface->PopGroup());
    ASSERT_TRUE(group);
    EXPECT_EQ(Pixel(target, 0, 0), 0u);
    group->SelectAsSource();
    surface->PaintWithAlpha(0.5);
    EXPECT_EQ(Pixel(target, 0, 0), 0x80800000u);
    std::unique_ptr<IGradientDrawPattern> gradient(surface->GetPatterns().NewLinearGradient(0, 0, 4, 0));
    ASSERT_TRUE(gradient);
    gradient->AddColorStopRGB(0, 0, 0, 0);
    gradient->AddColorStopRGBA(1, 1, 1, 1, 1);
    gradient->SelectAsSource();
    surface->GetSettings().SetOperator(kOperatorSource);
    surface->Paint();
    EXPECT_LT(Pixel(target, 0, 0) & 0xFF, Pixel(target, 3, 0) & 0xFF);
}

TEST_F(SurfaceTest, CurrentDrawSurfaceIsAPlainGlobal)
{
    CDIBBitmap target(C2DSize(2, 2), 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    EXPECT_EQ(SetCurrentDrawSurface(surface.get()), nullptr);
    EXPECT_EQ(GetCurrentDrawSurface(), surface.get());
    EXPECT_EQ(SetCurrentDrawSurface(nullptr), surface.get());
}

} // namespace
