#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "datamodel/links/CaptureLinkTypes.h"
#include "datamodel/links/TICaptureObjectWrapper.h"
#include "datamodel/objects/CParamInfo.h"

namespace Velk::DataModel::Objects {

// What the derived read-only parameters share: their events and description,
// and a capture state that holds while any of their inputs is captured.
class CDerivedValueParamBase : public virtual TIConstCaptureObjectWrapper<double, IConstParamInfo>
{
public:
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_valueEvents; }
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_beginCaptureEvents; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_endCaptureEvents; }
    const IConstParamInfo& GetInfo() const override { return m_info; }
    const IConstParamInfo& GetConstInfo() const override { return m_info; }

protected:
    CDerivedValueParamBase() = default;

    void NotifyValue() { m_valueEvents.Notify(); }
    // An input's capture flag changes; the begin/end events follow the whole.
    void CaptureBegin(bool& flag);
    void CaptureEnd(bool& flag);

    mutable Velk::Core::CEventProvider m_valueEvents;
    mutable Velk::Core::CEventProvider m_beginCaptureEvents;
    mutable Velk::Core::CEventProvider m_endCaptureEvents;
    CParamInfo m_info;
};

// A read-only parameter y = f(x): a curve evaluated at an input parameter.
// Nothing is cached; the description is the curve's y axis.
class CCaptureCurveValueParam : public CDerivedValueParamBase
{
public:
    CCaptureCurveValueParam(IConstCaptureCurveObject* curve = nullptr, IConstCaptureParamObject* x = nullptr);
    CCaptureCurveValueParam(const CCaptureCurveValueParam&) = delete;
    CCaptureCurveValueParam& operator=(const CCaptureCurveValueParam&) = delete;
    ~CCaptureCurveValueParam() override;

    void SetCurve(IConstCaptureCurveObject* curve);
    void SetInput(IConstCaptureParamObject* x);

    double GetValue() const override;
    bool IsCaptured() const override { return m_xCaptured || m_curveCaptured; }
    char* GetValueAsText() const override;
    void Disconnect() override;

private:
    void CopyCurveInfo();
    void OnXBegin() { CaptureBegin(m_xCaptured); }
    void OnXEnd() { CaptureEnd(m_xCaptured); }
    void OnCurveBegin() { CaptureBegin(m_curveCaptured); }
    void OnCurveEnd() { CaptureEnd(m_curveCaptured); }

    using Command = Velk::Core::TCommand<CCaptureCurveValueParam>;

    IConstCaptureCurveObject* m_curve = nullptr;
    IConstCaptureParamObject* m_x = nullptr;
    bool m_xCaptured = false;
    bool m_curveCaptured = false;
    Command m_valueCommand;
    Command m_curveInfoCommand;
    Command m_xBegin, m_xEnd, m_curveBegin, m_curveEnd;
};

// A read-only parameter z = f(x, y): a surface evaluated at two inputs; the
// description is the surface's z axis.
class CCaptureSurfaceValueParam : public CDerivedValueParamBase
{
public:
    CCaptureSurfaceValueParam(IConstCaptureSurfaceObject* surface = nullptr, IConstCaptureParamObject* x = nullptr,
                              IConstCaptureParamObject* y = nullptr);
    CCaptureSurfaceValueParam(const CCaptureSurfaceValueParam&) = delete;
    CCaptureSurfaceValueParam& operator=(const CCaptureSurfaceValueParam&) = delete;
    ~CCaptureSurfaceValueParam() override;

    void SetSurface(IConstCaptureSurfaceObject* surface);
    void SetXInput(IConstCaptureParamObject* x);
    void SetYInput(IConstCaptureParamObject* y);

    double GetValue() const override;
    bool IsCaptured() const override { return m_xCaptured || m_yCaptured || m_surfaceCaptured; }
    char* GetValueAsText() const override;
    void Disconnect() override;

private:
    void CopySurfaceInfo();
    void OnXBegin() { CaptureBegin(m_xCaptured); }
    void OnXEnd() { CaptureEnd(m_xCaptured); }
    void OnYBegin() { CaptureBegin(m_yCaptured); }
    void OnYEnd() { CaptureEnd(m_yCaptured); }
    void OnSurfaceBegin() { CaptureBegin(m_surfaceCaptured); }
    void OnSurfaceEnd() { CaptureEnd(m_surfaceCaptured); }

    using Command = Velk::Core::TCommand<CCaptureSurfaceValueParam>;

    IConstCaptureSurfaceObject* m_surface = nullptr;
    IConstCaptureParamObject* m_x = nullptr;
    IConstCaptureParamObject* m_y = nullptr;
    bool m_xCaptured = false;
    bool m_yCaptured = false;
    bool m_surfaceCaptured = false;
    Command m_valueCommand;
    Command m_surfaceInfoCommand;
    Command m_xBegin, m_xEnd, m_yBegin, m_yEnd, m_surfaceBegin, m_surfaceEnd;
};

} // namespace Velk::DataModel::Objects
