#pragma once

#include <cstdint>

namespace Velk::Core {

class C2DVector
{
public:
    int32_t x = 0;
    int32_t y = 0;

    C2DVector() = default;
    C2DVector(int32_t x_, int32_t y_) : x(x_), y(y_) {}

    int32_t GetX() const { return x; }
    int32_t GetY() const { return y; }
    void SetX(int32_t value) { x = value; }
    void SetY(int32_t value) { y = value; }

    bool operator==(const C2DVector& o) const { return x == o.x && y == o.y; }
    bool operator!=(const C2DVector& o) const { return !(*this == o); }
    void Negate()
    {
        x = -x;
        y = -y;
    }
};

} // namespace Velk::Core
