#include "core/geometry/C2DDoublePoint.h"
#include "core/geometry/C2DRectangle.h"

#include <gtest/gtest.h>

using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;
using Velk::Core::C2DVector;

namespace {

void ExpectRect(const C2DRectangle& r, int x, int y, int w, int h)
{
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

} // namespace

TEST(GeometryTest, RectangleFromCornersIncludesBoth)
{
    ExpectRect(C2DRectangle(C2DPoint(2, 3), C2DPoint(5, 7)), 2, 3, 4, 5);
    ExpectRect(C2DRectangle(C2DPoint(4, 4), C2DPoint(4, 4)), 4, 4, 1, 1);
    ExpectRect(C2DRectangle(C2DPoint(1, 2), C2DSize(3, 4)), 1, 2, 3, 4);
}

TEST(GeometryTest, IntersectionClampsAtZeroAndKeepsLargerOrigin)
{
    ExpectRect(C2DRectangle::Intersection({0, 0, 10, 10}, {5, 5, 10, 10}), 5, 5, 5, 5);
    ExpectRect(Intersection(C2DRectangle(0, 0, 10, 10), C2DRectangle(20, 20, 5, 5)), 20, 20, 0, 0);
    ExpectRect(C2DRectangle::Intersection({0, 0, 10, 10}, {2, 3, 4, 5}), 2, 3, 4, 5);
    EXPECT_TRUE(C2DRectangle::Intersection({0, 0, 10, 10}, {10, 0, 5, 5}).IsEmpty());
}

TEST(GeometryTest, NormalizeTurnsNegativeExtents)
{
    C2DRectangle r(10, 10, -4, -6);
    r.Normalize();
    ExpectRect(r, 6, 4, 4, 6);
    C2DRectangle unchanged(1, 2, 3, 4);
    unchanged.Normalize();
    ExpectRect(unchanged, 1, 2, 3, 4);
}

TEST(GeometryTest, SubtractRemovesOnlyWholeBands)
{
    struct Case
    {
        C2DRectangle other;
        C2DRectangle expected;
    } cases[] = {
        {{-5, -5, 20, 8}, {0, 3, 10, 7}},  // top band
        {{-5, 6, 20, 10}, {0, 0, 10, 6}},  // bottom band
        {{-5, 2, 20, 3}, {0, 0, 10, 10}},  // inner band: not a rectangle
        {{8, -1, 5, 20}, {0, 0, 8, 10}},   // right band
        {{-3, -1, 5, 20}, {2, 0, 8, 10}},  // left band
        {{-1, -1, 30, 30}, {0, 29, 10, 0}}, // fully covered: empty
        {{2, 2, 3, 3}, {0, 0, 10, 10}},    // a hole
    };
    for (const Case& c : cases) {
        C2DRectangle r(0, 0, 10, 10);
        r.Subtract(c.other);
        EXPECT_EQ(r, c.expected) << c.other.x << "," << c.other.y << "," << c.other.width << "," << c.other.height;
    }
}

TEST(GeometryTest, PointsSizesAndVectors)
{
    C2DPoint p(1, 2);
    p += C2DVector(3, -4);
    EXPECT_EQ(p, C2DPoint(4, -2));
    p.Negate();
    EXPECT_EQ(p, C2DPoint(-4, 2));
    EXPECT_TRUE(C2DPoint(1, 2) != C2DPoint(1, 3));
    EXPECT_FALSE(C2DSize(1, 2) != C2DSize(1, 2));
    EXPECT_TRUE(C2DSize(1, 2) != C2DSize(2, 2));
    Velk::Core::C2DDoublePoint d(0.5, -1.5);
    EXPECT_DOUBLE_EQ(d.y, -1.5);
}
