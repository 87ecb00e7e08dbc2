// The stand-in's GDI: bitmaps of every depth, DCs, blits, regions, clips,
// fonts and the surfaces that take the place of cairo's Win32 surfaces.
#include "platform/win32/CairoWin32.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinUser.h"
#include "tests/support/StandInFixture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

using namespace Velk::Platform;
using Velk::Test::StandInTest;

namespace {

// A DIB section of a depth; grey palette for 8 bits, black and white for 1.
HBITMAP MakeDIB(int width, int height, int bits, void** pixels = nullptr)
{
    std::vector<uint8_t> buffer(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(buffer.data());
    info->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, WORD(bits), BI_RGB, 0, 0, 0, 0, 0};
    const int colors = bits == 8 ? 256 : bits == 1 ? 2 : 0;
    for (int i = 0; i < colors; ++i) {
        const BYTE v = BYTE(bits == 1 ? i * 255 : i);
        info->bmiColors[i] = RGBQUAD{v, v, v, 0};
    }
    return CreateDIBSection(nullptr, info, DIB_RGB_COLORS, pixels, nullptr, 0);
}

using GdiTest = StandInTest;

TEST_F(GdiTest, DIBSectionsOfEveryDepthReportTheirLayout)
{
    struct Case
    {
        int bits;
        int height;
        int stride;
    };
    for (const Case c : {Case{1, -3, 4}, Case{4, 3, 8}, Case{8, -3, 12}, Case{16, 3, 20}, Case{24, -3, 32},
                         Case{32, 3, 40}}) {
        void* pixels = nullptr;
        HBITMAP bitmap = MakeDIB(10, c.height, c.bits, &pixels);
        ASSERT_NE(bitmap, nullptr) << c.bits;
        BITMAP bm{};
        ASSERT_EQ(GetObjectW(bitmap, sizeof(bm), &bm), int(sizeof(BITMAP)));
        EXPECT_EQ(bm.bmWidth, 10);
        EXPECT_EQ(bm.bmHeight, 3);
        EXPECT_EQ(bm.bmBitsPixel, c.bits);
        EXPECT_EQ(bm.bmWidthBytes, c.stride) << c.bits;
        EXPECT_EQ(bm.bmBits, pixels);
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectW(bitmap, sizeof(ds), &ds), int(sizeof(DIBSECTION)));
        EXPECT_EQ(ds.dsBmih.biHeight, c.height) << "the row order is kept";
        EXPECT_TRUE(DeleteObject(bitmap));
    }
}

TEST_F(GdiTest, HostileSizesAreRefusedBeforeAllocating)
{
    EXPECT_EQ(MakeDIB(16385, 1, 32), nullptr);
    EXPECT_EQ(MakeDIB(16384, 16385, 32), nullptr);
    EXPECT_EQ(MakeDIB(0, 5, 32), nullptr);
    EXPECT_EQ(MakeDIB(5, 5, 7), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 20000, 10), nullptr);
}

TEST_F(GdiTest, CompatibleBitmapsFollowTheDC)
{
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAP bm{};
    HBITMAP stock = static_cast<HBITMAP>(GetCurrentObject(memory, OBJ_BITMAP));
    ASSERT_NE(stock, nullptr);
    GetObjectW(stock, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 1) << "a new memory DC holds a 1 x 1 monochrome bitmap";
    EXPECT_EQ(bm.bmBitsPixel, 1);

    HBITMAP ddb = CreateCompatibleBitmap(screen, 8, 4);
    GetObjectW(ddb, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, nullptr) << "device-dependent bitmaps show no pixels";
    HBITMAP mono = CreateCompatibleBitmap(memory, 8, 4);
    GetObjectW(mono, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);

    EXPECT_EQ(SelectObject(memory, ddb), stock);
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, ddb), nullptr) << "a bitmap is selected into one DC at a time";
    EXPECT_FALSE(DeleteObject(ddb)) << "a selected bitmap stays";
    EXPECT_EQ(WindowFromDC(screen), GetDesktopWindow());
    EXPECT_EQ(WindowFromDC(memory), nullptr);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(ddb));
    EXPECT_TRUE(DeleteObject(mono));
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(GdiTest, StaleHandlesAreCountedNotFollowed)
{
    HRGN region = CreateRectRgn(0, 0, 5, 5);
    ASSERT_TRUE(DeleteObject(region));
    const int64_t before = Velk::Platform::Test::InvalidHandleUses();
    EXPECT_FALSE(DeleteObject(region));
    RECT box;
    EXPECT_EQ(GetRgnBox(region, &box), ERROR);
    EXPECT_EQ(Velk::Platform::Test::InvalidHandleUses(), before + 2);
    HRGN next = CreateRectRgn(0, 0, 1, 1);
    EXPECT_NE(next, region) << "a reused slot gets a new generation";
    DeleteObject(next);
}

TEST_F(GdiTest, BlitsConvertBetweenDepthsAsGdiDoes)
{
    void* bits24 = nullptr;
    void* bits32 = nullptr;
    void* bits8 = nullptr;
    HBITMAP b24 = MakeDIB(2, 2, 24, &bits24); // bottom-up
    HBITMAP b32 = MakeDIB(2, -2, 32, &bits32);
    HBITMAP b8 = MakeDIB(2, -2, 8, &bits8);
    // Bottom-up: the first row in memory is the bottom row.
    auto* p = static_cast<uint8_t*>(bits24);
    p[0] = 30, p[1] = 20, p[2] = 10; // bottom-left B, G, R
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    HGDIOBJ old1 = SelectObject(from, b24);
    HGDIOBJ old2 = SelectObject(to, b32);
    ASSERT_TRUE(BitBlt(to, 0, 0, 2, 2, from, 0, 0, SRCCOPY));
    const auto* q = static_cast<const uint32_t*>(bits32);
    EXPECT_EQ(q[2], 0x000A141Eu) << "bottom-left lands in the last row, alpha left at 0";
    EXPECT_EQ(GetPixel(to, 0, 1), RGB(10, 20, 30));

    SelectObject(to, b8);
    SelectObject(from, b32);
    static_cast<uint32_t*>(bits32)[0] = 0xFF6496C8; // (100, 150, 200)
    ASSERT_TRUE(BitBlt(to, 0, 0, 1, 1, from, 0, 0, SRCCOPY));
    EXPECT_EQ(static_cast<uint8_t*>(bits8)[0], 150) << "nearest grey of the palette";

    SelectObject(from, old1);
    SelectObject(to, old2);
    DeleteDC(from);
    DeleteDC(to);
    for (HBITMAP b : {b24, b32, b8})
        DeleteObject(b);
}

TEST_F(GdiTest, RegionsCombineAndReportTheirData)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 20, 20);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    struct Case
    {
        int mode;
        int type;
        RECT box;
    };
    for (const Case c : {Case{RGN_AND, SIMPLEREGION, {5, 5, 10, 10}}, Case{RGN_OR, COMPLEXREGION, {0, 0, 20, 20}},
                         Case{RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}}, Case{RGN_XOR, COMPLEXREGION, {0, 0, 20, 20}},
                         Case{RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}}}) {
        EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.type) << c.mode;
        RECT box;
        EXPECT_EQ(GetRgnBox(r, &box), c.type);
        EXPECT_EQ(std::memcmp(&box, &c.box, sizeof(RECT)), 0) << c.mode;
    }
    CombineRgn(r, a, b, RGN_OR);
    const DWORD size = GetRegionData(r, 0, nullptr);
    ASSERT_EQ(size, 32u + 3 * 16) << "header of 32 bytes and three bands";
    std::vector<char> data(size);
    auto* rd = reinterpret_cast<RGNDATA*>(data.data());
    EXPECT_EQ(GetRegionData(r, size - 1, rd), 0u);
    ASSERT_EQ(GetRegionData(r, size, rd), size);
    EXPECT_EQ(rd->rdh.dwSize, 32u);
    EXPECT_EQ(rd->rdh.nCount, 3u);
    EXPECT_EQ(OffsetRgn(r, 100, 0), COMPLEXREGION);
    RECT box;
    GetRgnBox(r, &box);
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(CombineRgn(r, a, b, 9), ERROR);
    for (HRGN h : {a, b, r})
        DeleteObject(h);
}

TEST_F(GdiTest, ExtremeRectanglesStayWithinRangeAndBlitsTouchOnlyWhatIsVisible)
{
    // Corners at the ends of the int range: no overflow, the region is cut to what can be held.
    HRGN huge = CreateRectRgn(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    RECT box;
    ASSERT_EQ(GetRgnBox(huge, &box), SIMPLEREGION);
    EXPECT_LT(box.left, -1000000000);
    EXPECT_GT(box.right, 1000000000);
    EXPECT_TRUE(PtInRegion(huge, 0, 0));
    HRGN small = CreateRectRgn(0, 0, 10, 10);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(r, huge, small, RGN_DIFF), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(r, 5, 5));
    EXPECT_TRUE(PtInRegion(r, 50, 5));
    EXPECT_NE(OffsetRgn(huge, INT_MAX, INT_MAX), ERROR) << "moved parts past the limit are cut off";
    EXPECT_NE(OffsetRgn(small, INT_MIN, 0), ERROR);
    EXPECT_EQ(SetRectRgn(r, INT_MAX, 0, INT_MIN, 5), TRUE);
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    for (HRGN h : {huge, small, r})
        DeleteObject(h);

    // A 40000 x 40000 blit and one far off the bitmap: only the visible pixels are visited.
    HBITMAP bitmap = MakeDIB(16, 16, 32);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_TRUE(BitBlt(dc, -20000, -20000, 40000, 40000, nullptr, 0, 0, WHITENESS));
    EXPECT_EQ(GetPixel(dc, 15, 15), RGB(255, 255, 255));
    EXPECT_TRUE(BitBlt(dc, 4, 4, INT_MAX, INT_MAX, nullptr, 0, 0, BLACKNESS));
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 4, 4), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 15, 15), RGB(0, 0, 0));
    EXPECT_TRUE(BitBlt(dc, INT_MAX, INT_MAX, INT_MAX, INT_MAX, nullptr, 0, 0, WHITENESS));
    EXPECT_TRUE(BitBlt(dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX, nullptr, 0, 0, WHITENESS));
    EXPECT_EQ(GetPixel(dc, 15, 15), RGB(0, 0, 0)) << "nothing visible was touched";
    HDC source = CreateCompatibleDC(nullptr);
    HBITMAP white = MakeDIB(4, 4, 32);
    HGDIOBJ oldSource = SelectObject(source, white);
    BitBlt(source, 0, 0, 4, 4, nullptr, 0, 0, WHITENESS);
    EXPECT_TRUE(BitBlt(dc, INT_MAX - 2, 0, 4, 4, source, 0, 0, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dc, 0, 0, INT_MAX, 2, source, INT_MIN, 0, 4, 4, SRCCOPY));
    SelectObject(source, oldSource);
    SelectObject(dc, old);
    DeleteDC(source);
    DeleteDC(dc);
    DeleteObject(white);
    DeleteObject(bitmap);
}

TEST_F(GdiTest, ClipsAreKeptInDeviceUnitsAndSavedWithTheDC)
{
    HBITMAP bitmap = MakeDIB(50, -50, 32);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HRGN clip = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(GetClipRgn(dc, clip), 0) << "no clip of its own";
    SetViewportOrgEx(dc, 5, 7, nullptr);
    const int saved = SaveDC(dc);
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 10, 10), SIMPLEREGION);
    ASSERT_EQ(GetClipRgn(dc, clip), 1);
    RECT box;
    GetRgnBox(clip, &box);
    EXPECT_EQ(box.left, 5) << "logical (0, 0) is device (5, 7)";
    EXPECT_EQ(box.top, 7);
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(SetPixel(dc, 20, 20, RGB(255, 0, 0)), CLR_INVALID) << "outside the clip";
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(GetClipRgn(dc, clip), 0);
    POINT origin;
    GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(origin.x, 5);
    HRGN and_ = CreateRectRgn(10, 10, 20, 20);
    EXPECT_EQ(ExtSelectClipRgn(dc, and_, RGN_AND), SIMPLEREGION) << "AND with no clip takes the region";
    EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(dc, clip), 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(clip);
    DeleteObject(and_);
}

TEST_F(GdiTest, Win32SurfacesWriteIntoBitmapsOfAnyDepth)
{
    void* bits = nullptr;
    HBITMAP bitmap = MakeDIB(4, 4, 24, &bits); // bottom-up 24 bits: drawn through a copy
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    cairo_surface_t* surface = Win32SurfaceCreate(dc);
    ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    EXPECT_TRUE(IsWin32Surface(surface));
    EXPECT_EQ(Win32SurfaceGetDC(surface), dc);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 2, 1);
    cairo_fill(cr);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0)) << "nothing reaches the bitmap before a flush";
    Win32SurfaceFlush(surface);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 0, 3, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    EXPECT_EQ(GetPixel(dc, 0, 3), RGB(0, 0, 255)) << "the end of the surface writes back too";
    EXPECT_EQ(static_cast<uint8_t*>(bits)[0], 255) << "the bottom row comes first in memory";

    HDC screen = GetDC(nullptr);
    cairo_surface_t* none = Win32SurfaceCreate(screen);
    EXPECT_NE(cairo_surface_status(none), CAIRO_STATUS_SUCCESS) << "the screen has no pixels here";
    cairo_surface_destroy(none);
    ReleaseDC(nullptr, screen);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST_F(GdiTest, Win32SurfacesOnAClippedDCTouchOnlyTheClip)
{
    // Like cairo's own DC surfaces, a copied surface covers the DC's clip as it was
    // made; it keeps the DC's coordinates, and nothing outside is rewritten (not
    // even the alpha bytes of 32-bit pixels, which a write-back would set).
    for (const int depth : {24, 32}) {
        SCOPED_TRACE(depth);
        void* bits = nullptr;
        HBITMAP bitmap = MakeDIB(40, 30, depth, &bits); // bottom-up: drawn through a copy
        const size_t bytes = size_t(depth == 24 ? 120 : 160) * 30;
        std::memset(bits, 0x11, bytes);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        IntersectClipRect(dc, 10, 5, 14, 8);
        cairo_surface_t* surface = Win32SurfaceCreate(dc);
        ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
        cairo_t* cr = cairo_create(surface);
        cairo_rectangle(cr, 10, 5, 4, 3);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        SelectClipRgn(dc, nullptr);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= 10 && x < 14 && y >= 5 && y < 8;
                ASSERT_EQ(GetPixel(dc, x, y), inside ? RGB(0, 255, 0) : RGB(0x11, 0x11, 0x11)) << x << "," << y;
            }
        size_t changed = 0;
        for (size_t i = 0; i < bytes; ++i)
            changed += static_cast<uint8_t*>(bits)[i] != 0x11;
        EXPECT_EQ(changed, size_t(depth == 24 ? 12 * 3 : 12 * 4)) << "only the clip's pixels were written";

        HRGN empty = CreateRectRgn(0, 0, 0, 0);
        SelectClipRgn(dc, empty);
        DeleteObject(empty);
        cairo_surface_t* clippedAway = Win32SurfaceCreate(dc);
        EXPECT_EQ(cairo_surface_status(clippedAway), CAIRO_STATUS_SUCCESS) << "an empty clip still gives a surface";
        cairo_surface_destroy(clippedAway);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
}

TEST_F(GdiTest, FontsKeepTheirLogicalFontAndMeasureWithDejaVu)
{
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_BOLD;
    const char16_t face[] = u"No Such Face";
    std::memcpy(lf.lfFaceName, face, sizeof(face));
    HFONT font = CreateFontIndirectW(&lf);
    ASSERT_NE(font, nullptr);
    LOGFONTW back{};
    EXPECT_EQ(GetObjectW(font, sizeof(back), &back), int(sizeof(LOGFONTW)));
    EXPECT_EQ(back.lfHeight, -12);
    EXPECT_EQ(std::u16string(back.lfFaceName), u"No Such Face");

    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    // DejaVu Sans: ascent 1901 and descent 483 per 2048 units.
    EXPECT_EQ(tm.tmAscent, 11);
    EXPECT_EQ(tm.tmDescent, 3);
    EXPECT_EQ(tm.tmHeight, 14);
    EXPECT_EQ(tm.tmInternalLeading, 2);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Hello", 5, &size));
    EXPECT_GT(size.cx, 25);
    EXPECT_EQ(size.cy, 14);

    lf.lfHeight = 14; // cell height: em = 14 * 2048 / 2384
    HFONT cell = CreateFontIndirectW(&lf);
    SelectObject(dc, cell);
    GetTextMetricsW(dc, &tm);
    EXPECT_EQ(tm.tmHeight, 14);
    EXPECT_EQ(tm.tmInternalLeading, 2);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    DeleteObject(cell);
}

TEST_F(GdiTest, TextOutDrawsWithTheSelectedFontAndColours)
{
    void* bits = nullptr;
    HBITMAP bitmap = MakeDIB(60, -20, 32, &bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 60, 20};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    ASSERT_TRUE(TextOutW(dc, 2, 2, u"Wm", 2));
    int dark = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            dark += (GetPixel(dc, x, y) & 0xFF) < 100;
    EXPECT_GT(dark, 20);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(white);
}

} // namespace
