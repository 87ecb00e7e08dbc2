#pragma once

// Builds sub-paths of cubic Bezier segments in an element's own coordinates:
// lines, quadratics and elliptical arcs become cubics. The path data reader
// and the basic shapes (rect, circle, ellipse, line, polyline, polygon) feed it.

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace Velk::Graphics::SVG::Detail {

struct CPointD
{
    double x = 0.0;
    double y = 0.0;
};

struct CSubPath
{
    std::vector<CPointD> points;  // start point, then 3 per segment
    bool closed = false;
};

class CPathBuilder
{
public:
    // pointBudget: points this builder may still add; beyond it every call fails.
    explicit CPathBuilder(size_t pointBudget) : m_budget(pointBudget) {}

    bool MoveTo(double x, double y);
    bool LineTo(double x, double y);
    bool CubicTo(double x1, double y1, double x2, double y2, double x, double y);
    bool QuadTo(double x1, double y1, double x, double y);
    bool ArcTo(double rx, double ry, double rotationDegrees, bool largeArc, bool sweep, double x, double y);
    bool Close();

    CPointD Current() const { return m_current; }
    bool OverBudget() const { return m_overBudget; }
    size_t PointsUsed() const { return m_used; }

    // Sub-paths with at least one segment, in order.
    std::vector<CSubPath> Finish();

private:
    bool Reserve(size_t points);
    bool EnsureStarted();
    void EndSubPath();

    std::vector<CSubPath> m_done;
    CSubPath m_open;
    bool m_hasOpen = false;
    CPointD m_start;
    CPointD m_current;
    size_t m_budget;
    size_t m_used = 0;
    bool m_overBudget = false;
};

enum class EPathDataResult
{
    Complete,
    StoppedAtError,  // what came before the error is kept, as renderers do
    TooLong,         // over the number or point limit: the document is refused
};

// Reads SVG path data ("M 0 0 L 10 10 ..."), every command in absolute and
// relative form. maxNumbers bounds the numbers read.
EPathDataResult ReadPathData(std::string_view data, size_t maxNumbers, CPathBuilder& builder);

// Reads a points list (polyline, polygon); an odd trailing number is ignored.
EPathDataResult ReadPoints(std::string_view data, size_t maxNumbers, bool close, CPathBuilder& builder);

// Extends [lo, hi] to the values a 1-D cubic Bezier takes on [0, 1].
void AddCubicRange(double p0, double p1, double p2, double p3, double& lo, double& hi);

// Tight bounds {min x, min y, max x, max y} of cubic sub-path points (a start
// point, then 3 per segment), extending those given.
template <class TPoint>
void AddCubicBounds(const TPoint* points, size_t count, double bounds[4])
{
    if (count == 0)
        return;
    for (int axis = 0; axis < 2; ++axis) {
        auto at = [&](size_t i) { return double(axis == 0 ? points[i].x : points[i].y); };
        double& lo = bounds[axis];
        double& hi = bounds[axis + 2];
        lo = std::min(lo, at(0));
        hi = std::max(hi, at(0));
        for (size_t i = 0; i + 3 < count; i += 3)
            AddCubicRange(at(i), at(i + 1), at(i + 2), at(i + 3), lo, hi);
    }
}

} // namespace Velk::Graphics::SVG::Detail
