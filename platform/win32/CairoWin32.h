#pragma once

// cairo's Win32 surface and font functions are not part of this cairo build;
// these take their place under our own names.
#include "platform/win32/WinTypes.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace Velk::Platform {

// A surface of format RGB24 that draws into what the DC draws into (its
// selected bitmap, or its window's backing store), sized to the DC. Bitmaps
// that are not 32-bit top-down rows are drawn through a copy that goes back
// into the bitmap at Win32SurfaceFlush and when the surface ends. Never
// null: a DC without pixels (the screen) gives a surface in error, as cairo
// does.
cairo_surface_t* Win32SurfaceCreate(HDC dc);
// cairo_surface_flush of such a surface, which also brings the drawing into
// the DC, as cairo's Win32 surfaces do when flushed. Any other surface is
// only flushed.
void Win32SurfaceFlush(cairo_surface_t* surface);
// cairo_surface_mark_dirty of such a surface, which first takes what GDI
// drew into the DC into the copy of a bitmap that is drawn through one, as
// cairo's Win32 surfaces see GDI's drawing. Any other surface is only marked.
void Win32SurfaceMarkDirty(cairo_surface_t* surface);
// The DC a surface of Win32SurfaceCreate stands for; null for any other.
HDC Win32SurfaceGetDC(cairo_surface_t* surface);
// Whether the surface came from Win32SurfaceCreate: the checks that cairo's
// Win32 code makes on its surface type key on this.
bool IsWin32Surface(cairo_surface_t* surface);
// A new reference on the face of a GDI font; null when the handle is not a
// font.
cairo_font_face_t* Win32FontFaceCreateForHFONT(HFONT font);
// A new reference on the face the system's font mapper gives a family (the
// faces GDI fonts get): what cairo's toy font selection does on Windows.
// Null or "" gives the default face.
cairo_font_face_t* CreateSystemFontFace(const char* family, bool italic, bool bold);
// Makes the process's font configuration (the DejaVu faces and registered font
// files) fontconfig's current one. Done on first use of fonts rather than at
// load; whatever lets cairo choose a face itself calls it first.
void PinFontConfiguration();

} // namespace Velk::Platform
