#pragma once

#include "graphics/bitmaps/IBitmap.h"

#include <cstdint>
#include <cstdlib>

namespace VelkGraphicsTest {

// 0xAARRGGBB at (x, y) of a premultiplied 32-bit bitmap.
inline uint32_t Probe(const Velk::Graphics::IBitmap& bitmap, int x, int y)
{
    return static_cast<const uint32_t*>(bitmap.GetPixels())[size_t(y) * size_t(bitmap.GetSize().width) + size_t(x)];
}

// Each of the four channels within tolerance.
inline bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

} // namespace VelkGraphicsTest
