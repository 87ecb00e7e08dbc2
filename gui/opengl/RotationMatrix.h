#pragma once

// The view's rotation as three angles (radians) about x, y and z, and the
// 4 x 4 matrix they make, in single precision.
#include <array>

namespace Velk::GUI::OpenGL {

// Rz(c)·Ry(b)·Rx(a), row-major (element [row * 4 + column]). glMultMatrixf
// reads it column-major and so applies the transpose, Rx(-a)·Ry(-b)·Rz(-c).
std::array<float, 16> MakeRotationMatrix(float a, float b, float c);

// The angles of a matrix of MakeRotationMatrix's form. At the poles of b
// (m[8] = -1 or 1) c is 0 and a carries the whole turn about the free axis.
void DecomposeRotationMatrix(const float* m, float& a, float& b, float& c);

} // namespace Velk::GUI::OpenGL
