#pragma once

#include "graphics/bitmaps/IBitmap.h"

#include <cairo.h>

namespace Velk::Graphics {

// A bitmap over a cairo image surface: no native handle.
class CCairoBitmap : public virtual IBitmap
{
public:
    // Takes a reference of its own.
    explicit CCairoBitmap(cairo_surface_t* surface);
    CCairoBitmap(const CCairoBitmap&) = delete;
    CCairoBitmap& operator=(const CCairoBitmap&) = delete;
    ~CCairoBitmap() override;

    HBITMAP GetNativeHandle() const override { return nullptr; }
    Velk::Core::C2DSize GetSize() const override;
    int GetBitsPerPixel() const override;
    const void* GetPixels() const override;
    void* GetPixels() override;
    IDrawSurface* CreateDrawSurface() const override { return const_cast<CCairoBitmap*>(this)->CreateDrawSurface(); }
    IDrawSurface* CreateDrawSurface() override;
    void Clear() override;
    ISharedImage* CreateSharedImage() override { return nullptr; }
    IRGBPixelAccess* CreatePixelAccess() const override
    {
        return const_cast<CCairoBitmap*>(this)->CreatePixelAccess();
    }
    IRGBPixelAccess* CreatePixelAccess() override;

private:
    cairo_surface_t* m_surface;
};

} // namespace Velk::Graphics
