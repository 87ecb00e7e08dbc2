#pragma once

#include "core/events/TCommand.h"
#include "core/system/CPreciseCPUWatch.h"
#include "core/system/IRefreshTime.h"
#include "core/system/ITimerProvider.h"
#include "datamodel/links/TBaseCaptureObjectLink.h"

#include <cstdint>

namespace Velk::DataModel {

// A link whose target glides to the source's value along a straight line in
// time, stepped by a periodic timer (default 50 ms) over a duration (default
// 250 ms). The timer provider's thread must own source and target. A capture
// ended on the source while gliding ends on the target when the glide ends.
template <class TConstSource, class TTarget>
class TCaptureObjectTimeLink : public TBaseCaptureObjectLink<TConstSource, TTarget>, public virtual Velk::Core::IRefreshTime
{
public:
    using Base = TBaseCaptureObjectLink<TConstSource, TTarget>;
    using Self = TCaptureObjectTimeLink<TConstSource, TTarget>;

    // The clock is the monotonic one unless given (tests drive their own).
    TCaptureObjectTimeLink(Velk::System::ITimerProvider& timer, TConstSource* source = nullptr,
                           TTarget* target = nullptr, Velk::System::IPerformanceClock* clock = nullptr)
        : Base(source, target)
        , m_watch(clock)
        , m_timer(&timer)
        , m_tickCommand(this, &Self::Tick)
    {
        SetRefreshTime(50);
    }

    ~TCaptureObjectTimeLink() override { m_timer->RemoveTimer(&m_tickCommand, false); }

    // IRefreshTime: the timer period.
    void SetRefreshTime(int milliseconds) override
    {
        if (milliseconds == m_period)
            return;
        m_period = milliseconds;
        m_timer->RemoveTimer(&m_tickCommand, false);
        m_timer->AddTimer(m_period, &m_tickCommand);
    }
    int GetRefreshTime() const override { return m_period; }

    // Zero or less makes transfers immediate (and completes a running glide).
    virtual void SetDuration(int milliseconds)
    {
        const double duration = static_cast<double>(milliseconds);
        if (duration == m_duration)
            return;
        const double old = m_duration;
        m_duration = duration;
        if (duration <= 0.0 && old > 0.0 && !this->IsPaused())
            Tick();
    }
    double GetDuration() const { return m_duration; }

    bool IsTransitioning() const { return m_transitioning; }
    bool IsTicking() const { return m_ticking; }
    bool IsEndCapturePending() const { return m_endCapturePending; }

    // One timer period's work; the timer runs it.
    void Tick()
    {
        if (!m_transitioning)
            return;
        const int64_t frequency = m_watch.GetFrequency();
        const double elapsed =
            frequency > 0 ? static_cast<double>(m_watch.GetElapsedTicks() * 1000) / static_cast<double>(frequency) : 0.0;
        double fraction = m_duration > 0.0 ? elapsed / m_duration : 1.0;
        fraction = fraction < 1.0 ? fraction : 1.0; // NaN gives 1.0
        fraction = fraction > 0.0 ? fraction : 0.0;
        if (fraction == 1.0)
            m_transitioning = false;
        m_ticking = true;
        bool more;
        try {
            more = Step(fraction);
        } catch (...) {
            m_ticking = false;
            throw;
        }
        m_ticking = false;
        if (more)
            return;
        if (fraction == 1.0 && m_transitioning)
            return;
        m_transitioning = false;
        if (m_endCapturePending)
            DeliverPendingEnd();
    }

protected:
    // Starts a glide from the target's value to the source's; false when
    // there is nothing to move.
    virtual bool StartTransition() = 0;
    // Moves the target to the fraction of the glide; true while it has not
    // reached the end.
    virtual bool Step(double fraction) = 0;

    void Update() override
    {
        m_watch.Start();
        m_transitioning = StartTransition();
        if (!m_transitioning && m_endCapturePending)
            DeliverPendingEnd();
        if (m_duration <= 0.0)
            Tick();
    }

    void OnSourceCaptureBegin() override
    {
        if (this->m_targetCaptured)
            return;
        if (!this->IsPaused() && this->IsEnabled() && this->m_target) {
            this->m_targetCaptured = true;
            if (this->IsForwardCapture())
                this->m_target->BeginCapture();
        }
        m_endCapturePending = false;
    }

    void OnSourceCaptureEnd() override
    {
        if (!this->m_targetCaptured)
            return;
        if (m_transitioning) {
            m_endCapturePending = true;
            return;
        }
        if (!this->IsPaused() && this->IsEnabled() && this->m_target) {
            this->m_targetCaptured = false;
            if (this->IsForwardCapture())
                this->m_target->EndCapture();
        }
    }

    void EndTargetCapture() override
    {
        m_endCapturePending = false;
        Base::EndTargetCapture();
    }

private:
    // The end of capture held back during a glide.
    void DeliverPendingEnd()
    {
        this->m_targetCaptured = false;
        m_endCapturePending = false;
        if (this->m_target)
            this->m_target->EndCapture();
    }

    Velk::System::CPreciseCPUWatch m_watch;
    bool m_transitioning = false;
    bool m_ticking = false;
    bool m_endCapturePending = false;
    Velk::System::ITimerProvider* m_timer;
    double m_duration = 250.0;
    int m_period = 0;
    Velk::Core::TCommand<Self> m_tickCommand;
};

} // namespace Velk::DataModel
