#include "datamodel/derived/CCurveFromParamOverTime.h"

#include "datamodel/capture/CaptureValueText.h"
#include "math/functions/CConstantFunction.h"
#include "datamodel/objects/CParamInfo.h"
#include "math/functions/FunctionsLibrary.h"

namespace Velk::DataModel::Objects {

namespace {

// Seconds since the recorder was built, in single precision.
double ElapsedSeconds(const Velk::System::CPreciseCPUWatch& watch)
{
    const int64_t frequency = watch.GetFrequency();
    if (frequency <= 0)
        return 0.0;
    const double milliseconds = static_cast<double>(watch.GetElapsedTicks() * 1000) / static_cast<double>(frequency);
    return static_cast<double>(static_cast<float>(milliseconds * 0.001));
}

double WindowSeconds(int milliseconds)
{
    return static_cast<double>(static_cast<float>(milliseconds) * 0.001f);
}

unsigned PointsFor(double count)
{
    const int32_t points = Velk::Math::TruncateToInt32(count);
    return points > 0 ? static_cast<unsigned>(points) : 0u;
}

// The time axis of a recorded window: from -window to now, in seconds.
CParamInfo TimeAxis(int milliseconds)
{
    return CParamInfo(kParamTypeContinuous, milliseconds * -0.001, 0.0, 0.0, "time", "s");
}

// Replaces a recorder's sampling command (the old one, if any, is deleted)
// and registers the new one to tick every `milliseconds`.
template <class TRecorder>
void RestartSampling(Velk::System::ITimerProvider& timer, Velk::Core::TCommand<TRecorder>*& command,
                     TRecorder* recorder, void (TRecorder::*sample)(), int milliseconds)
{
    if (command)
        timer.RemoveTimer(command, true);
    command = new Velk::Core::TCommand<TRecorder>(recorder, sample);
    timer.AddTimer(milliseconds, command);
}

double MaxPeriod(int milliseconds)
{
    return static_cast<double>(milliseconds > 1 ? milliseconds : 1);
}

} // namespace

// ---------------------------------------------------------------------------
// Curve recorder

CCurveFromParamOverTime::CCurveFromParamOverTime(IConstCaptureParamObject* input, Velk::System::ITimerProvider& timer,
                                                 Velk::System::IPerformanceClock* clock)
    : m_timer(&timer)
    , m_watch(clock)
    , m_inputInfoCommand(this, &CCurveFromParamOverTime::TakeInputInfo)
{
    if (input)
        SetInput(input);
    RestartSampling(*m_timer, m_samplingCommand, this, &CCurveFromParamOverTime::Sample,
                    static_cast<int>(m_period));
    m_curve.SetCapacity(PointsFor(m_curve.GetDuration() * 1000.0 / m_period));
    SetWindow(10000);
    m_watch.Start();
}

CCurveFromParamOverTime::~CCurveFromParamOverTime()
{
    m_timer->RemoveTimer(m_samplingCommand, true);
    m_samplingCommand = nullptr;
    DropInput();
}

char* CCurveFromParamOverTime::GetValueAsText() const
{
    return ObjectNameAsText(m_info);
}

void CCurveFromParamOverTime::SetWindow(int milliseconds)
{
    const double seconds = WindowSeconds(milliseconds);
    m_curve.SetDuration(seconds);
    m_curve.SetCapacity(PointsFor(seconds * 1000.0 / m_period));
    const CParamInfo axis = TimeAxis(milliseconds);
    m_info.SetXInfo(&axis);
}

void CCurveFromParamOverTime::SetRefreshTime(int milliseconds)
{
    m_period = MaxPeriod(milliseconds);
    RestartSampling(*m_timer, m_samplingCommand, this, &CCurveFromParamOverTime::Sample, milliseconds);
    const double milliSeconds = static_cast<double>(Velk::Math::TruncateToInt32(m_curve.GetDuration() * 1000.0));
    m_curve.SetCapacity(PointsFor(milliSeconds / m_period));
}

void CCurveFromParamOverTime::SetInput(IConstCaptureParamObject* input)
{
    DropInput();
    if (!input)
        return;
    m_input = input;
    TakeInputInfo();
    m_input->GetInfo().GetEventProvider()->AddListener(&m_inputInfoCommand);
}

void CCurveFromParamOverTime::DropInput()
{
    if (!m_input)
        return;
    m_input->GetInfo().GetEventProvider()->RemoveListener(&m_inputInfoCommand);
    m_input = nullptr;
    m_curve.SetDefaultValue(0.0);
}

void CCurveFromParamOverTime::TakeInputInfo()
{
    if (!m_input)
        return;
    m_info.SetYInfo(&m_input->GetInfo());
    m_curve.SetDefaultValue(m_input->GetInfo().GetDefault());
}

void CCurveFromParamOverTime::Sample()
{
    if (!m_running || !m_input)
        return;
    m_curve.AddPoint(ElapsedSeconds(m_watch), m_input->GetValue());
    m_valueEvents.Notify();
}

// ---------------------------------------------------------------------------
// Surface recorder

CCaptureSurfaceFromCurveOverTime::CCaptureSurfaceFromCurveOverTime(IConstCaptureCurveObject* input,
                                                                   Velk::System::ITimerProvider& timer,
                                                                   Velk::System::IPerformanceClock* clock)
    : m_timer(&timer)
    , m_watch(clock)
    , m_inputInfoCommand(this, &CCaptureSurfaceFromCurveOverTime::TakeInputInfo)
{
    if (input)
        SetInput(input);
    RestartSampling(*m_timer, m_samplingCommand, this, &CCaptureSurfaceFromCurveOverTime::Sample,
                    static_cast<int>(m_period));
    m_surface.SetCapacity(PointsFor(m_duration * 1000.0 / m_period));
    SetWindow(10000);
    m_watch.Start();
}

CCaptureSurfaceFromCurveOverTime::~CCaptureSurfaceFromCurveOverTime()
{
    m_timer->RemoveTimer(m_samplingCommand, true);
    m_samplingCommand = nullptr;
    DropInput();
}

char* CCaptureSurfaceFromCurveOverTime::GetValueAsText() const
{
    return ObjectNameAsText(m_info);
}

void CCaptureSurfaceFromCurveOverTime::SetWindow(int milliseconds)
{
    const double seconds = WindowSeconds(milliseconds);
    m_duration = seconds;
    m_surface.SetDuration(seconds);
    m_surface.SetCapacity(PointsFor(seconds * 1000.0 / m_period));
    const CParamInfo axis = TimeAxis(milliseconds);
    m_info.SetXInfo(&axis);
    m_valueEvents.Notify();
}

void CCaptureSurfaceFromCurveOverTime::SetRefreshTime(int milliseconds)
{
    m_period = MaxPeriod(milliseconds);
    RestartSampling(*m_timer, m_samplingCommand, this, &CCaptureSurfaceFromCurveOverTime::Sample, milliseconds);
    const double milliSeconds = static_cast<double>(Velk::Math::TruncateToInt32(m_duration * 1000.0));
    m_surface.SetCapacity(PointsFor(milliSeconds / m_period));
}

void CCaptureSurfaceFromCurveOverTime::SetInput(IConstCaptureCurveObject* input)
{
    DropInput();
    if (!input)
        return;
    m_input = input;
    TakeInputInfo();
    m_input->GetInfo().GetEventProvider()->AddListener(&m_inputInfoCommand);
}

void CCaptureSurfaceFromCurveOverTime::DropInput()
{
    if (!m_input)
        return;
    m_input->GetInfo().GetEventProvider()->RemoveListener(&m_inputInfoCommand);
    m_input = nullptr;
    m_surface.SetDefaultCurve(Velk::Math::CConstantFunction(0.0));
    m_valueEvents.Notify();
}

void CCaptureSurfaceFromCurveOverTime::TakeInputInfo()
{
    if (!m_input)
        return;
    const IConstCurveInfo& info = m_input->GetInfo();
    const double defaultValue = info.GetYInfo() ? info.GetYInfo()->GetDefault() : 0.0;
    m_surface.SetDefaultCurve(Velk::Math::CConstantFunction(defaultValue));
    m_info.SetYInfo(info.GetXInfo());
    m_info.SetZInfo(info.GetYInfo());
}

void CCaptureSurfaceFromCurveOverTime::Sample()
{
    if (!m_running || !m_input)
        return;
    m_surface.AddCurve(ElapsedSeconds(m_watch), m_input->GetValue());
    m_valueEvents.Notify();
}

} // namespace Velk::DataModel::Objects
