#include "datamodel/derived/CCaptureCurveValueParam.h"

#include "datamodel/capture/CaptureValueText.h"
#include "datamodel/objects/ICurveInfo.h"
#include "math/functions/IFunction.h"

namespace Velk::DataModel::Objects {

namespace {

// Moves the value and capture listeners from one input to another.
template <class TInput, class TCommand>
void ReplaceInput(TInput*& slot, TInput* input, TCommand& value, TCommand& begin, TCommand& end)
{
    if (slot) {
        slot->GetValueChangedEventProvider().RemoveListener(&value);
        slot->GetBeginCaptureEventProvider().RemoveListener(&begin);
        slot->GetEndCaptureEventProvider().RemoveListener(&end);
    }
    slot = input;
    if (slot) {
        slot->GetValueChangedEventProvider().AddListener(&value);
        slot->GetBeginCaptureEventProvider().AddListener(&begin);
        slot->GetEndCaptureEventProvider().AddListener(&end);
    }
}

} // namespace

void CDerivedValueParamBase::CaptureBegin(bool& flag)
{
    const bool was = IsCaptured();
    flag = true;
    if (!was)
        m_beginCaptureEvents.Notify();
}

void CDerivedValueParamBase::CaptureEnd(bool& flag)
{
    const bool was = IsCaptured();
    flag = false;
    if (was && !IsCaptured())
        m_endCaptureEvents.Notify();
}

// ---------------------------------------------------------------------------
// Curve

CCaptureCurveValueParam::CCaptureCurveValueParam(IConstCaptureCurveObject* curve, IConstCaptureParamObject* x)
    : m_valueCommand(this, &CCaptureCurveValueParam::NotifyValue)
    , m_curveInfoCommand(this, &CCaptureCurveValueParam::CopyCurveInfo)
    , m_xBegin(this, &CCaptureCurveValueParam::OnXBegin)
    , m_xEnd(this, &CCaptureCurveValueParam::OnXEnd)
    , m_curveBegin(this, &CCaptureCurveValueParam::OnCurveBegin)
    , m_curveEnd(this, &CCaptureCurveValueParam::OnCurveEnd)
{
    SetCurve(curve);
    SetInput(x);
}

CCaptureCurveValueParam::~CCaptureCurveValueParam()
{
    Disconnect();
}

void CCaptureCurveValueParam::SetCurve(IConstCaptureCurveObject* curve)
{
    if (m_curve)
        m_curve->GetInfo().GetEventProvider()->RemoveListener(&m_curveInfoCommand);
    ReplaceInput(m_curve, curve, m_valueCommand, m_curveBegin, m_curveEnd);
    if (m_curve) {
        CopyCurveInfo();
        m_curve->GetInfo().GetEventProvider()->AddListener(&m_curveInfoCommand);
    }
}

void CCaptureCurveValueParam::SetInput(IConstCaptureParamObject* x)
{
    ReplaceInput(m_x, x, m_valueCommand, m_xBegin, m_xEnd);
}

void CCaptureCurveValueParam::CopyCurveInfo()
{
    if (m_curve && m_curve->GetInfo().GetYInfo())
        m_info.CopyFrom(m_curve->GetInfo().GetYInfo());
}

double CCaptureCurveValueParam::GetValue() const
{
    if (!m_curve || !m_x)
        return m_info.GetDefault();
    return m_curve->GetValue().Evaluate(m_x->GetValue());
}

char* CCaptureCurveValueParam::GetValueAsText() const
{
    return ParamValueAsText(m_info, GetValue());
}

void CCaptureCurveValueParam::Disconnect()
{
    SetCurve(nullptr);
    SetInput(nullptr);
}


// ---------------------------------------------------------------------------
// Surface

CCaptureSurfaceValueParam::CCaptureSurfaceValueParam(IConstCaptureSurfaceObject* surface, IConstCaptureParamObject* x,
                                                     IConstCaptureParamObject* y)
    : m_valueCommand(this, &CCaptureSurfaceValueParam::NotifyValue)
    , m_surfaceInfoCommand(this, &CCaptureSurfaceValueParam::CopySurfaceInfo)
    , m_xBegin(this, &CCaptureSurfaceValueParam::OnXBegin)
    , m_xEnd(this, &CCaptureSurfaceValueParam::OnXEnd)
    , m_yBegin(this, &CCaptureSurfaceValueParam::OnYBegin)
    , m_yEnd(this, &CCaptureSurfaceValueParam::OnYEnd)
    , m_surfaceBegin(this, &CCaptureSurfaceValueParam::OnSurfaceBegin)
    , m_surfaceEnd(this, &CCaptureSurfaceValueParam::OnSurfaceEnd)
{
    SetSurface(surface);
    SetXInput(x);
    SetYInput(y);
}

CCaptureSurfaceValueParam::~CCaptureSurfaceValueParam()
{
    Disconnect();
}

void CCaptureSurfaceValueParam::SetSurface(IConstCaptureSurfaceObject* surface)
{
    if (m_surface)
        m_surface->GetInfo().GetEventProvider()->RemoveListener(&m_surfaceInfoCommand);
    ReplaceInput(m_surface, surface, m_valueCommand, m_surfaceBegin, m_surfaceEnd);
    if (m_surface) {
        CopySurfaceInfo();
        m_surface->GetInfo().GetEventProvider()->AddListener(&m_surfaceInfoCommand);
    }
}

void CCaptureSurfaceValueParam::SetXInput(IConstCaptureParamObject* x)
{
    ReplaceInput(m_x, x, m_valueCommand, m_xBegin, m_xEnd);
}

void CCaptureSurfaceValueParam::SetYInput(IConstCaptureParamObject* y)
{
    ReplaceInput(m_y, y, m_valueCommand, m_yBegin, m_yEnd);
}

void CCaptureSurfaceValueParam::CopySurfaceInfo()
{
    if (m_surface && m_surface->GetInfo().GetZInfo())
        m_info.CopyFrom(m_surface->GetInfo().GetZInfo());
}

double CCaptureSurfaceValueParam::GetValue() const
{
    if (!m_surface || !m_x || !m_y)
        return m_info.GetDefault();
    return m_surface->GetValue().Evaluate(m_x->GetValue(), m_y->GetValue());
}

char* CCaptureSurfaceValueParam::GetValueAsText() const
{
    return ParamValueAsText(m_info, GetValue());
}

void CCaptureSurfaceValueParam::Disconnect()
{
    SetSurface(nullptr);
    SetXInput(nullptr);
    SetYInput(nullptr);
}

} // namespace Velk::DataModel::Objects
