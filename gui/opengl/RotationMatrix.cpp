#include "gui/opengl/RotationMatrix.h"

#include <cmath>

namespace Velk::GUI::OpenGL {

namespace {

using CMatrix = std::array<float, 16>;

CMatrix Identity()
{
    CMatrix m{};
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return m;
}

CMatrix Multiply(const CMatrix& left, const CMatrix& right)
{
    CMatrix result{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += left[size_t(row * 4 + k)] * right[size_t(k * 4 + column)];
            result[size_t(row * 4 + column)] = sum;
        }
    return result;
}

} // namespace

std::array<float, 16> MakeRotationMatrix(float a, float b, float c)
{
    CMatrix x = Identity();
    x[5] = x[10] = std::cos(a);
    x[6] = -std::sin(a);
    x[9] = std::sin(a);
    CMatrix y = Identity();
    y[0] = y[10] = std::cos(b);
    y[2] = std::sin(b);
    y[8] = -std::sin(b);
    CMatrix z = Identity();
    z[0] = z[5] = std::cos(c);
    z[1] = -std::sin(c);
    z[4] = std::sin(c);
    return Multiply(Multiply(z, y), x);
}

void DecomposeRotationMatrix(const float* m, float& a, float& b, float& c)
{
    // A product read back from OpenGL may stray past ±1 by a rounding step;
    // asin would then give NaN, so such a value counts as the pole.
    if (m[8] > -1.0f && m[8] < 1.0f) {
        b = -std::asin(m[8]);
        const float s = std::cos(b) < 0.0f ? -1.0f : 1.0f;
        a = std::atan2(m[9] * s, m[10] * s);
        c = std::atan2(m[4] * s, m[0] * s);
        return;
    }
    const float sign = m[8] < 0.0f ? -1.0f : 1.0f;
    c = 0.0f;
    b = float(-sign * (M_PI / 2));
    a = std::atan2(-sign * m[1], -sign * m[2]);
}

} // namespace Velk::GUI::OpenGL
