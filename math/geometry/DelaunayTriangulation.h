#pragma once

#include <vector>

namespace Velk::Math {

// The Delaunay triangulation of the points (x0, y0, x1, y1, ...): point
// indices, three per triangle, each triangle counter-clockwise. Points that
// coincide are triangulated once, under their lowest index. Empty when there
// are fewer than three distinct points, when all lie on one line, or when a
// coordinate is not finite. The same input always gives the same list.
std::vector<int> DelaunayTriangulate(const std::vector<double>& coordinates);

} // namespace Velk::Math
