#include "graphics/bitmaps/CCairoBitmap.h"

#include "graphics/bitmaps/PixelAccess.h"
#include "graphics/surface/CairoDrawSurface.h"

#include <cstring>

namespace Velk::Graphics {

CCairoBitmap::CCairoBitmap(cairo_surface_t* surface)
    : m_surface(cairo_surface_reference(surface))
{
}

CCairoBitmap::~CCairoBitmap()
{
    cairo_surface_destroy(m_surface);
}

Velk::Core::C2DSize CCairoBitmap::GetSize() const
{
    return Velk::Core::C2DSize(cairo_image_surface_get_width(m_surface), cairo_image_surface_get_height(m_surface));
}

int CCairoBitmap::GetBitsPerPixel() const
{
    switch (cairo_image_surface_get_format(m_surface)) {
    case CAIRO_FORMAT_ARGB32: return 32;
    case CAIRO_FORMAT_RGB24:
    case CAIRO_FORMAT_RGB30: return 24;
    case CAIRO_FORMAT_A8: return 8;
    case CAIRO_FORMAT_A1: return 1;
    case CAIRO_FORMAT_RGB16_565: return 16;
    default: return 0;
    }
}

const void* CCairoBitmap::GetPixels() const
{
    return cairo_image_surface_get_data(m_surface);
}

void* CCairoBitmap::GetPixels()
{
    return cairo_image_surface_get_data(m_surface);
}

IDrawSurface* CCairoBitmap::CreateDrawSurface()
{
    return CreateDrawSurfaceOn(cairo_surface_reference(m_surface));
}

void CCairoBitmap::Clear()
{
    if (unsigned char* data = cairo_image_surface_get_data(m_surface)) {
        cairo_surface_flush(m_surface);
        std::memset(data, 0, size_t(cairo_image_surface_get_stride(m_surface)) *
                                 size_t(cairo_image_surface_get_height(m_surface)));
        cairo_surface_mark_dirty(m_surface);
    }
}

IRGBPixelAccess* CCairoBitmap::CreatePixelAccess()
{
    void* pixels = GetPixels();
    if (!pixels)
        return nullptr;
    // Both 32-bit formats keep one word per pixel at the surface's own stride
    // (RGB24 reports depth 24 but is not packed in three bytes).
    const cairo_format_t format = cairo_image_surface_get_format(m_surface);
    if (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) {
        const Velk::Core::C2DSize size = GetSize();
        return new TDIBPixelAccess<CDIB32BGRIterator>(pixels, size.width, size.height,
                                                      cairo_image_surface_get_stride(m_surface));
    }
    return CreatePixelAccessFor(pixels, GetBitsPerPixel(), GetSize(), nullptr, false);
}

} // namespace Velk::Graphics
