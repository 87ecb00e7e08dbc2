// The project's planar Delaunay triangulation.
#include "math/geometry/DelaunayTriangulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

using Velk::Math::DelaunayTriangulate;

namespace {

struct SXY
{
    double x;
    double y;
};

SXY At(const std::vector<double>& c, int i) { return {c[size_t(2 * i)], c[size_t(2 * i + 1)]}; }

double Cross(SXY a, SXY b, SXY c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Every triangle counter-clockwise and not flat, no point strictly inside a
// circumcircle, and the areas adding up to the hull's.
void ExpectDelaunay(const std::vector<double>& c, const std::vector<int>& t, double hullArea)
{
    ASSERT_EQ(t.size() % 3, 0u);
    double area = 0.0;
    for (size_t k = 0; k < t.size(); k += 3) {
        const SXY a = At(c, t[k]), b = At(c, t[k + 1]), d = At(c, t[k + 2]);
        const double twice = Cross(a, b, d);
        EXPECT_GT(twice, 1e-12) << "triangle " << k / 3;
        area += twice / 2.0;
        for (size_t p = 0; p < c.size() / 2; ++p) {
            const SXY q = At(c, int(p));
            const double ax = a.x - q.x, ay = a.y - q.y, bx = b.x - q.x, by = b.y - q.y, dx = d.x - q.x,
                         dy = d.y - q.y;
            const double det = (ax * ax + ay * ay) * (bx * dy - dx * by) - (bx * bx + by * by) * (ax * dy - dx * ay) +
                               (dx * dx + dy * dy) * (ax * by - bx * ay);
            EXPECT_LE(det, 1e-9) << "point " << p << " inside triangle " << k / 3;
        }
    }
    EXPECT_NEAR(area, hullArea, 1e-9);
}

} // namespace

TEST(DelaunayTriangulationTest, DegenerateInputsGiveNoTriangles)
{
    const double nan = std::nan("");
    const std::vector<std::vector<double>> cases = {
        {},
        {0, 0, 1, 1},
        {0, 0, 1, 1, 2, 2, 3, 3},       // one line
        {0, 0, 0, 0, 0, 0},             // one point
        {0, 0, 1, 0, 0, 0, 1, 0},       // two distinct points
        {0, 0, 1, 0, 0, 1, nan, 0.5},   // not finite
        {0, 0, 1, 0, 0, INFINITY},
    };
    for (const auto& points : cases)
        EXPECT_TRUE(DelaunayTriangulate(points).empty()) << points.size();
}

TEST(DelaunayTriangulationTest, RectangleWithPointsOnItsEdgesAndCoincidingCorners)
{
    // A map's shape: observations, some on the box's edges, then the four
    // corners, one of which coincides with an observation.
    const std::vector<double> points = {0, 0, 0.4, 0.25, 1, 0.5, 0.5, 1, 0.2, 0.6,
                                        0, 0, 1, 0, 0, 1, 1, 1};
    const std::vector<int> triangles = DelaunayTriangulate(points);
    ExpectDelaunay(points, triangles, 1.0);
    const std::set<int> used(triangles.begin(), triangles.end());
    EXPECT_EQ(used, (std::set<int> {0, 1, 2, 3, 4, 6, 7, 8})) << "the first of coinciding points is kept";
    EXPECT_EQ(DelaunayTriangulate(points), triangles);
}

TEST(DelaunayTriangulationTest, RandomAndGridPointsAreDelaunay)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> points = {0, 0, 1000, 0, 0, 1000, 1000, 1000};
    for (int i = 0; i < 300; ++i)
        points.insert(points.end(), {1000 * unit(random), 1000 * unit(random)});
    ExpectDelaunay(points, DelaunayTriangulate(points), 1e6);

    // Cocircular everywhere: any diagonal will do, none may be missing.
    std::vector<double> grid;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            grid.insert(grid.end(), {x * 0.1, y * 0.1});
    const std::vector<int> triangles = DelaunayTriangulate(grid);
    EXPECT_EQ(triangles.size(), 3u * 50u);
    ExpectDelaunay(grid, triangles, 0.25);

    // A tiny spread far from the origin.
    std::vector<double> shifted;
    for (size_t i = 0; i < points.size(); i += 2)
        shifted.insert(shifted.end(), {1e6 + points[i] * 1e-6, -1e6 + points[i + 1] * 1e-6});
    const std::vector<int> scaled = DelaunayTriangulate(shifted);
    EXPECT_EQ(scaled.size(), DelaunayTriangulate(points).size());
}

