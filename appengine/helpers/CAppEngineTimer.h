#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/ICommand.h"
#include "core/system/IEnable.h"
#include "core/system/IRefreshTime.h"

namespace Velk::System {
class ITimerProvider;
}

namespace Velk::AppEngine {

// A skin timer: while enabled, the model's timer provider runs it every
// refresh period and it fires its elapsed event. A period of 0 (or less)
// means stopped: the timer is then not handed to the provider at all.
class CAppEngineTimer : public virtual Velk::Core::IRefreshTime,
                        public virtual Velk::Core::IEnable,
                        public virtual Velk::Core::ICommand
{
public:
    explicit CAppEngineTimer(Velk::System::ITimerProvider* timerProvider);
    // A running timer is stopped first (its enable event fires).
    ~CAppEngineTimer() override;
    CAppEngineTimer(const CAppEngineTimer&) = delete;
    CAppEngineTimer& operator=(const CAppEngineTimer&) = delete;

    virtual Velk::Core::IEventProvider& GetElapsedEventProvider() { return m_elapsed; }

    // IRefreshTime: a change restarts the period of a running timer.
    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override { return m_refreshTime; }

    // IConstEnable / IEnable
    bool IsEnabled() const override { return m_enabled; }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return &m_enableChanged; }
    void Enable(bool enabled) override;
    void SetEnabled(bool enabled) { Enable(enabled); }

    // ICommand: run by the timer provider.
    void Execute() override { m_elapsed.Notify(); }

    // Whether the provider runs it now.
    bool IsScheduled() const { return m_scheduled; }

private:
    void Schedule();
    void Unschedule();

    Velk::Core::CEventProvider m_enableChanged;
    Velk::Core::CEventProvider m_elapsed;
    Velk::System::ITimerProvider* m_timerProvider;
    int m_refreshTime = 0;
    bool m_enabled = false;
    bool m_scheduled = false;
};

} // namespace Velk::AppEngine
