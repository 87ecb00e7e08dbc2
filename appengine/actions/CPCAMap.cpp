#include "appengine/actions/CPCAMap.h"

#include "math/geometry/DelaunayTriangulation.h"

#include <cmath>

namespace Velk::AppEngine::ModelActions {

namespace {

// Whether three of the plane's points are distinct and off one line.
bool SpansPlane(const Eigen::VectorXd& xs, const Eigen::VectorXd& ys)
{
    const Eigen::Index count = xs.size();
    const double scale = std::max(xs.maxCoeff() - xs.minCoeff(), ys.maxCoeff() - ys.minCoeff());
    if (!(scale > 0.0))
        return false;
    Eigen::Index other = 1;
    while (other < count && xs[other] == xs[0] && ys[other] == ys[0])
        ++other;
    if (other == count)
        return false;
    const double dx = xs[other] - xs[0], dy = ys[other] - ys[0];
    for (Eigen::Index i = other + 1; i < count; ++i)
        if (std::fabs(dx * (ys[i] - ys[0]) - dy * (xs[i] - xs[0])) > 1e-12 * scale * scale)
            return true;
    return false;
}

} // namespace

void CPCAMap::Clear()
{
    m_points.resize(0, 0);
    m_xMin = m_xMax = m_yMin = m_yMax = 0.0;
    m_triangles.clear();
}

void CPCAMap::Build()
{
    Clear();
    const int m = m_model.GetVariableCount();
    const Eigen::MatrixXd& data = m_model.GetData();
    const Eigen::MatrixXd& vectors = m_model.GetEigenvectors();
    if (m < 2 || data.size() == 0 || data.cols() != m || vectors.rows() != m || vectors.cols() != m)
        return;
    const Eigen::MatrixXd projected = data * vectors;
    const Eigen::Index n = projected.rows();
    const Eigen::Index xc = m - 1, yc = m - 2;
    if (!projected.allFinite() || !SpansPlane(projected.col(xc), projected.col(yc)))
        return;
    m_xMin = projected.col(xc).minCoeff(), m_xMax = projected.col(xc).maxCoeff();
    m_yMin = projected.col(yc).minCoeff(), m_yMax = projected.col(yc).maxCoeff();
    // The last observation on each extreme counts.
    Eigen::Index xMinPoint = 0, xMaxPoint = 0, yMinPoint = 0, yMaxPoint = 0;
    for (Eigen::Index i = 0; i < n; ++i) {
        if (projected(i, xc) == m_xMin)
            xMinPoint = i;
        if (projected(i, xc) == m_xMax)
            xMaxPoint = i;
        if (projected(i, yc) == m_yMin)
            yMinPoint = i;
        if (projected(i, yc) == m_yMax)
            yMaxPoint = i;
    }
    m_points.resize(n + 4, m);
    m_points.topRows(n) = projected;
    struct SCorner
    {
        double x;
        double y;
        Eigen::Index xPoint;
        Eigen::Index yPoint;
    } const corners[] = {{m_xMin, m_yMin, xMinPoint, yMinPoint},
                         {m_xMax, m_yMin, xMaxPoint, yMinPoint},
                         {m_xMin, m_yMax, xMinPoint, yMaxPoint},
                         {m_xMax, m_yMax, xMaxPoint, yMaxPoint}};
    for (Eigen::Index k = 0; k < 4; ++k) {
        const SCorner& corner = corners[k];
        // The other components blend the two extreme points by inverse
        // squared distance.
        const double a = corner.y - projected(corner.xPoint, yc);
        const double b = corner.x - projected(corner.yPoint, xc);
        const double sum = a * a + b * b;
        const double xWeight = sum == 0.0 ? 0.5 : b * b / sum;
        const double yWeight = sum == 0.0 ? 0.5 : a * a / sum;
        auto row = m_points.row(n + k);
        row = xWeight * projected.row(corner.xPoint) + yWeight * projected.row(corner.yPoint);
        row[xc] = corner.x;
        row[yc] = corner.y;
    }
    std::vector<double> plane(size_t(2 * (n + 4)));
    for (Eigen::Index i = 0; i < n + 4; ++i) {
        plane[size_t(2 * i)] = m_points(i, xc);
        plane[size_t(2 * i + 1)] = m_points(i, yc);
    }
    m_triangles = Velk::Math::DelaunayTriangulate(plane);
}

void CPCAMap::Project(const Eigen::RowVectorXd& values, double& x, double& y) const
{
    x = y = 0.0;
    const Eigen::Index m = m_model.GetVariableCount();
    const Eigen::MatrixXd& vectors = m_model.GetEigenvectors();
    if (m < 2 || values.size() != m || vectors.rows() != m)
        return;
    if (m_xMax == m_xMin || m_yMax == m_yMin)
        return;
    const Eigen::RowVectorXd v = values * vectors;
    x = (v[m - 1] - m_xMin) / (m_xMax - m_xMin);
    y = (v[m - 2] - m_yMin) / (m_yMax - m_yMin);
}

int CPCAMap::Synthesize(double x, double y, Eigen::RowVectorXd& values) const
{
    const Eigen::Index m = m_model.GetVariableCount();
    const Eigen::MatrixXd& transposed = m_model.GetTransposedEigenvectors();
    if (m < 2 || values.size() != m || transposed.rows() != m)
        return -1;
    const Eigen::Index xc = m - 1, yc = m - 2;
    const double px = m_xMin + (m_xMax - m_xMin) * x;
    const double py = m_yMin + (m_yMax - m_yMin) * y;
    values[xc] = px;
    values[yc] = py;
    const Eigen::Index n = m_points.rows() - 4;
    int closest = -1;
    for (size_t t = 0; t + 2 < m_triangles.size(); t += 3) {
        const int a = m_triangles[t], b = m_triangles[t + 1], c = m_triangles[t + 2];
        const double xa = m_points(a, xc), ya = m_points(a, yc);
        const double xb = m_points(b, xc), yb = m_points(b, yc);
        const double xcc = m_points(c, xc), ycc = m_points(c, yc);
        const double d = (ya - ycc) * (xcc - xb) + (xa - xcc) * (yb - ycc);
        const double wa = ((py - ycc) * (xcc - xb) + (px - xcc) * (yb - ycc)) / d;
        if (!(wa >= 0.0 && wa <= 1.0))
            continue;
        const double wb = ((ycc - ya) * (px - xcc) + (py - ycc) * (xa - xcc)) / d;
        if (!(wb >= 0.0 && wb <= 1.0))
            continue;
        double wc = 1.0 - wa - wb;
        if (std::fabs(wc) < 1e-6)
            wc = 0.0;
        else if (!(wc >= 0.0 && wc <= 1.0))
            continue;
        for (Eigen::Index j = 0; j < yc; ++j)
            values[j] = wa * m_points(a, j) + wb * m_points(b, j) + wc * m_points(c, j);
        const bool ca = a < n, cb = b < n, cc = c < n;
        // Ties go to a, then c, then b.
        if (cb && (!ca || wb > wa) && (!cc || wb > wc))
            closest = b;
        else if (cc && (wc > wa || !ca))
            closest = c;
        else if (ca)
            closest = a;
        else
            closest = n > 0 ? 0 : -1;
        break;
    }
    values = values * transposed;
    return closest;
}

} // namespace Velk::AppEngine::ModelActions
