#include "math/geometry/DelaunayTriangulation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Velk::Math {

namespace {

// Points are scaled into the unit square first, so these tolerances are
// relative to the spread of the input.
constexpr double kCollinear = 1e-13;
constexpr double kInCircle = 1e-12;

struct SPoint
{
    double x;
    double y;
};

// > 0 when c is left of a->b.
double Orient(const SPoint& a, const SPoint& b, const SPoint& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// > 0 when d is inside the circle through the counter-clockwise a, b, c.
double InCircle(const SPoint& a, const SPoint& b, const SPoint& c, const SPoint& d)
{
    const double adx = a.x - d.x, ady = a.y - d.y;
    const double bdx = b.x - d.x, bdy = b.y - d.y;
    const double cdx = c.x - d.x, cdy = c.y - d.y;
    const double ad = adx * adx + ady * ady;
    const double bd = bdx * bdx + bdy * bdy;
    const double cd = cdx * cdx + cdy * cdy;
    return ad * (bdx * cdy - cdx * bdy) - bd * (adx * cdy - cdx * ady) + cd * (adx * bdy - bdx * ady);
}

int Next(int edge) { return edge % 3 == 2 ? edge - 2 : edge + 1; }
int Prev(int edge) { return edge % 3 == 0 ? edge + 2 : edge - 1; }

// Triangles as vertex triples; half-edge e of triangle e / 3 runs from
// vertex e to vertex Next(e); twins[e] is the opposite half-edge or -1.
class CTriangulation
{
public:
    explicit CTriangulation(const std::vector<SPoint>& points) : m_points(points) {}

    int AddTriangle(int a, int b, int c)
    {
        const int t = int(m_vertices.size() / 3);
        m_vertices.insert(m_vertices.end(), {a, b, c});
        m_twins.insert(m_twins.end(), {-1, -1, -1});
        return t;
    }
    void Link(int a, int b)
    {
        m_twins[size_t(a)] = b;
        if (b >= 0)
            m_twins[size_t(b)] = a;
    }

    // Lawson's flips until every inner edge is locally Delaunay; the count
    // is bounded so that rounding can never make it cycle forever.
    void Legalize()
    {
        std::vector<int> stack(m_vertices.size());
        std::iota(stack.begin(), stack.end(), 0);
        std::reverse(stack.begin(), stack.end());
        size_t budget = 64 * m_vertices.size() + 1024;
        while (!stack.empty() && budget-- > 0) {
            const int e = stack.back();
            stack.pop_back();
            const int o = m_twins[size_t(e)];
            if (o < 0)
                continue;
            const int a = m_vertices[size_t(e)], b = m_vertices[size_t(Next(e))], c = m_vertices[size_t(Prev(e))];
            const int d = m_vertices[size_t(Prev(o))];
            if (InCircle(m_points[size_t(a)], m_points[size_t(b)], m_points[size_t(c)], m_points[size_t(d)]) <=
                kInCircle)
                continue;
            const int t1 = e - e % 3, t2 = o - o % 3;
            const int tbc = m_twins[size_t(Next(e))], tca = m_twins[size_t(Prev(e))];
            const int tad = m_twins[size_t(Next(o))], tdb = m_twins[size_t(Prev(o))];
            // (a, b, c) and (b, a, d) become (a, d, c) and (d, b, c).
            m_vertices[size_t(t1)] = a, m_vertices[size_t(t1 + 1)] = d, m_vertices[size_t(t1 + 2)] = c;
            m_vertices[size_t(t2)] = d, m_vertices[size_t(t2 + 1)] = b, m_vertices[size_t(t2 + 2)] = c;
            Link(t1, tad);
            Link(t1 + 1, t2 + 2);
            Link(t1 + 2, tca);
            Link(t2, tdb);
            Link(t2 + 1, tbc);
            stack.insert(stack.end(), {t1, t1 + 2, t2, t2 + 1});
        }
    }

    std::vector<int>& Vertices() { return m_vertices; }

private:
    const std::vector<SPoint>& m_points;
    std::vector<int> m_vertices;
    std::vector<int> m_twins;
};

} // namespace

std::vector<int> DelaunayTriangulate(const std::vector<double>& coordinates)
{
    const size_t count = coordinates.size() / 2;
    if (count < 3)
        return {};
    double minX = coordinates[0], maxX = minX, minY = coordinates[1], maxY = minY;
    for (size_t i = 0; i < count; ++i) {
        const double x = coordinates[2 * i], y = coordinates[2 * i + 1];
        if (!std::isfinite(x) || !std::isfinite(y))
            return {};
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    const double scale = std::max(maxX - minX, maxY - minY);
    if (!(scale > 0.0) || !std::isfinite(scale))
        return {};
    std::vector<SPoint> points(count);
    for (size_t i = 0; i < count; ++i)
        points[i] = {(coordinates[2 * i] - minX) / scale, (coordinates[2 * i + 1] - minY) / scale};

    // Sweep order: by x, then y, then index, so the first of coinciding
    // points is kept.
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const SPoint &p = points[size_t(a)], &q = points[size_t(b)];
        return p.x != q.x ? p.x < q.x : (p.y != q.y ? p.y < q.y : a < b);
    });
    std::vector<int> sweep;
    for (int index : order)
        if (sweep.empty() || points[size_t(sweep.back())].x != points[size_t(index)].x ||
            points[size_t(sweep.back())].y != points[size_t(index)].y)
            sweep.push_back(index);
    if (sweep.size() < 3)
        return {};

    // The first point off the line of the first two starts a fan over the
    // collinear run before it.
    size_t apex = 2;
    const SPoint &first = points[size_t(sweep[0])], &second = points[size_t(sweep[1])];
    while (apex < sweep.size() && std::fabs(Orient(first, second, points[size_t(sweep[apex])])) <= kCollinear)
        ++apex;
    if (apex == sweep.size())
        return {};
    const bool left = Orient(first, second, points[size_t(sweep[apex])]) > 0.0;
    const int k = sweep[apex];

    CTriangulation triangulation(points);
    // The hull, counter-clockwise, as a linked ring of vertices; hullEdge[v]
    // is the half-edge from v to hullNext[v].
    std::vector<int> hullNext(count, -1), hullPrev(count, -1), hullEdge(count, -1);
    int previous = -1;
    for (size_t j = 0; j + 1 < apex; ++j) {
        const int a = sweep[j], b = sweep[j + 1];
        const int t = left ? triangulation.AddTriangle(a, b, k) : triangulation.AddTriangle(b, a, k);
        // Neighbouring fan triangles share their edge to the apex.
        if (previous >= 0)
            triangulation.Link(left ? 3 * t + 2 : 3 * t + 1, left ? 3 * previous + 1 : 3 * previous + 2);
        previous = t;
        if (left) {
            hullNext[size_t(a)] = b, hullEdge[size_t(a)] = 3 * t;
        } else {
            hullNext[size_t(b)] = a, hullEdge[size_t(b)] = 3 * t;
        }
    }
    const int firstTriangle = 0, lastTriangle = previous;
    const int s0 = sweep[0], sLast = sweep[apex - 1];
    if (left) {
        hullNext[size_t(sLast)] = k, hullEdge[size_t(sLast)] = 3 * lastTriangle + 1;
        hullNext[size_t(k)] = s0, hullEdge[size_t(k)] = 3 * firstTriangle + 2;
    } else {
        hullNext[size_t(s0)] = k, hullEdge[size_t(s0)] = 3 * firstTriangle + 1;
        hullNext[size_t(k)] = sLast, hullEdge[size_t(k)] = 3 * lastTriangle + 2;
    }
    for (size_t j = 0; j <= apex; ++j)
        hullPrev[size_t(hullNext[size_t(sweep[j])])] = sweep[j];

    int hullStart = k;
    for (size_t j = apex + 1; j < sweep.size(); ++j) {
        const int p = sweep[j];
        const SPoint& point = points[size_t(p)];
        auto visible = [&](int v) {
            return Orient(points[size_t(v)], points[size_t(hullNext[size_t(v)])], point) < -kCollinear;
        };
        // The point is the rightmost so far, so it sees one chain of hull
        // edges, as a rule next to the last point (the previous rightmost):
        // walking from there keeps the sweep linear on convex inputs.
        int start = -1;
        int v = hullStart;
        if (!visible(v) && visible(hullPrev[size_t(v)]))
            v = hullPrev[size_t(v)];
        if (visible(v)) {
            for (size_t steps = 0; visible(hullPrev[size_t(v)]) && steps < count; ++steps)
                v = hullPrev[size_t(v)];
            start = v;
        } else {
            do {
                if (visible(v) && !visible(hullPrev[size_t(v)])) {
                    start = v;
                    break;
                }
                v = hullNext[size_t(v)];
            } while (v != hullStart);
        }
        if (start < 0)
            continue;
        int a = start;
        int firstNew = -1, lastNew = -1;
        while (visible(a)) {
            const int b = hullNext[size_t(a)];
            const int t = triangulation.AddTriangle(b, a, p);
            triangulation.Link(3 * t, hullEdge[size_t(a)]);
            if (lastNew >= 0)
                triangulation.Link(3 * t + 1, 3 * lastNew + 2);
            else
                firstNew = t;
            lastNew = t;
            if (a != start)
                hullNext[size_t(a)] = -1;
            a = b;
            if (a == start)
                break;
        }
        hullNext[size_t(start)] = p, hullEdge[size_t(start)] = 3 * firstNew + 1;
        hullPrev[size_t(p)] = start;
        hullNext[size_t(p)] = a, hullEdge[size_t(p)] = 3 * lastNew + 2;
        hullPrev[size_t(a)] = p;
        hullStart = p;
    }
    triangulation.Legalize();
    return std::move(triangulation.Vertices());
}

} // namespace Velk::Math
