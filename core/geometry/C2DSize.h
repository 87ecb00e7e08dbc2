#pragma once

#include <cstdint>

namespace Velk::Core {

class C2DSize
{
public:
    int32_t width = 0;
    int32_t height = 0;

    C2DSize() = default;
    C2DSize(int32_t width_, int32_t height_) : width(width_), height(height_) {}

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    void SetWidth(int32_t value) { width = value; }
    void SetHeight(int32_t value) { height = value; }

    bool operator!=(const C2DSize& o) const { return width != o.width || height != o.height; }
    bool operator==(const C2DSize& o) const { return !(*this != o); }
};

} // namespace Velk::Core
