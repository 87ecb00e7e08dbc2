#include "widgets/controls/CParamControl.h"

#include "datamodel/objects/IParamInfo.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace Velk::DataModel::Controls {

using Velk::DataModel::Objects::ICaptureParamObject;
using Velk::DataModel::Objects::IConstCaptureParamObject;

CBaseParamViewer::CBaseParamViewer(IConstCaptureParamObject* param)
    : m_updateCommand(this, &CBaseParamViewer::UpdatePosition)
    , m_beginRelay(&m_paramCaptureState, &Velk::Core::CCapture::BeginCapture)
    , m_endRelay(&m_paramCaptureState, &Velk::Core::CCapture::EndCapture)
    , m_configCommand(this, &CBaseParamViewer::UpdatePosition)
{
    GetChangedEvent().AddListener(&m_configCommand);
    SetParam(param);
}

CBaseParamViewer::~CBaseParamViewer()
{
    SetParam(nullptr);
    GetChangedEvent().RemoveListener(&m_configCommand);
}

void CBaseParamViewer::SetParam(IConstCaptureParamObject* param)
{
    if (m_param) {
        m_param->GetValueChangedEventProvider().RemoveListener(&m_updateCommand);
        m_param->GetBeginCaptureEventProvider().RemoveListener(&m_beginRelay);
        m_param->GetEndCaptureEventProvider().RemoveListener(&m_endRelay);
    }
    m_param = param;
    if (!m_param) {
        SetParamInfo(nullptr);
        return;
    }
    m_param->GetValueChangedEventProvider().AddListener(&m_updateCommand);
    m_param->GetBeginCaptureEventProvider().AddListener(&m_beginRelay);
    m_param->GetEndCaptureEventProvider().AddListener(&m_endRelay);
    SetParamInfo(&m_param->GetInfo());
    UpdatePosition();
}

void CBaseParamViewer::UpdatePosition()
{
    if (!m_param)
        return;
    const double p = ValueToPosition(m_param->GetValue(), true);
    // A value without a position (NaN) leaves the display where it is.
    if (std::isnan(p) || p == m_position)
        return;
    m_position = p;
    m_positionChanged.Notify();
}

bool CBaseParamViewer::IsValueOutOfRange() const
{
    if (!m_param)
        return false;
    const double value = m_param->GetValue();
    const Velk::DataModel::Objects::IConstParamInfo& info = m_param->GetInfo();
    return value < info.GetMin() || value > info.GetMax();
}

bool CBaseParamViewer::IsPositionInRange() const
{
    if (!m_param)
        return false;
    const double p = ValueToPosition(m_param->GetValue(), false);
    return p >= 0.0 && p <= 1.0;
}

CParamControl::CParamControl(ICaptureParamObject* param)
    : CBaseParamViewer(param)
    , m_writableParam(param)
{
}

CParamControl::~CParamControl() = default;

void CParamControl::SetPosition(double position)
{
    if (!m_enable.IsEnabled() || !m_writableParam || !std::isfinite(position))
        return;
    const double value = PositionToValue(position < 0.0 ? 0.0 : (position > 1.0 ? 1.0 : position));
    // A mapping that gives no number (a NaN range) writes nothing.
    if (std::isfinite(value))
        m_writableParam->SetValue(value);
}

void CParamControl::ResetToDefault()
{
    if (m_enable.IsEnabled() && m_writableParam)
        m_writableParam->SetValue(m_writableParam->GetInfo().GetDefault());
}

void CParamControl::SetFineMode(bool on)
{
    if (on == m_fineMode)
        return;
    m_fineMode = on;
    if (m_fineRatio == 0)
        return;
    const int n = GetPositionsCount();
    if (n == -1)
        return;
    if (on) {
        const int64_t fine = int64_t(n - 1) * m_fineRatio + 1;
        const int wanted = fine > INT_MAX ? INT_MAX : int(fine);
        SetPositionsCount(wanted);
        if (GetPositionsCount() != wanted) {
            // A discrete parameter caps the count: no finer steps to offer.
            SetPositionsCount(n);
            m_fineMode = false;
        }
    } else {
        ApplyPositionsCount((n - 1) / m_fineRatio + 1);
    }
}

void CParamControl::SetFineRatio(int ratio)
{
    ratio = ratio > 1 ? ratio : 1;
    if (ratio == m_fineRatio)
        return;
    if (m_fineMode) {
        SetFineMode(false);
        m_fineRatio = ratio;
        SetFineMode(true);
    } else {
        m_fineRatio = ratio;
    }
}

void CParamControl::Connect(ICaptureParamObject* param)
{
    const bool changed = param != m_writableParam;
    m_writableParam = param;
    SetParam(param);
    if (changed)
        m_connection.Notify();
}

void CParamControl::Disconnect()
{
    const bool changed = m_writableParam != nullptr;
    m_writableParam = nullptr;
    SetParam(nullptr);
    if (changed)
        m_connection.Notify();
}

} // namespace Velk::DataModel::Controls
