#pragma once

#include "core/geometry/C2DPoint.h"
#include "core/geometry/C2DSize.h"

#include <cstdint>

namespace Velk::Core {

// Covers x .. x + width - 1 and y .. y + height - 1; a zero extent is empty.
class C2DRectangle
{
public:
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    C2DRectangle() = default;
    C2DRectangle(int32_t x_, int32_t y_, int32_t width_, int32_t height_)
        : x(x_), y(y_), width(width_), height(height_)
    {
    }
    C2DRectangle(const C2DPoint& origin, const C2DSize& size)
        : x(origin.x), y(origin.y), width(size.width), height(size.height)
    {
    }
    // Both corners lie inside the rectangle.
    C2DRectangle(const C2DPoint& topLeft, const C2DPoint& bottomRight)
        : x(topLeft.x), y(topLeft.y), width(bottomRight.x - topLeft.x + 1), height(bottomRight.y - topLeft.y + 1)
    {
    }

    bool operator==(const C2DRectangle& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const C2DRectangle& o) const { return !(*this == o); }

    bool IsEmpty() const { return width == 0 || height == 0; }
    C2DPoint GetOrigin() const { return C2DPoint(x, y); }
    C2DSize GetSize() const { return C2DSize(width, height); }

    // Turns negative extents into positive ones over the same area.
    void Normalize();
    // Removes the band that other covers when what is left is still a rectangle.
    void Subtract(const C2DRectangle& other);

    static C2DRectangle Intersection(const C2DRectangle& a, const C2DRectangle& b);
};

inline C2DRectangle Intersection(const C2DRectangle& a, const C2DRectangle& b)
{
    return C2DRectangle::Intersection(a, b);
}

} // namespace Velk::Core
