#pragma once

namespace Velk::Geometry {

// An origin and a size in any arithmetic type.
template <class T>
struct Size
{
    T width{};
    T height{};
};

template <class T>
struct Rectangle
{
    T x{};
    T y{};
    T width{};
    T height{};

    bool operator==(const Rectangle& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const Rectangle& o) const { return !(*this == o); }
};

} // namespace Velk::Geometry
