#include "appengine/helpers/CTimerCommandAdapter.h"

#include "core/system/ITimerProvider.h"

namespace Velk::System {

CTimerCommandAdapter::CTimerCommandAdapter(ITimerProvider& timers, Velk::Core::ICommand* command, bool owned)
    : m_timers(&timers)
    , m_command(command, owned)
    , m_timerCommand(new TimerCommand(this, &CTimerCommandAdapter::OnTimer))
{
    m_timers->AddTimer(m_period, m_timerCommand);
}

CTimerCommandAdapter::~CTimerCommandAdapter()
{
    StopTimer();
}

void CTimerCommandAdapter::StopTimer()
{
    if (m_timerCommand)
        m_timers->RemoveTimer(m_timerCommand, true);
    m_timerCommand = nullptr;
}

void CTimerCommandAdapter::Execute()
{
    m_pending = true;
}

void CTimerCommandAdapter::OnTimer()
{
    if (!m_pending)
        return;
    // Cleared first: a request made while the command runs is for the next tick.
    m_pending = false;
    if (m_command)
        m_command->Execute();
}

void CTimerCommandAdapter::SetRefreshTime(int period)
{
    StopTimer();
    auto* command = new TimerCommand(this, &CTimerCommandAdapter::OnTimer);
    m_timers->AddTimer(period, command);
    m_timerCommand = command;
    m_period = period;
}

} // namespace Velk::System
