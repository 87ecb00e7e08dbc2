#include "datamodel/links/CCaptureParamConnection.h"

#include "datamodel/objects/IParamInfo.h"
#include "datamodel/objects/IParamValueToText.h"
#include "math/functions/ResponseCurves.h"

namespace Velk::DataModel::Objects {

CCaptureParamConnection::CCaptureParamConnection(ICaptureParamObject* second, ICaptureParamObject* first)
    : m_first(first)
    , m_second(second)
{
    Velk::Math::GetResponseCurveFunctions(6, m_curve, m_inverse);
}

CCaptureParamConnection::~CCaptureParamConnection()
{
    if (m_enabled && m_first && m_second)
        SwitchOff();
}

void CCaptureParamConnection::SetFirst(ICaptureParamObject* first)
{
    const bool enabled = m_enabled;
    SetEnabled(false);
    m_first = first;
    SetEnabled(enabled);
}

void CCaptureParamConnection::SetSecond(ICaptureParamObject* second)
{
    const bool enabled = m_enabled;
    SetEnabled(false);
    m_second = second;
    SetEnabled(enabled);
}

void CCaptureParamConnection::SetResponseCurve(int code)
{
    Velk::Math::GetResponseCurveFunctions(static_cast<unsigned>(code), m_curve, m_inverse);
    if (m_enabled)
        OnFirstValueChanged();
}

void CCaptureParamConnection::SetNormalized(bool normalized)
{
    if (normalized == m_normalized)
        return;
    m_normalized = normalized;
    if (m_enabled)
        OnFirstValueChanged();
}

void CCaptureParamConnection::SetDiffMode(bool diff)
{
    if (diff == m_diffMode)
        return;
    m_diffMode = diff;
    if (!diff && m_enabled)
        OnFirstValueChanged();
}

void CCaptureParamConnection::SetReverse(bool reverse)
{
    if (reverse == m_reverse)
        return;
    m_reverse = reverse;
    if (m_enabled)
        OnFirstValueChanged();
    m_reverseEvents.Notify();
}

void CCaptureParamConnection::SetEnabled(bool on)
{
    if (on == m_enabled)
        return;
    if (m_first && m_second) {
        if (on)
            SwitchOn();
        else
            SwitchOff();
    }
    m_enabled = on;
    m_enableEvents.Notify();
}

void CCaptureParamConnection::SwitchOn()
{
    if (m_first->IsCaptured())
        OnFirstCaptureBegin();
    m_firstValueListener = new Listener(this, &CCaptureParamConnection::OnFirstValueChanged);
    m_firstBeginListener = new Listener(this, &CCaptureParamConnection::OnFirstCaptureBegin);
    m_firstEndListener = new Listener(this, &CCaptureParamConnection::OnFirstCaptureEnd);
    m_first->GetValueChangedEventProvider().AddListener(m_firstValueListener);
    m_first->GetBeginCaptureEventProvider().AddListener(m_firstBeginListener);
    m_first->GetEndCaptureEventProvider().AddListener(m_firstEndListener);
    if (!m_first->IsCaptured() && m_second->IsCaptured())
        OnSecondCaptureBegin();
    m_secondValueListener = new Listener(this, &CCaptureParamConnection::OnSecondValueChanged);
    m_secondBeginListener = new Listener(this, &CCaptureParamConnection::OnSecondCaptureBegin);
    m_secondEndListener = new Listener(this, &CCaptureParamConnection::OnSecondCaptureEnd);
    m_second->GetValueChangedEventProvider().AddListener(m_secondValueListener);
    m_second->GetBeginCaptureEventProvider().AddListener(m_secondBeginListener);
    m_second->GetEndCaptureEventProvider().AddListener(m_secondEndListener);
    m_enabled = true;
    ReadLastValues();
    OnFirstValueChanged();
}

void CCaptureParamConnection::SwitchOff()
{
    auto drop = [](Velk::Core::IEventProvider& provider, Listener*& listener) {
        Velk::Core::ICommand* command = listener;
        provider.RemoveListener(command, true);
        listener = nullptr;
    };
    drop(m_first->GetValueChangedEventProvider(), m_firstValueListener);
    drop(m_first->GetBeginCaptureEventProvider(), m_firstBeginListener);
    drop(m_first->GetEndCaptureEventProvider(), m_firstEndListener);
    drop(m_second->GetValueChangedEventProvider(), m_secondValueListener);
    drop(m_second->GetBeginCaptureEventProvider(), m_secondBeginListener);
    drop(m_second->GetEndCaptureEventProvider(), m_secondEndListener);
    if (m_secondCaptured)
        OnFirstCaptureEnd();
    if (m_firstCaptured)
        OnSecondCaptureEnd();
}

void CCaptureParamConnection::Disconnect()
{
    SetFirst(nullptr);
    SetSecond(nullptr);
}

void CCaptureParamConnection::Pause(bool pause)
{
    if (pause == m_paused)
        return;
    m_paused = pause;
    if (!pause && m_enabled) {
        SetEnabled(false);
        SetEnabled(true);
    }
}

void CCaptureParamConnection::OnFirstCaptureBegin()
{
    m_secondCaptured = true;
    if (m_second)
        m_second->BeginCapture();
}

void CCaptureParamConnection::OnFirstValueChanged()
{
    Propagate(m_first, m_second, m_firstLast);
}

void CCaptureParamConnection::OnFirstCaptureEnd()
{
    m_secondCaptured = false;
    if (m_second)
        m_second->EndCapture();
}

void CCaptureParamConnection::OnSecondCaptureBegin()
{
    m_firstCaptured = true;
    if (m_first)
        m_first->BeginCapture();
}

void CCaptureParamConnection::OnSecondValueChanged()
{
    Propagate(m_second, m_first, m_secondLast);
}

void CCaptureParamConnection::OnSecondCaptureEnd()
{
    m_firstCaptured = false;
    if (m_first)
        m_first->EndCapture();
}

void CCaptureParamConnection::ReadLastValues()
{
    if (m_first)
        m_firstLast = m_first->GetValue();
    if (m_second)
        m_secondLast = m_second->GetValue();
}

double CCaptureParamConnection::Map(const ICaptureParamObject& from, const ICaptureParamObject& to, double x) const
{
    // From the second parameter back to the first the inverse mapping runs
    // (the inverse curve after undoing the mirror), so that a value sent
    // back by the constraint reproduces the first's own value instead of
    // drifting towards a fixed point of the curve.
    const bool forward = &from == m_first;
    const Velk::Math::IFunction* curve = forward ? m_curve : m_inverse;
    auto apply = [curve](double v) { return curve ? curve->Evaluate(v) : v; };
    if (m_normalized) {
        double y = from.GetInfo().GetPositionMapper()->ValueToPosition(x);
        if (forward) {
            y = apply(y);
            if (m_reverse)
                y = 1.0 - y;
        } else {
            if (m_reverse)
                y = 1.0 - y;
            y = apply(y);
        }
        return to.GetInfo().GetPositionMapper()->PositionToValue(y);
    }
    if (forward) {
        double y = apply(x);
        if (m_reverse)
            y = (to.GetInfo().GetMin() + to.GetInfo().GetMax()) - y;
        return y;
    }
    double y = x;
    if (m_reverse)
        y = (from.GetInfo().GetMin() + from.GetInfo().GetMax()) - y;
    return apply(y);
}

void CCaptureParamConnection::Propagate(ICaptureParamObject* from, ICaptureParamObject* to, double last)
{
    if (m_paused)
        return;
    struct CDepth
    {
        int32_t& depth;
        ~CDepth() { --depth; }
    };
    ++m_depth;
    CDepth depth {m_depth};
    if (!(m_constraint && !m_diffMode) && m_depth >= 2)
        return;
    if (!m_first || !m_second || !from || !to)
        return;
    const double x = from->GetValue();
    if (!m_diffMode) {
        const double mapped = Map(*from, *to, x);
        to->SetValue(mapped);
        if (to->GetValue() != mapped && m_constraint && m_depth < 2)
            Propagate(to, from, 0.0);
    } else {
        const double m0 = Map(*from, *to, last);
        const double m1 = Map(*from, *to, x);
        if (m_normalized) {
            const IParamPositionMapper& mapper = *to->GetInfo().GetPositionMapper();
            double position =
                mapper.ValueToPosition(to->GetValue()) + mapper.ValueToPosition(m1) - mapper.ValueToPosition(m0);
            position = position < 1.0 ? position : 1.0;
            position = position > 0.0 ? position : 0.0;
            to->SetValue(mapper.PositionToValue(position));
        } else {
            const double max = to->GetInfo().GetMax();
            const double min = to->GetInfo().GetMin();
            double value = to->GetValue() + m1 - m0;
            value = value < max ? value : max;
            value = value > min ? value : min;
            to->SetValue(value);
        }
    }
    ReadLastValues();
}

} // namespace Velk::DataModel::Objects
