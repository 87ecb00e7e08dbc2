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

} // namespace Velk::Graphics
