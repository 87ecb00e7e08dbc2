#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/system/CPreciseCPUWatch.h"
#include "core/system/IRefreshTime.h"
#include "core/system/ITimerProvider.h"
#include "datamodel/links/CaptureLinkTypes.h"
#include "datamodel/links/TICaptureObjectWrapper.h"
#include "datamodel/objects/CCurveInfo.h"
#include "math/functions/CSweptCurvesFunction.h"
#include "math/functions/CSweptValues.h"

namespace Velk::DataModel::Objects {

// Records a parameter over a sliding time window (10 s, sampled every 50 ms
// by default) as a curve of time. Samples on the timer provider's thread,
// which must own the input.
class CCurveFromParamOverTime : public virtual TIConstCaptureObjectWrapper<const Velk::Math::IFunction&, IConstCurveInfo>,
                                public virtual Velk::Core::IRefreshTime
{
public:
    CCurveFromParamOverTime(IConstCaptureParamObject* input, Velk::System::ITimerProvider& timer,
                            Velk::System::IPerformanceClock* clock = nullptr);
    CCurveFromParamOverTime(const CCurveFromParamOverTime&) = delete;
    CCurveFromParamOverTime& operator=(const CCurveFromParamOverTime&) = delete;
    ~CCurveFromParamOverTime() override;

    const Velk::Math::IFunction& GetValue() const override { return m_curve; }
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_valueEvents; }
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_beginCaptureEvents; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_endCaptureEvents; }
    bool IsCaptured() const override { return false; }
    const CCurveInfo& GetInfo() const override { return m_info; }
    const IConstCurveInfo& GetConstInfo() const override { return m_info; }
    char* GetValueAsText() const override;
    void Disconnect() override { DropInput(); }

    void SetInput(IConstCaptureParamObject* input);
    // The length of the recorded window.
    void SetWindow(int milliseconds);
    // IRefreshTime: the sampling period.
    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override { return static_cast<int>(m_period); }
    void SetPaused(bool paused) { m_running = !paused; }
    bool IsPaused() const { return !m_running; }

    CCurveInfo& GetWritableInfo() { return m_info; }
    const Velk::Math::CSweptValues& GetCurve() const { return m_curve; }
    // One sampling step; the timer runs it.
    void Sample();

private:
    void DropInput();
    void TakeInputInfo();

    IConstCaptureParamObject* m_input = nullptr;
    Velk::System::ITimerProvider* m_timer;
    Velk::Core::TCommand<CCurveFromParamOverTime>* m_samplingCommand = nullptr;
    mutable Velk::Core::CEventProvider m_valueEvents;
    mutable Velk::Core::CEventProvider m_beginCaptureEvents;
    mutable Velk::Core::CEventProvider m_endCaptureEvents;
    Velk::Math::CSweptValues m_curve;
    CCurveInfo m_info;
    double m_period = 50.0;
    bool m_running = true;
    Velk::System::CPreciseCPUWatch m_watch;
    Velk::Core::TCommand<CCurveFromParamOverTime> m_inputInfoCommand;
};

// Records a curve over a sliding time window (10 s, sampled every 100 ms by
// default) as a surface over time and the curve's x.
class CCaptureSurfaceFromCurveOverTime
    : public virtual TIConstCaptureObjectWrapper<const Velk::Math::IBinaryFunction&, IConstSurfaceInfo>,
      public virtual Velk::Core::IRefreshTime
{
public:
    CCaptureSurfaceFromCurveOverTime(IConstCaptureCurveObject* input, Velk::System::ITimerProvider& timer,
                                     Velk::System::IPerformanceClock* clock = nullptr);
    CCaptureSurfaceFromCurveOverTime(const CCaptureSurfaceFromCurveOverTime&) = delete;
    CCaptureSurfaceFromCurveOverTime& operator=(const CCaptureSurfaceFromCurveOverTime&) = delete;
    ~CCaptureSurfaceFromCurveOverTime() override;

    const Velk::Math::IBinaryFunction& GetValue() const override { return m_surface; }
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_valueEvents; }
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_beginCaptureEvents; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_endCaptureEvents; }
    bool IsCaptured() const override { return false; }
    const CSurfaceInfo& GetInfo() const override { return m_info; }
    const IConstSurfaceInfo& GetConstInfo() const override { return m_info; }
    char* GetValueAsText() const override;
    void Disconnect() override { DropInput(); }

    void SetInput(IConstCaptureCurveObject* input);
    void SetWindow(int milliseconds);
    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override { return static_cast<int>(m_period); }
    void SetPaused(bool paused) { m_running = !paused; }
    bool IsPaused() const { return !m_running; }

    CSurfaceInfo& GetWritableInfo() { return m_info; }
    const Velk::Math::CSweptCurvesFunction& GetSurface() const { return m_surface; }
    void Sample();

private:
    void DropInput();
    void TakeInputInfo();

    IConstCaptureCurveObject* m_input = nullptr;
    Velk::System::ITimerProvider* m_timer;
    Velk::Core::TCommand<CCaptureSurfaceFromCurveOverTime>* m_samplingCommand = nullptr;
    mutable Velk::Core::CEventProvider m_valueEvents;
    mutable Velk::Core::CEventProvider m_beginCaptureEvents;
    mutable Velk::Core::CEventProvider m_endCaptureEvents;
    Velk::Math::CSweptCurvesFunction m_surface;
    // The surface's window in seconds (the function does not report it).
    double m_duration = 0.0;
    CSurfaceInfo m_info;
    double m_period = 100.0;
    bool m_running = true;
    Velk::System::CPreciseCPUWatch m_watch;
    Velk::Core::TCommand<CCaptureSurfaceFromCurveOverTime> m_inputInfoCommand;
};

} // namespace Velk::DataModel::Objects
