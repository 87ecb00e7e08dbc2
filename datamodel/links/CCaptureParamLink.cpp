#include "datamodel/links/CCaptureParamLink.h"

#include "datamodel/objects/IParamInfo.h"
#include "datamodel/objects/IParamValueToText.h"
#include "math/functions/ResponseCurves.h"

namespace Velk::DataModel::Objects {

namespace {

const Velk::Math::IFunction* ResponseCurve(int code)
{
    const Velk::Math::IFunction* curve = nullptr;
    const Velk::Math::IFunction* inverse = nullptr;
    Velk::Math::GetResponseCurveFunctions(static_cast<unsigned>(code), curve, inverse);
    return curve;
}

} // namespace

CCaptureParamLink::CCaptureParamLink(IConstCaptureParamObject* source, ICaptureParamObject* target)
    : TCaptureObjectLink(source, target)
    , m_response(ResponseCurve(6), false)
    , m_targetInfoListener(this, &CCaptureParamLink::OnTargetInfoChanged)
{
    // The base constructor ran before this class existed: register with the
    // target's description now.
    AfterTargetChange();
}

CCaptureParamLink::~CCaptureParamLink()
{
    BeforeTargetChange();
}

void CCaptureParamLink::SetDiffMode(bool diff)
{
    if (diff == m_diffMode)
        return;
    m_diffMode = diff;
    if (!diff && !m_onlyOnModify)
        Update();
}

void CCaptureParamLink::SetNormalized(bool normalized)
{
    if (normalized == m_normalized)
        return;
    m_normalized = normalized;
    if (!m_onlyOnModify)
        Update();
}

void CCaptureParamLink::SetResponseCurve(int code)
{
    ReplaceResponse(ResponseCurve(code), false);
    if (!m_onlyOnModify)
        Update();
}

void CCaptureParamLink::SetResponseFunction(const Velk::Math::IFunction* function, bool owned)
{
    ReplaceResponse(function, owned);
    if (!m_onlyOnModify)
        Update();
}

void CCaptureParamLink::ReplaceResponse(const Velk::Math::IFunction* function, bool owned)
{
    // The holder destroys an owned previous function unless it is the new one.
    m_response.Set(function, owned);
}

void CCaptureParamLink::SetReverse(bool reverse)
{
    if (reverse == m_reverse)
        return;
    m_reverse = reverse;
    if (!m_onlyOnModify)
        Update();
    m_reverseEvents.Notify();
}

double CCaptureParamLink::Map(double x) const
{
    const Velk::Math::IFunction* f = m_response.Get();
    const IConstParamInfo& d = m_target->GetInfo();
    if (m_normalized) {
        const double p = m_source->GetInfo().GetPositionMapper()->ValueToPosition(x);
        double y = f ? f->Evaluate(p) : p;
        if (m_reverse)
            y = 1.0 - y;
        return d.GetPositionMapper()->PositionToValue(y);
    }
    double y = f ? f->Evaluate(x) : x;
    if (m_reverse)
        y = (d.GetMin() + d.GetMax()) - y;
    return y;
}

void CCaptureParamLink::Update()
{
    if (!m_source)
        return;
    const double x = m_source->GetValue();
    if (m_onlyOnModify && x == m_lastValue) {
        m_lastValue = x;
        return;
    }
    if (m_target) {
        if (!m_diffMode) {
            m_target->SetValue(Map(x));
        } else {
            const IConstParamInfo& d = m_target->GetInfo();
            double value = m_target->GetValue() + Map(x) - Map(m_lastValue);
            value = value < d.GetMax() ? value : d.GetMax();
            value = value > d.GetMin() ? value : d.GetMin();
            m_target->SetValue(value);
        }
    }
    m_lastValue = x;
}

void CCaptureParamLink::OnEnabled()
{
    if (m_source)
        m_lastValue = m_source->GetValue();
}

void CCaptureParamLink::BeforeTargetChange()
{
    if (m_listenedInfo) {
        m_listenedInfo->GetEventProvider()->RemoveListener(&m_targetInfoListener);
        m_listenedInfo = nullptr;
    }
}

void CCaptureParamLink::AfterTargetChange()
{
    if (m_target && !m_listenedInfo) {
        m_listenedInfo = &m_target->GetInfo();
        m_listenedInfo->GetEventProvider()->AddListener(&m_targetInfoListener);
    }
}

void CCaptureParamLink::OnTargetInfoChanged()
{
    if (!m_onlyOnModify)
        OnSourceValueChanged();
}

} // namespace Velk::DataModel::Objects
