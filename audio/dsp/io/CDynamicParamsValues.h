#pragma once

#include "core/containers/IValueVector.h"
#include "core/containers/TDynamicVector.h"

namespace Velk::Audio::DSP {

// The plain vector of parameter values a filter keeps beside its
// descriptions. Indexes are not checked.
class CDynamicParamsValues : public Velk::Containers::IValueVector<double>
{
public:
    using Storage =
        Velk::Core::TDynamicVector<double, Velk::Core::CStepGrowthStrategy, Velk::Core::TMemoryCopier<double>>;

    // Without initial values the values start at 0.
    explicit CDynamicParamsValues(int32_t count = 0, const double* values = nullptr);
    CDynamicParamsValues(const CDynamicParamsValues& other) = default;
    CDynamicParamsValues& operator=(const CDynamicParamsValues& other) = default;
    ~CDynamicParamsValues() override = default;

    int32_t GetCount() const override { return m_values.GetCount(); }
    double GetValue(int32_t index) const override { return m_values[index]; }
    void SetValue(int32_t index, double value) override { m_values[index] = value; }

    // Keeps the first values; new ones start at 0. releaseMemory lets the
    // storage shrink.
    void SetSize(int32_t count, bool releaseMemory);

private:
    Storage m_values;
};

} // namespace Velk::Audio::DSP
