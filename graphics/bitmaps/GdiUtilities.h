#pragma once

// GDI utility functions of the graphics subsystem.
#include "core/geometry/C2DPoint.h"
#include "core/geometry/C2DRectangle.h"
#include "core/geometry/C2DSize.h"
#include "platform/win32/WinTypes.h"

namespace Velk::Graphics {

// A top-down DIB section (caller's) of a depth; 1 bit gets a black and white
// palette, 8 bits a grey ramp. Null for a non-positive size.
HBITMAP CreateTopDownDIBSection(const Velk::Core::C2DSize& size, int bitsPerPixel);
// ReleaseDC for a window's DC, DeleteDC otherwise; nothing for null.
void ReleaseOrDeleteDC(HDC dc);
void BlitBitmap(HDC dest, HBITMAP bitmap, const Velk::Core::C2DPoint& source, const Velk::Core::C2DPoint& target,
                const Velk::Core::C2DSize& size);
// The DC's selected bitmap when it has DIB pixels, else null.
HBITMAP GetDIBSectionOfDC(HDC dc);
int GetBitmapBitsPerPixel(HBITMAP bitmap);
void* GetBitmapPixels(HBITMAP bitmap);
Velk::Core::C2DSize GetBitmapSize(HBITMAP bitmap);
Velk::Core::C2DPoint GetViewportOrigin(HDC dc);
int IntersectClipRectangle(HDC dc, const Velk::Core::C2DRectangle& rect);
bool IsRegionEmpty(HRGN region);
void OffsetViewportOrigin(HDC dc, const Velk::Core::C2DPoint& offset);
int SaveDCState(HDC dc);
BOOL RestoreDCState(HDC dc);
void DeleteGdiObject(void* object);

// A bitmap file: 32-bit files come back premultiplied (has-alpha true),
// anything else as a 32-bit copy with opaque alpha (has-alpha false). Null
// for a missing or unreadable file.
HBITMAP LoadBitmapFile(const char* path, bool* hasAlpha = nullptr);
// The same handle, or a new 32-bit top-down copy of a bitmap of a lower
// depth (the old handle is deleted).
HBITMAP ConvertBitmapTo32(HBITMAP bitmap);

} // namespace Velk::Graphics
