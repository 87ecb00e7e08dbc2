#pragma once

// Limits on layout values that come from skins and from writes to their
// published rows: far beyond any screen, yet small enough that sums and
// products of them stay inside 32-bit integers.
#include <algorithm>
#include <cmath>

namespace Velk::AppEngine::LayoutBounds {

inline constexpr int kMaxLength = 1 << 20;
inline constexpr double kMaxScaling = 10000.0;
inline constexpr double kMaxFlex = 1.0e6;
// A relative size of 1000 is a hundred thousand per cent of the parent.
inline constexpr double kMaxRatio = 1000.0;

// Margins, spacings, offsets and positions.
inline int Length(int value)
{
    return std::clamp(value, -kMaxLength, kMaxLength);
}
// Sizes and size limits: any negative value means none.
inline int Limit(int value)
{
    return std::clamp(value, -1, kMaxLength);
}
inline int Size(int value)
{
    return std::clamp(value, 0, kMaxLength);
}
// False for NaN and infinities, which are ignored.
inline bool Finite(double value, double low, double high, double& out)
{
    if (!std::isfinite(value))
        return false;
    out = std::clamp(value, low, high);
    return true;
}

} // namespace Velk::AppEngine::LayoutBounds
