#pragma once

namespace Velk::Graphics {

// Doubles become whole pixels by rounding halves away from zero.
inline int RoundHalfAway(double v)
{
    return int(v < 0 ? v - 0.5 : v + 0.5);
}

} // namespace Velk::Graphics
