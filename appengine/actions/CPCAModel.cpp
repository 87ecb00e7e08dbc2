#include "appengine/actions/CPCAModel.h"

#include <Eigen/Eigenvalues>

#include <algorithm>

namespace Velk::AppEngine::ModelActions {

void CPCAModel::Clear()
{
    m_data.resize(0, 0);
    m_eigenvalues.resize(0);
    m_eigenvectors.resize(0, 0);
    m_transposed.resize(0, 0);
    m_variableCount = 0;
    m_dirty = true;
}

void CPCAModel::Decompose()
{
    if (!m_dirty || m_data.size() == 0)
        return;
    const Eigen::MatrixXd centred = m_data.rowwise() - m_data.colwise().mean();
    // The scatter matrix, not divided by the number of observations.
    const Eigen::MatrixXd scatter = centred.transpose() * centred;
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(scatter, Eigen::ComputeEigenvectors);
    m_eigenvalues = solver.eigenvalues();
    m_eigenvectors = solver.eigenvectors();
    m_transposed = m_eigenvectors.transpose();
    m_dirty = false;
}

double CPCAModel::GetAccuracy() const
{
    const Eigen::Index count = m_eigenvalues.size();
    if (count == 0)
        return 0.0;
    const double total = m_eigenvalues.sum();
    const double main = m_eigenvalues.tail(std::min<Eigen::Index>(count, 2)).sum();
    return total == 0.0 ? main : main / total;
}

Eigen::MatrixXd CPCAModel::GetNormalizedCoordinates() const
{
    if (m_data.size() == 0 || m_eigenvectors.rows() != m_data.cols())
        return Eigen::MatrixXd();
    Eigen::MatrixXd points = m_data * m_eigenvectors;
    const Eigen::RowVectorXd minimum = points.colwise().minCoeff();
    const Eigen::RowVectorXd maximum = points.colwise().maxCoeff();
    if ((maximum - minimum).cwiseAbs().maxCoeff() == 0.0)
        return points;
    for (Eigen::Index column = 0; column < points.cols(); ++column) {
        const double spread = maximum[column] - minimum[column];
        if (spread == 0.0)
            points.col(column).setZero();
        else
            points.col(column) = (points.col(column).array() - minimum[column]) / spread;
    }
    return points;
}

void CPCAModel::CopyFrom(const CPCAModel& other)
{
    m_data = other.m_data;
    m_variableCount = other.m_variableCount;
    m_dirty = other.m_dirty;
    m_eigenvalues = other.m_eigenvalues;
    m_eigenvectors = other.m_eigenvectors;
    m_transposed = other.m_transposed;
}

} // namespace Velk::AppEngine::ModelActions
