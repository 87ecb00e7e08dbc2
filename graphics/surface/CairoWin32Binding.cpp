#include "graphics/surface/CairoWin32Binding.h"

#include "graphics/bitmaps/CBitmap.h"
#include "graphics/bitmaps/CCairoBitmap.h"
#include "graphics/bitmaps/GdiUtilities.h"
#include "platform/win32/CairoWin32.h"
#include "platform/win32/WinBase.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinUser.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace Velk::Graphics {

namespace {

// The HDC an image surface stands for (no destroy callback).
const cairo_user_data_key_t kDCKey{};
// The memory DC a surface owns, one key per function.
const cairo_user_data_key_t kBitmapSurfaceDCKey{};
const cairo_user_data_key_t kSourceSurfaceDCKey{};
const cairo_user_data_key_t kHandleSurfaceDCKey{};

struct CMemoryDCRecord
{
    HDC dc;
    HGDIOBJ previous;
};

void DestroyMemoryDC(void* data)
{
    auto* record = static_cast<CMemoryDCRecord*>(data);
    SelectObject(record->dc, record->previous);
    DeleteDC(record->dc);
    delete record;
}

// A memory DC holding the bitmap, owned by the surface through key.
HDC AttachMemoryDC(cairo_surface_t* surface, HBITMAP bitmap, const cairo_user_data_key_t& key)
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return nullptr;
    auto* record = new CMemoryDCRecord{dc, SelectObject(dc, bitmap)};
    if (cairo_surface_set_user_data(surface, &key, record, DestroyMemoryDC) != CAIRO_STATUS_SUCCESS) {
        DestroyMemoryDC(record);
        return nullptr;
    }
    return dc;
}

cairo_surface_t* ImageSurfaceOn(void* pixels, int bits, int width, int height)
{
    const cairo_format_t format = bits == 1 ? CAIRO_FORMAT_A1 : CAIRO_FORMAT_ARGB32;
    return cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), format, width, height,
                                               cairo_format_stride_for_width(format, width));
}

// A cairo Win32 surface on a memory DC that holds the handle.
cairo_surface_t* Win32SurfaceOn(HBITMAP handle, const cairo_user_data_key_t& key)
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return nullptr;
    auto* record = new CMemoryDCRecord{dc, SelectObject(dc, handle)};
    cairo_surface_t* surface = Velk::Platform::Win32SurfaceCreate(dc);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &key, record, DestroyMemoryDC) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        DestroyMemoryDC(record);
        return nullptr;
    }
    return surface;
}

cairo_surface_t* SurfaceForBitmap(const IBitmap& bitmap, const cairo_user_data_key_t& key, bool withDC)
{
    auto& b = const_cast<IBitmap&>(bitmap);
    void* pixels = b.GetPixels();
    const int bits = b.GetBitsPerPixel();
    HBITMAP handle = b.GetNativeHandle();
    if (pixels && (bits == 1 || bits == 32)) {
        const Velk::Core::C2DSize size = b.GetSize();
        cairo_surface_t* surface = ImageSurfaceOn(pixels, bits, size.width, size.height);
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            if (!handle || !withDC)
                return surface;
            HDC dc = AttachMemoryDC(surface, handle, key);
            if (dc)
                cairo_surface_set_user_data(surface, &kDCKey, dc, nullptr);
            if (dc && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
                return surface;
            cairo_surface_destroy(surface);
            return nullptr;
        }
        cairo_surface_destroy(surface);
    }
    return handle ? Win32SurfaceOn(handle, key) : nullptr;
}

void ClipToBoxes(cairo_t* context, const RECT* rects, DWORD count)
{
    if (count == 0)
        return;
    cairo_new_path(context);
    for (DWORD i = 0; i < count; ++i)
        cairo_rectangle(context, rects[i].left, rects[i].top, rects[i].right - rects[i].left,
                        rects[i].bottom - rects[i].top);
    cairo_clip(context);
}

cairo_matrix_t DeviceMatrix(cairo_t* context)
{
    cairo_matrix_t m, scale;
    cairo_get_matrix(context, &m);
    double sx = 1, sy = 1;
    if (cairo_surface_t* target = cairo_get_target(context))
        cairo_surface_get_device_scale(target, &sx, &sy);
    cairo_matrix_init_scale(&scale, sx, sy);
    cairo_matrix_multiply(&m, &m, &scale);
    return m;
}

cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length)
{
    return std::fwrite(data, 1, length, static_cast<FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                : CAIRO_STATUS_WRITE_ERROR;
}

// The system part of a DC's clip (the visible part of a window), which
// GDI drawing keeps to by itself and cairo must be told.
void ClipCairoToSystemClip(HDC dc, cairo_t* context)
{
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (GetRandomRgn(dc, region, SYSRGN) == 1)
        ClipCairoToRegion(region, context);
    DeleteObject(region);
}

} // namespace

cairo_t* CreateCairoContextForDC(HDC dc)
{
    if (!dc)
        return nullptr;
    HBITMAP selected = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    BITMAP bm{};
    if (selected && GetObjectW(selected, sizeof(bm), &bm) && bm.bmBits &&
        (bm.bmBitsPixel == 1 || bm.bmBitsPixel == 32)) {
        cairo_surface_t* surface = ImageSurfaceOn(bm.bmBits, bm.bmBitsPixel, bm.bmWidth,
                                                  bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight);
        cairo_surface_set_user_data(surface, &kDCKey, dc, nullptr);
        cairo_t* context = cairo_create(surface);
        cairo_surface_destroy(surface);
        if (cairo_status(context) == CAIRO_STATUS_SUCCESS) {
            POINT origin{0, 0};
            SetViewportOrgEx(dc, 0, 0, &origin);
            ClipCairoToSystemClip(dc, context);
            ClipCairoToDCClip(dc, context);
            cairo_translate(context, origin.x, origin.y);
            return context;
        }
        cairo_destroy(context);
    }
    POINT origin{0, 0};
    SetViewportOrgEx(dc, 0, 0, &origin);
    cairo_surface_t* surface = Velk::Platform::Win32SurfaceCreate(dc);
    cairo_t* context = cairo_create(surface);
    cairo_surface_destroy(surface);
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(context);
        SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
        return nullptr;
    }
    ClipCairoToSystemClip(dc, context);
    ClipCairoToDCClip(dc, context);
    cairo_translate(context, origin.x, origin.y);
    return context;
}

cairo_surface_t* CreateCairoSurfaceForBitmap(const IBitmap& bitmap)
{
    return SurfaceForBitmap(bitmap, kBitmapSurfaceDCKey, true);
}

cairo_surface_t* CreateCairoSourceSurfaceForBitmap(const IBitmap& bitmap)
{
    return SurfaceForBitmap(bitmap, kSourceSurfaceDCKey, false);
}

cairo_surface_t* CreateCairoSurfaceForHBITMAP(HBITMAP bitmap)
{
    if (!bitmap)
        return nullptr;
    BITMAP bm{};
    if (!GetObjectW(bitmap, sizeof(bm), &bm))
        return nullptr;
    if (bm.bmBits) {
        if (bm.bmBitsPixel != 1 && bm.bmBitsPixel != 32)
            return nullptr;
        cairo_surface_t* surface = ImageSurfaceOn(bm.bmBits, bm.bmBitsPixel, bm.bmWidth,
                                                  bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
        return surface;
    }
    return Win32SurfaceOn(bitmap, kHandleSurfaceDCKey);
}

HDC GetCairoContextDC(cairo_t* context)
{
    cairo_surface_t* target = context ? cairo_get_target(context) : nullptr;
    if (!target)
        return nullptr;
    if (HDC dc = Velk::Platform::Win32SurfaceGetDC(target))
        return dc;
    return static_cast<HDC>(cairo_surface_get_user_data(target, &kDCKey));
}

IBitmap* CreateBitmapForCairoTarget(cairo_t* context)
{
    cairo_surface_t* target = context ? cairo_get_target(context) : nullptr;
    if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    HDC dc = GetCairoContextDC(context);
    if (dc) {
        HBITMAP selected = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
        if (selected && GetBitmapPixels(selected))
            return new CBitmapAdapter(selected);
    }
    return new CCairoBitmap(target);
}

void ClipCairoToRegion(HRGN region, cairo_t* context)
{
    const DWORD size = GetRegionData(region, 0, nullptr);
    if (!size || !context)
        return;
    auto* data = static_cast<RGNDATA*>(HeapAlloc(GetProcessHeap(), 0, size));
    if (!data)
        return;
    if (GetRegionData(region, size, data))
        ClipToBoxes(context, reinterpret_cast<const RECT*>(data->Buffer), data->rdh.nCount);
    HeapFree(GetProcessHeap(), 0, data);
}

void ClipCairoToDCClip(HDC dc, cairo_t* context)
{
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (GetClipRgn(dc, region) == 1)
        ClipCairoToRegion(region, context);
    DeleteObject(region);
}

void ApplyCairoClipToDC(cairo_t* context, HDC dc)
{
    if (!context || !dc)
        return;
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(context);
    cairo_rectangle_t single;
    const cairo_rectangle_t* rects = nullptr;
    int count = 0;
    if (!list || list->status != CAIRO_STATUS_SUCCESS) {
        double x1, y1, x2, y2;
        cairo_clip_extents(context, &x1, &y1, &x2, &y2);
        single = cairo_rectangle_t{x1, y1, x2 - x1, y2 - y1};
        if (single.width == 0 || single.height == 0) {
            if (list)
                cairo_rectangle_list_destroy(list);
            return;
        }
        rects = &single;
        count = 1;
    } else {
        rects = list->rectangles;
        count = list->num_rectangles;
    }
    if (count > 0) {
        const cairo_matrix_t m = DeviceMatrix(context);
        POINT origin{0, 0};
        GetViewportOrgEx(dc, &origin);
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        for (int i = 0; i < count; ++i) {
            const cairo_rectangle_t& r = rects[i];
            HRGN part = CreateRectRgn(origin.x + RoundHalfAway(r.x * m.xx), origin.y + RoundHalfAway(r.y * m.yy),
                                      origin.x + RoundHalfAway((r.x + r.width) * m.xx),
                                      origin.y + RoundHalfAway((r.y + r.height) * m.yy));
            CombineRgn(region, region, part, RGN_OR);
            DeleteObject(part);
        }
        SelectClipRgn(dc, region);
        DeleteObject(region);
    }
    if (list)
        cairo_rectangle_list_destroy(list);
}

BOOL ApplyCairoOffsetToDC(cairo_t* context, HDC dc)
{
    if (!context)
        return FALSE;
    const cairo_matrix_t m = DeviceMatrix(context);
    return OffsetViewportOrgEx(dc, RoundHalfAway(m.x0), RoundHalfAway(m.y0), nullptr);
}

bool WriteBitmapToPNG(const IBitmap& bitmap, const char* path)
{
    if (!path || !*path)
        return false;
    cairo_surface_t* surface = CreateCairoSourceSurfaceForBitmap(bitmap);
    if (!surface)
        return false;
    const std::string temporary = std::string(path) + ".part" + std::to_string(::getpid());
    bool written = false;
    if (FILE* file = std::fopen(temporary.c_str(), "wb")) {
        written = cairo_surface_write_to_png_stream(surface, WriteToFile, file) == CAIRO_STATUS_SUCCESS;
        written = std::fclose(file) == 0 && written;
        written = written && std::rename(temporary.c_str(), path) == 0;
        if (!written)
            std::remove(temporary.c_str());
    }
    cairo_surface_destroy(surface);
    return written;
}

void FlushCairoSurface(cairo_surface_t* surface)
{
    if (Velk::Platform::IsWin32Surface(surface))
        Velk::Platform::Win32SurfaceFlush(surface);
    else if (surface)
        cairo_surface_flush(surface);
}

void MarkCairoSurfaceDirty(cairo_surface_t* surface)
{
    if (Velk::Platform::IsWin32Surface(surface))
        Velk::Platform::Win32SurfaceMarkDirty(surface);
    else if (surface)
        cairo_surface_mark_dirty(surface);
}

} // namespace Velk::Graphics
