#pragma once

#include "core/containers/IValueVector.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace Velk::Audio::DSP {

// Fixed-size vector of doubles; reads outside the range give 0.0 and writes
// outside it are ignored.
class CParamsValues : public virtual Velk::Containers::IValueVector<double>
{
public:
    explicit CParamsValues(int32_t count = 0, const double* values = nullptr)
        : m_count(count > 0 ? count : 0), m_values(m_count > 0 ? new double[size_t(m_count)]() : nullptr)
    {
        if (values && m_count > 0)
            std::copy(values, values + m_count, m_values.get());
    }
    CParamsValues(const CParamsValues& other)
        : IConstCount(), Velk::Containers::IConstValueVector<double>(), Velk::Containers::IValueVector<double>(),
          m_count(other.m_count), m_values(m_count > 0 ? new double[size_t(m_count)]() : nullptr)
    {
        if (m_count > 0)
            std::copy(other.m_values.get(), other.m_values.get() + m_count, m_values.get());
    }
    CParamsValues& operator=(const CParamsValues& other)
    {
        if (this != &other) {
            if (other.m_count != m_count) {
                m_values.reset(other.m_count > 0 ? new double[size_t(other.m_count)]() : nullptr);
                m_count = other.m_count;
            }
            if (m_count > 0)
                std::copy(other.m_values.get(), other.m_values.get() + m_count, m_values.get());
        }
        return *this;
    }

    int32_t GetCount() const override { return m_count; }
    double GetValue(int32_t index) const override
    {
        return index >= 0 && index < m_count ? m_values[size_t(index)] : 0.0;
    }
    void SetValue(int32_t index, double value) override
    {
        if (index >= 0 && index < m_count)
            m_values[size_t(index)] = value;
    }

private:
    int32_t m_count;
    std::unique_ptr<double[]> m_values;
};

} // namespace Velk::Audio::DSP
