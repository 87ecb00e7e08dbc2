#pragma once

#include "core/geometry/C2DPoint.h"
#include "core/geometry/C2DSize.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>

namespace Velk::Graphics {

class IDrawSurface;
class ISharedImage;

// Typed pixel access: three bytes R, G, B; the caller keeps points inside
// the bitmap.
class IRGBPixelAccess
{
public:
    virtual uint8_t* ReadPixel(uint8_t rgb[3], const Velk::Core::C2DPoint& point) = 0;
    virtual void WritePixel(const Velk::Core::C2DPoint& point, const uint8_t rgb[3]) = 0;
    virtual ~IRGBPixelAccess() = default;
};

// A raster image: a GDI bitmap (mostly a top-down DIB section) or a cairo
// image surface.
class IBitmap
{
public:
    virtual HBITMAP GetNativeHandle() const = 0;
    virtual Velk::Core::C2DSize GetSize() const = 0;
    virtual int GetBitsPerPixel() const = 0;
    virtual const void* GetPixels() const = 0;
    virtual void* GetPixels() = 0;
    // New surface (the caller's) on the bitmap, or null.
    virtual IDrawSurface* CreateDrawSurface() const = 0;
    virtual IDrawSurface* CreateDrawSurface() = 0;
    virtual void Clear() = 0;
    // New shared image on the same handle record, or null.
    virtual ISharedImage* CreateSharedImage() = 0;
    // New accessor (the caller's), or null without pixel memory.
    virtual IRGBPixelAccess* CreatePixelAccess() const = 0;
    virtual IRGBPixelAccess* CreatePixelAccess() = 0;
    virtual ~IBitmap() = default;
};

class ISharedBitmap : public virtual IBitmap
{
public:
    // A new bitmap (the caller's) that shares this one's handle record.
    virtual ISharedBitmap* Clone() const = 0;
    virtual ISharedBitmap* Clone() = 0;
    virtual int32_t GetShareCount() const = 0;
};

} // namespace Velk::Graphics
