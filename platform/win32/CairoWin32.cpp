#include "platform/win32/CairoWin32.h"

#include "platform/win32/internal/GdiObjects.h"
#include "platform/win32/internal/Utf16.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Velk::Platform::Detail;

namespace {

const cairo_user_data_key_t kDCKey{};
const cairo_user_data_key_t kShadowKey{};

// A copy of pixels that are not 32-bit top-down, and where they go back to.
// The copy's memory is ours so that it outlives cairo's finishing of the
// surface and can be written back when the surface goes.
struct CShadow
{
    std::vector<uint32_t> pixels;
    HBITMAP bitmap = nullptr;
    int offsetX = 0;
    int offsetY = 0;
    int width = 0;
    int height = 0;
};

// Rows of plain 24- and 32-bit pixels convert a row at a time; other depths go
// through the bitmap's pixel access.
bool IsPlainRgb(const CBitmapObject& b)
{
    return (b.bitsPerPixel == 24 || b.bitsPerPixel == 32) && b.compression == BI_RGB;
}

void WriteBack(const CShadow& shadow)
{
    auto* bitmap = Find<CBitmapObject>(shadow.bitmap);
    if (!bitmap || !bitmap->bits)
        return;
    const bool plain = IsPlainRgb(*bitmap);
    for (int y = 0; y < shadow.height; ++y) {
        const uint32_t* row = shadow.pixels.data() + size_t(y) * size_t(shadow.width);
        if (!plain) {
            for (int x = 0; x < shadow.width; ++x)
                bitmap->WritePixel(x + shadow.offsetX, y + shadow.offsetY, row[x] | 0xFF000000u);
            continue;
        }
        uint8_t* out = bitmap->Row(y + shadow.offsetY);
        if (bitmap->bitsPerPixel == 32) {
            auto* p = reinterpret_cast<uint32_t*>(out) + shadow.offsetX;
            for (int x = 0; x < shadow.width; ++x)
                p[x] = row[x] | 0xFF000000u;
        } else {
            uint8_t* p = out + size_t(shadow.offsetX) * 3;
            for (int x = 0; x < shadow.width; ++x, p += 3) {
                p[0] = uint8_t(row[x]);
                p[1] = uint8_t(row[x] >> 8);
                p[2] = uint8_t(row[x] >> 16);
            }
        }
    }
}

void ReadBack(CShadow& shadow)
{
    auto* bitmap = Find<CBitmapObject>(shadow.bitmap);
    if (!bitmap || !bitmap->bits)
        return;
    const bool plain = IsPlainRgb(*bitmap);
    for (int y = 0; y < shadow.height; ++y) {
        uint32_t* row = shadow.pixels.data() + size_t(y) * size_t(shadow.width);
        if (!plain) {
            for (int x = 0; x < shadow.width; ++x)
                row[x] = bitmap->ReadPixel(x + shadow.offsetX, y + shadow.offsetY) | 0xFF000000u;
            continue;
        }
        const uint8_t* in = bitmap->Row(y + shadow.offsetY);
        if (bitmap->bitsPerPixel == 32) {
            const auto* p = reinterpret_cast<const uint32_t*>(in) + shadow.offsetX;
            for (int x = 0; x < shadow.width; ++x)
                row[x] = p[x] | 0xFF000000u;
        } else {
            const uint8_t* p = in + size_t(shadow.offsetX) * 3;
            for (int x = 0; x < shadow.width; ++x, p += 3)
                row[x] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
    }
}

void EndShadow(void* data)
{
    auto* shadow = static_cast<CShadow*>(data);
    WriteBack(*shadow);
    delete shadow;
}

cairo_surface_t* ErrorSurface()
{
    return cairo_image_surface_create(CAIRO_FORMAT_INVALID, 0, 0);
}

} // namespace

namespace Velk::Platform::Detail {

cairo_t* CreateClippedContextForDC(HDC dc)
{
    auto* d = Find<CDCObject>(dc);
    if (!d)
        return nullptr;
    cairo_surface_t* surface = CreateSurfaceForDC(dc);
    cairo_t* cr = cairo_create(surface);
    cairo_surface_destroy(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return nullptr;
    }
    CDCTarget target;
    pixman_region32_t clip;
    pixman_region32_init(&clip);
    if (d->GetTarget(target))
        d->GetEffectiveClip(target, clip);
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&clip, &count);
    for (int i = 0; i < count; ++i)
        cairo_rectangle(cr, boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1, boxes[i].y2 - boxes[i].y1);
    cairo_clip(cr);
    pixman_region32_fini(&clip);
    return cr;
}

cairo_surface_t* CreateSurfaceForDC(HDC dc)
{
    auto* d = Find<CDCObject>(dc);
    CDCTarget target;
    if (!d || !d->GetTarget(target) || !target.bitmap || !target.bitmap->bits || target.width <= 0 ||
        target.height <= 0)
        return ErrorSurface();
    CBitmapObject& b = *target.bitmap;
    // A window's device extent can run past its top-level store (a child
    // scrolled partly out of view): the surface covers only the pixels that
    // exist, and its device offset keeps the DC's coordinates.
    int left = std::max(target.offsetX, 0), top = std::max(target.offsetY, 0);
    const int right = std::min(target.offsetX + target.width, b.width);
    const int bottom = std::min(target.offsetY + target.height, b.height);
    if (right <= left || bottom <= top)
        return ErrorSurface();
    int width = right - left, height = bottom - top;
    cairo_surface_t* surface = nullptr;
    if (b.bitsPerPixel == 32 && b.topDown && b.compression == BI_RGB) {
        uint8_t* origin = b.bits.get() + size_t(top) * size_t(b.stride) + size_t(left) * 4;
        surface = cairo_image_surface_create_for_data(origin, CAIRO_FORMAT_RGB24, width, height, b.stride);
    } else {
        // Like a surface made for a DC by cairo's win32 backend, the copy covers the
        // DC's clip as it is now: a paint of a small part of a large bitmap converts
        // that part only.
        pixman_region32_t clip;
        pixman_region32_init(&clip);
        d->GetEffectiveClip(target, clip);
        const pixman_box32_t* box = pixman_region32_extents(&clip);
        const int clipLeft = std::max(left, box->x1 + target.offsetX), clipTop = std::max(top, box->y1 + target.offsetY);
        const int clipRight = std::min(right, box->x2 + target.offsetX);
        const int clipBottom = std::min(bottom, box->y2 + target.offsetY);
        const bool none = !pixman_region32_not_empty(&clip) || clipRight <= clipLeft || clipBottom <= clipTop;
        pixman_region32_fini(&clip);
        // Nothing can be drawn: one pixel keeps the surface valid.
        if (!none) {
            left = clipLeft;
            top = clipTop;
        }
        width = none ? 1 : clipRight - clipLeft;
        height = none ? 1 : clipBottom - clipTop;
        auto* shadow = new CShadow{std::vector<uint32_t>(size_t(width) * size_t(height)), target.handle, left, top,
                                   width, height};
        ReadBack(*shadow);
        surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(shadow->pixels.data()),
                                                      CAIRO_FORMAT_RGB24, width, height, width * 4);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
            cairo_surface_set_user_data(surface, &kShadowKey, shadow, EndShadow) != CAIRO_STATUS_SUCCESS) {
            delete shadow;
            cairo_surface_destroy(surface);
            return ErrorSurface();
        }
    }
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_set_device_offset(surface, target.offsetX - left, target.offsetY - top);
        cairo_surface_set_user_data(surface, &kDCKey, dc, nullptr);
    }
    return surface;
}

} // namespace Velk::Platform::Detail

namespace Velk::Platform {

cairo_surface_t* Win32SurfaceCreate(HDC dc)
{
    return CreateSurfaceForDC(dc);
}

HDC Win32SurfaceGetDC(cairo_surface_t* surface)
{
    return surface ? static_cast<HDC>(cairo_surface_get_user_data(surface, &kDCKey)) : nullptr;
}

void Win32SurfaceFlush(cairo_surface_t* surface)
{
    if (!surface)
        return;
    cairo_surface_flush(surface);
    if (auto* shadow = static_cast<CShadow*>(cairo_surface_get_user_data(surface, &kShadowKey)))
        WriteBack(*shadow);
}

void Win32SurfaceMarkDirty(cairo_surface_t* surface)
{
    if (!surface)
        return;
    cairo_surface_flush(surface);
    if (auto* shadow = static_cast<CShadow*>(cairo_surface_get_user_data(surface, &kShadowKey)))
        ReadBack(*shadow);
    cairo_surface_mark_dirty(surface);
}

bool IsWin32Surface(cairo_surface_t* surface)
{
    return Win32SurfaceGetDC(surface) != nullptr;
}

cairo_font_face_t* Win32FontFaceCreateForHFONT(HFONT font)
{
    auto* f = Find<CFontObject>(font);
    if (!f)
        return nullptr;
    return cairo_font_face_reference(GetCairoFace(ResolveFontFace(*f)));
}

cairo_font_face_t* CreateSystemFontFace(const char* family, bool italic, bool bold)
{
    CFontObject font;
    const std::u16string face = ToUtf16(family ? family : "");
    const size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(face.data(), n, font.logFont.lfFaceName);
    font.logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.logFont.lfItalic = italic ? 1 : 0;
    return cairo_font_face_reference(GetCairoFace(ResolveFontFace(font)));
}

} // namespace Velk::Platform
