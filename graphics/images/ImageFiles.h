#pragma once

// Image files as 32-bit top-down DIB sections with premultiplied pixels
// (0xAARRGGBB); has-alpha tells whether some pixel is not opaque. Every
// loader returns null for a missing, unreadable, corrupt or oversized file.
#include "platform/win32/WinTypes.h"

namespace Velk::Graphics {

// By the lower-cased extension: ".png", ".svg" (rasterised at scale 1),
// anything else through the bitmap loader.
HBITMAP LoadImageFile(const char* path, bool* hasAlpha = nullptr);
HBITMAP LoadPNGFile(const char* path, bool* hasAlpha = nullptr);

// Counts the pixels of a raster of width x height at scale (each side
// rounded) against the budget of the load running (nothing outside a load);
// false when the raster would be larger than any picture may be or the load
// refuses it. Below one pixel there is nothing to count: true.
bool ChargeScaledPixels(const char* path, double width, double height, double scale);

} // namespace Velk::Graphics
