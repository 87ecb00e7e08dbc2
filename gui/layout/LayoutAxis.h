#pragma once

// Helpers of the layout computations: rounding, alignment in a slot, and
// one axis of a row or column (main: along the line; cross: across it), so
// that rows and columns share one piece of code.
#include "core/geometry/C2DPoint.h"
#include "core/geometry/C2DSize.h"
#include "graphics/surface/Rounding.h"
#include "gui/layout/CLayoutOptions.h"

#include <cstdint>

namespace Velk::Layout {

// Halves away from zero. Sizes scaled by skins saturate far beyond any
// screen, so that sums of them stay inside 32-bit integers.
inline int32_t RoundToInt(double value)
{
    constexpr double kLimit = double(1 << 24);
    if (!(value > -kLimit))
        return value != value ? 0 : -(1 << 24);
    if (value > kLimit)
        return 1 << 24;
    return Velk::Graphics::RoundHalfAway(value);
}

// The start of a thing of a size in a slot of a total size with a margin on
// each side: 0 start, 1 centre, 2 end, 0 for any other value. Inner
// coordinates (inside the margin); halving truncates toward zero.
inline int32_t AlignedOffset(int32_t align, int32_t total, int32_t size, int32_t margin)
{
    switch (align) {
    case 1: return (total - size) / 2 - margin;
    case 2: return total - 2 * margin - size;
    default: return 0;
    }
}

struct CAxis
{
    explicit CAxis(bool vertical_) : vertical(vertical_) {}

    template <class T>
    T Main(T horizontal, T verticalValue) const
    {
        return vertical ? verticalValue : horizontal;
    }
    template <class T>
    T Cross(T horizontal, T verticalValue) const
    {
        return vertical ? horizontal : verticalValue;
    }
    int32_t& Main(Velk::Core::C2DSize& s) const { return vertical ? s.height : s.width; }
    int32_t Main(const Velk::Core::C2DSize& s) const { return vertical ? s.height : s.width; }
    int32_t Cross(const Velk::Core::C2DSize& s) const { return vertical ? s.width : s.height; }
    Velk::Core::C2DPoint Point(int32_t main, int32_t cross) const
    {
        return vertical ? Velk::Core::C2DPoint(cross, main) : Velk::Core::C2DPoint(main, cross);
    }
    Velk::Core::C2DSize Size(int32_t main, int32_t cross) const
    {
        return vertical ? Velk::Core::C2DSize(cross, main) : Velk::Core::C2DSize(main, cross);
    }
    void SetContent(int32_t& width, int32_t& height, int32_t main, int32_t cross) const
    {
        width = vertical ? cross : main;
        height = vertical ? main : cross;
    }

    bool vertical;
};

// A child's options seen along an axis.
struct CAxisOptions
{
    CAxisOptions(const CLayoutOptions& o, const CAxis& axis)
        : hasMainPosition(axis.vertical ? o.HasVPosition() : o.HasHPosition()),
          mainPosition(axis.vertical ? o.GetVPosition() : o.GetHPosition()),
          hasCrossPosition(axis.vertical ? o.HasHPosition() : o.HasVPosition()),
          crossPosition(axis.vertical ? o.GetHPosition() : o.GetVPosition()),
          crossAlign(axis.vertical ? int32_t(o.GetHAlign()) : int32_t(o.GetVAlign()))
    {
    }

    bool hasMainPosition;
    int32_t mainPosition;
    bool hasCrossPosition;
    int32_t crossPosition;
    int32_t crossAlign;
};

} // namespace Velk::Layout
