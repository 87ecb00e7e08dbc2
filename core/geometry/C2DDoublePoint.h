#pragma once

namespace Velk::Core {

class C2DDoublePoint
{
public:
    double x = 0.0;
    double y = 0.0;

    C2DDoublePoint() = default;
    C2DDoublePoint(double x_, double y_) : x(x_), y(y_) {}
};

} // namespace Velk::Core
