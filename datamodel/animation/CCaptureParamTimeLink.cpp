#include "datamodel/animation/CCaptureParamTimeLink.h"

namespace Velk::DataModel::Objects {

CCaptureParamTimeLink::CCaptureParamTimeLink(Velk::System::ITimerProvider& timer, IConstCaptureParamObject* source,
                                             ICaptureParamObject* target, Velk::System::IPerformanceClock* clock)
    : TCaptureObjectTimeLink(timer, source, target, clock)
{
}

CCaptureParamTimeLink::~CCaptureParamTimeLink() = default;

bool CCaptureParamTimeLink::StartTransition()
{
    if (!m_target || !m_source)
        return false;
    m_startValue = m_target->GetValue();
    m_endValue = m_source->GetValue();
    return m_startValue != m_endValue;
}

bool CCaptureParamTimeLink::Step(double fraction)
{
    if (!m_target)
        return true;
    if (m_target->GetValue() == m_endValue)
        return false;
    m_target->SetValue((m_endValue - m_startValue) * fraction + m_startValue);
    return m_target->GetValue() != m_endValue;
}

} // namespace Velk::DataModel::Objects
