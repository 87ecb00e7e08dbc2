#pragma once

// Bitmap operations of the graphic resource cache and of image drawing.
#include "core/geometry/C2DPoint.h"
#include "graphics/bitmaps/CBitmap.h"

namespace Velk::Graphics {

// Paints the source over the destination at (0, 0).
void DrawBitmapInto(const IBitmap& source, IBitmap& destination);
// A new premultiplied 32-bit bitmap of the image's size whose alpha is the
// mask's grey level, (B + 2G + R) / 4; the image's own alpha is ignored.
CDIBBitmap* CombineImageAndMask(const IBitmap& image, const IBitmap& mask);
// A new 8-bit bitmap whose grey levels are the source's alpha.
CDIBBitmap* MakeAlphaMask(const IBitmap& bitmap);
// A new bitmap of the same depth, scaled by the factor.
CDIBBitmap* ScaleBitmap(const IBitmap& bitmap, double factor);
// (R, G, B) of a pixel; (0, 0, 0) outside the bitmap or without access.
void GetBitmapPixel(const IBitmap& bitmap, const Velk::Core::C2DPoint& point, uint8_t rgb[3]);

} // namespace Velk::Graphics
