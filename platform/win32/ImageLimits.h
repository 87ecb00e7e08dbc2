#pragma once

#include <cstdint>

namespace Velk::Platform {

// Images come from downloaded files: no side above 16,384 pixels and no more
// than 2^28 pixels in all, checked before anything is allocated.
constexpr int64_t kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t(1) << 28;

inline bool IsImageSizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

} // namespace Velk::Platform
