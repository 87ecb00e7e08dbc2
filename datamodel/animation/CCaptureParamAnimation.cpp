#include "datamodel/animation/CCaptureParamAnimation.h"

#include "datamodel/capture/CaptureValueText.h"

namespace Velk::DataModel::Objects {

CCaptureParamAnimation::CCaptureParamAnimation(Velk::System::ITimerProvider& timer, ICaptureParamObject* target,
                                               Velk::System::IPerformanceClock* clock)
    : m_link(timer, nullptr, nullptr, clock)
    , m_targetValueCommand(this, &CCaptureParamAnimation::OnTargetValueChanged)
    , m_targetInfoCommand(this, &CCaptureParamAnimation::OnTargetInfoChanged)
{
    m_link.SetEnabled(true);
    if (target)
        Connect(target);
}

CCaptureParamAnimation::~CCaptureParamAnimation()
{
    Disconnect();
}

void CCaptureParamAnimation::SetValue(double value)
{
    struct CSetting
    {
        bool& flag;
        ~CSetting() { flag = false; }
    } setting {m_setting};
    m_setting = true;
    if (value != m_value) {
        m_value = value;
        m_valueEvents.Notify();
    }
}

void CCaptureParamAnimation::BeginCapture()
{
    if (m_captured)
        return;
    m_captured = true;
    m_beginCaptureEvents.Notify();
}

void CCaptureParamAnimation::EndCapture()
{
    if (!m_captured)
        return;
    m_captured = false;
    m_endCaptureEvents.Notify();
}

char* CCaptureParamAnimation::GetValueAsText() const
{
    return ParamValueAsText(m_info, m_value);
}

void CCaptureParamAnimation::SetValueFromText(const char* text)
{
    SetParamValueFromText(*this, text);
}

void CCaptureParamAnimation::CopyTargetInfo()
{
    m_info.CopyFrom(&m_target->GetInfo());
    if (m_typeOverride >= 0 && m_typeOverride <= 3)
        m_info.SetType(m_typeOverride);
}

void CCaptureParamAnimation::Connect(ICaptureParamObject* target)
{
    Disconnect();
    if (!target)
        return;
    m_target = target;
    CopyTargetInfo();
    m_link.SetTarget(target);
    SetValue(target->GetValue());
    m_link.SetSource(this);
    m_target->GetValueChangedEventProvider().AddListener(&m_targetValueCommand);
    m_targetInfo = &m_target->GetInfo();
    m_targetInfo->GetEventProvider()->AddListener(&m_targetInfoCommand);
}

void CCaptureParamAnimation::Disconnect()
{
    if (m_target) {
        m_target->GetValueChangedEventProvider().RemoveListener(&m_targetValueCommand);
        if (m_targetInfo)
            m_targetInfo->GetEventProvider()->RemoveListener(&m_targetInfoCommand);
        m_targetInfo = nullptr;
        m_target = nullptr;
    }
    m_link.Disconnect();
}

void CCaptureParamAnimation::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    m_link.SetDuration(enabled ? m_duration : 0);
    m_enableEvents.Notify();
}

void CCaptureParamAnimation::SetDuration(int milliseconds)
{
    m_duration = milliseconds;
    if (m_enabled)
        m_link.SetDuration(milliseconds);
}

void CCaptureParamAnimation::SetTypeOverride(int type)
{
    m_typeOverride = type;
    if (m_target)
        CopyTargetInfo();
}

void CCaptureParamAnimation::OnTargetValueChanged()
{
    if (!m_target || m_setting || m_link.IsTicking())
        return;
    SetValue(m_target->GetValue());
}

void CCaptureParamAnimation::OnTargetInfoChanged()
{
    if (m_target)
        CopyTargetInfo();
}

} // namespace Velk::DataModel::Objects
