#include "graphics/bitmaps/GdiUtilities.h"

#include "core/files/ConfinedFiles.h"
#include "core/files/ContentReads.h"
#include "core/win32/Win32UTF8Windows.h"
#include "platform/win32/ImageLimits.h"
#include "platform/win32/WinBase.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinUser.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace Velk::Graphics {

namespace {

// Width and height of a bitmap file from its headers (a core header's 16-bit
// sizes or an info header's 32-bit ones, the height's sign being the row
// order).
bool ReadBitmapFileSize(int file, int64_t& width, int64_t& height)
{
    uint8_t header[26];
    if (::pread(file, header, sizeof(header), 0) != ssize_t(sizeof(header)) || header[0] != 'B' || header[1] != 'M')
        return false;
    const auto u16 = [&](size_t o) { return uint32_t(header[o]) | uint32_t(header[o + 1]) << 8; };
    const auto u32 = [&](size_t o) { return u16(o) | u16(o + 2) << 16; };
    if (u32(14) == 12) {
        width = u16(18);
        height = u16(20);
    } else {
        width = int32_t(u32(18));
        height = int32_t(u32(22));
        height = height < 0 ? -height : height;
    }
    return true;
}

// A 32-bit top-down copy of any bitmap; GDI's blit converts the rows and
// the depth. Null when the copy cannot be made.
HBITMAP CopyTo32TopDown(HBITMAP source, const Velk::Core::C2DSize& size)
{
    HBITMAP copy = CreateTopDownDIBSection(size, 32);
    if (!copy)
        return nullptr;
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = SelectObject(from, source);
    HGDIOBJ oldTo = SelectObject(to, copy);
    BitBlt(to, 0, 0, size.width, size.height, from, 0, 0, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    return copy;
}

} // namespace

HBITMAP CreateTopDownDIBSection(const Velk::Core::C2DSize& size, int bitsPerPixel)
{
    if (size.width <= 0 || size.height <= 0)
        return nullptr;
    const size_t bytes = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* info = static_cast<BITMAPINFO*>(GlobalLock(memory));
    if (!info) {
        GlobalFree(memory);
        return nullptr;
    }
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = size.width;
    info->bmiHeader.biHeight = -size.height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = WORD(bitsPerPixel);
    info->bmiHeader.biCompression = BI_RGB;
    RGBQUAD* palette = info->bmiColors;
    if (bitsPerPixel == 1) {
        palette[0] = RGBQUAD{0, 0, 0, 0};
        palette[1] = RGBQUAD{255, 255, 255, 0};
    } else if (bitsPerPixel == 8) {
        for (int i = 0; i < 256; ++i)
            palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    }
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    GlobalUnlock(memory);
    GlobalFree(memory);
    return bitmap;
}

void ReleaseOrDeleteDC(HDC dc)
{
    if (!dc)
        return;
    if (HWND window = WindowFromDC(dc))
        ReleaseDC(window, dc);
    else
        DeleteDC(dc);
}

void BlitBitmap(HDC dest, HBITMAP bitmap, const Velk::Core::C2DPoint& source, const Velk::Core::C2DPoint& target,
                const Velk::Core::C2DSize& size)
{
    HDC memory = CreateCompatibleDC(dest);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(dest, target.x, target.y, size.width, size.height, memory, source.x, source.y, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
}

HBITMAP GetDIBSectionOfDC(HDC dc)
{
    auto bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    return bitmap && GetBitmapPixels(bitmap) ? bitmap : nullptr;
}

int GetBitmapBitsPerPixel(HBITMAP bitmap)
{
    BITMAP bm{};
    return bitmap && GetObjectW(bitmap, sizeof(bm), &bm) ? bm.bmBitsPixel : 0;
}

void* GetBitmapPixels(HBITMAP bitmap)
{
    BITMAP bm{};
    return bitmap && GetObjectW(bitmap, sizeof(bm), &bm) ? bm.bmBits : nullptr;
}

Velk::Core::C2DSize GetBitmapSize(HBITMAP bitmap)
{
    BITMAP bm{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(bm), &bm))
        return Velk::Core::C2DSize();
    return Velk::Core::C2DSize(bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight);
}

Velk::Core::C2DPoint GetViewportOrigin(HDC dc)
{
    POINT origin{0, 0};
    GetViewportOrgEx(dc, &origin);
    return Velk::Core::C2DPoint(origin.x, origin.y);
}

int IntersectClipRectangle(HDC dc, const Velk::Core::C2DRectangle& rect)
{
    return IntersectClipRect(dc, rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
}

bool IsRegionEmpty(HRGN region)
{
    RECT box{};
    return GetRgnBox(region, &box) == ERROR || box.right == box.left || box.bottom == box.top;
}

void OffsetViewportOrigin(HDC dc, const Velk::Core::C2DPoint& offset)
{
    OffsetViewportOrgEx(dc, offset.x, offset.y, nullptr);
}

int SaveDCState(HDC dc)
{
    return SaveDC(dc);
}

BOOL RestoreDCState(HDC dc)
{
    return RestoreDC(dc, -1);
}

void DeleteGdiObject(void* object)
{
    if (object)
        DeleteObject(object);
}

HBITMAP LoadBitmapFile(const char* path, bool* hasAlpha)
{
    if (!path || !*path)
        return nullptr;
    // Opened as content is, its size counted from its header before the
    // loader reads it through the descriptor.
    const int file = Velk::System::OpenContentFile(path);
    if (file < 0)
        return nullptr;
    int64_t width = 0, height = 0;
    if (!ReadBitmapFileSize(file, width, height) || !Velk::Platform::IsImageSizeAllowed(width, height) ||
        !Velk::System::ChargeContentPixels(path, uint64_t(width), uint64_t(height))) {
        ::close(file);
        return nullptr;
    }
    auto loaded = static_cast<HBITMAP>(Velk::System::Win32UTF8::LoadImageA(
        nullptr, Velk::System::OpenedFilePath(file).c_str(), IMAGE_BITMAP, 0, 0,
        LR_CREATEDIBSECTION | LR_DEFAULTSIZE | LR_LOADFROMFILE));
    ::close(file);
    if (GetBitmapBitsPerPixel(loaded) != 32) {
        if (hasAlpha)
            *hasAlpha = false;
        return ConvertBitmapTo32(loaded);
    }
    // Files keep their row order when loaded; drawing wants rows top-down.
    const Velk::Core::C2DSize size = GetBitmapSize(loaded);
    DIBSECTION ds{};
    GetObjectW(loaded, sizeof(ds), &ds);
    if (ds.dsBmih.biHeight > 0) {
        HBITMAP topDown = CopyTo32TopDown(loaded, size);
        DeleteObject(loaded);
        loaded = topDown;
        if (!loaded)
            return nullptr;
    }
    auto* pixels = static_cast<uint32_t*>(GetBitmapPixels(loaded));
    const size_t count = size_t(size.width) * size_t(size.height);
    bool anyAlpha = false;
    for (size_t i = 0; i < count && !anyAlpha; ++i)
        anyAlpha = (pixels[i] >> 24) != 0;
    if (!anyAlpha) {
        // A 32-bit file whose alpha bytes are all 0 has no alpha: opaque.
        for (size_t i = 0; i < count; ++i)
            pixels[i] |= 0xFF000000u;
    } else {
        for (size_t i = 0; i < count; ++i) {
            const uint32_t v = pixels[i];
            const uint32_t a = v >> 24;
            pixels[i] = (a << 24) | ((((v >> 16) & 0xFF) * a / 255) << 16) | ((((v >> 8) & 0xFF) * a / 255) << 8) |
                        ((v & 0xFF) * a / 255);
        }
    }
    if (hasAlpha)
        *hasAlpha = anyAlpha;
    return loaded;
}

HBITMAP ConvertBitmapTo32(HBITMAP bitmap)
{
    const int bits = GetBitmapBitsPerPixel(bitmap);
    const Velk::Core::C2DSize size = GetBitmapSize(bitmap);
    // Every depth below 32 (palettes, 16 and 24 bits) comes out as 32 bits.
    if (bits == 0 || bits >= 32 || size.width <= 0 || size.height <= 0)
        return bitmap;
    HBITMAP copy = CopyTo32TopDown(bitmap, size);
    if (!copy)
        return bitmap;
    DeleteObject(bitmap);
    auto* pixels = static_cast<uint32_t*>(GetBitmapPixels(copy));
    const size_t count = size_t(size.width) * size_t(size.height);
    for (size_t i = 0; i < count; ++i)
        pixels[i] |= 0xFF000000u;
    return copy;
}

} // namespace Velk::Graphics
