#pragma once

// The glue between cairo and GDI: cairo contexts for device contexts, cairo
// surfaces for bitmaps and bitmap handles, and clip conversions both ways.
#include "graphics/surface/Rounding.h"
#include "platform/win32/WinTypes.h"

#include <cairo.h>

namespace Velk::Graphics {

class IBitmap;

// A new context (the caller's) drawing into what the DC draws into, or null.
// The DC's viewport origin becomes a translation and is reset to (0, 0); the
// DC's clip becomes the cairo clip.
cairo_t* CreateCairoContextForDC(HDC dc);
// New surfaces (the caller's) or null. Image surfaces on a bitmap with a
// handle carry a memory DC holding the bitmap.
cairo_surface_t* CreateCairoSurfaceForBitmap(const IBitmap& bitmap);
// The same for use as a pattern source: image surfaces carry no DC.
cairo_surface_t* CreateCairoSourceSurfaceForBitmap(const IBitmap& bitmap);
cairo_surface_t* CreateCairoSurfaceForHBITMAP(HBITMAP bitmap);
// The DC behind a context's target, or null.
HDC GetCairoContextDC(cairo_t* context);
// A new bitmap (the caller's) over a context's target, or null.
IBitmap* CreateBitmapForCairoTarget(cairo_t* context);
void ClipCairoToRegion(HRGN region, cairo_t* context);
void ClipCairoToDCClip(HDC dc, cairo_t* context);
// Selects the cairo clip into the DC as its clip region.
void ApplyCairoClipToDC(cairo_t* context, HDC dc);
// Shifts the DC's viewport origin by the cairo translation.
BOOL ApplyCairoOffsetToDC(cairo_t* context, HDC dc);
// Writes where the caller says (through a temporary file beside it, so a
// failure leaves no half-written file).
bool WriteBitmapToPNG(const IBitmap& bitmap, const char* path);
// Flushes a surface into its DC when it stands for one (cairo's Win32
// surfaces do this on flush), otherwise only flushes it.
void FlushCairoSurface(cairo_surface_t* surface);
// Tells a surface that its pixels changed behind cairo (GDI drew into its
// DC); a surface for a DC takes them in first.
void MarkCairoSurfaceDirty(cairo_surface_t* surface);

} // namespace Velk::Graphics
