#pragma once

#include <Eigen/Dense>

#include <cstddef>

namespace Velk::AppEngine::ModelActions {

// A principal component analysis of observations (rows of the data) over
// variables (columns): the eigen-decomposition of the data's scatter matrix.
class CPCAModel
{
public:
    // Bounds on what an analysis may hold, whatever its source: the
    // decomposition costs variables³ and the data rows × variables.
    static constexpr int kMaxVariables = 1024;
    static constexpr std::ptrdiff_t kMaxElements = std::ptrdiff_t(1) << 24;

    CPCAModel() = default;

    // Empties every matrix, variable count 0, dirty.
    void Clear();
    int GetVariableCount() const { return m_variableCount; }
    void SetVariableCount(int count) { m_variableCount = count; }
    bool IsDirty() const { return m_dirty; }
    void SetDirty() { m_dirty = true; }

    const Eigen::MatrixXd& GetData() const { return m_data; }
    // Marks the model dirty.
    Eigen::MatrixXd& GetWritableData()
    {
        m_dirty = true;
        return m_data;
    }

    // Runs only when dirty and the data is not empty.
    void Decompose();

    const Eigen::VectorXd& GetEigenvalues() const { return m_eigenvalues; }
    const Eigen::MatrixXd& GetEigenvectors() const { return m_eigenvectors; }
    const Eigen::MatrixXd& GetTransposedEigenvectors() const { return m_transposed; }

    // The share of the two largest eigenvalues in their sum (the sum itself
    // when that is 0).
    double GetAccuracy() const;
    // The observations in component space, each column scaled to 0..1 when
    // any column has a spread.
    Eigen::MatrixXd GetNormalizedCoordinates() const;

    // Whole copy, decomposition included.
    void CopyFrom(const CPCAModel& other);

private:
    Eigen::MatrixXd m_data;
    int m_variableCount = 0;
    bool m_dirty = true;
    Eigen::VectorXd m_eigenvalues;
    Eigen::MatrixXd m_eigenvectors;
    Eigen::MatrixXd m_transposed;
};

} // namespace Velk::AppEngine::ModelActions
