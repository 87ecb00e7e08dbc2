#include "audio/dsp/io/CDynamicParamsValues.h"

namespace Velk::Audio::DSP {

CDynamicParamsValues::CDynamicParamsValues(int32_t count, const double* values)
    : m_values(count, values)
{
    if (!values)
        for (int32_t i = 0; i < m_values.GetCount(); ++i)
            m_values[i] = 0.0;
}

void CDynamicParamsValues::SetSize(int32_t count, bool releaseMemory)
{
    const int32_t old = m_values.GetCount();
    m_values.SetSize(count, releaseMemory);
    for (int32_t i = old; i < m_values.GetCount(); ++i)
        m_values[i] = 0.0;
}

} // namespace Velk::Audio::DSP
