#pragma once

#include "appengine/actions/CPCAModel.h"

#include <vector>

namespace Velk::AppEngine::ModelActions {

// The plane of an analysis' two main components (x: the largest eigenvalue's,
// y: the second's): the observations placed on it, four corner points
// around them, and a Delaunay triangulation of all of them to interpolate in.
class CPCAMap
{
public:
    // Builds nothing yet; the model must outlive the map.
    explicit CPCAMap(const CPCAModel& model) : m_model(model) {}

    // Rebuilds from the model's data and eigenvectors. The map stays empty
    // unless there are two variables and three observations that are
    // distinct and not on one line in the plane.
    void Build();

    bool IsEmpty() const { return m_points.size() == 0; }
    const Eigen::MatrixXd& GetPoints() const { return m_points; }
    const std::vector<int>& GetTriangles() const { return m_triangles; }
    double GetXMin() const { return m_xMin; }
    double GetXMax() const { return m_xMax; }
    double GetYMin() const { return m_yMin; }
    double GetYMax() const { return m_yMax; }

    // The map position (0..1 over the observations' ranges) of positions of
    // every variable; 0, 0 without a spread.
    void Project(const Eigen::RowVectorXd& values, double& x, double& y) const;
    // Interpolates positions of every variable at a map position into
    // values (sized to the variable count, zeros on entry); returns the
    // observation nearest in the containing triangle, or -1 outside them all.
    int Synthesize(double x, double y, Eigen::RowVectorXd& values) const;

private:
    void Clear();

    const CPCAModel& m_model;
    Eigen::MatrixXd m_points;
    double m_xMin = 0.0;
    double m_xMax = 0.0;
    double m_yMin = 0.0;
    double m_yMax = 0.0;
    std::vector<int> m_triangles;
};

} // namespace Velk::AppEngine::ModelActions
