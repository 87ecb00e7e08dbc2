#pragma once

#include "core/events/ICommand.h"
#include "core/events/TCommand.h"
#include "core/ownership/TOwnership.h"
#include "core/system/IRefreshTime.h"

namespace Velk::System {

class ITimerProvider;

// Turns many requests into few runs: Execute only marks the wrapped command
// as pending, and the adapter's own timer runs it at most once per tick.
// No lock: Execute and the ticks belong to the timer provider's thread.
class CTimerCommandAdapter : public virtual Velk::Core::ICommand, public virtual Velk::Core::IRefreshTime
{
public:
    // The provider is required and must outlive the adapter; the command is
    // deleted with the adapter when owned.
    CTimerCommandAdapter(ITimerProvider& timers, Velk::Core::ICommand* command, bool owned);
    ~CTimerCommandAdapter() override;
    CTimerCommandAdapter(const CTimerCommandAdapter&) = delete;
    CTimerCommandAdapter& operator=(const CTimerCommandAdapter&) = delete;

    // ICommand
    void Execute() override;
    // IRefreshTime: a new period restarts the timer; a pending request stays.
    void SetRefreshTime(int period) override;
    int GetRefreshTime() const override { return m_period; }

    virtual void OnTimer();
    bool IsPending() const { return m_pending; }

private:
    using TimerCommand = Velk::Core::TCommand<CTimerCommandAdapter>;

    void StopTimer();

    bool m_pending = false;
    ITimerProvider* m_timers;
    Velk::Core::TOwnership<Velk::Core::ICommand> m_command;
    TimerCommand* m_timerCommand = nullptr;
    int m_period = 50;
};

} // namespace Velk::System
