#include "core/system/CThreadedTimer.h"

namespace Velk::System {

CThreadedTimer::CThreadedTimer(IThreadInvoker* target, bool start, IPerformanceClock* clock)
    : m_target(target)
    , m_loop(clock)
    , m_syncTimer(&m_loop, target)
    , m_enabled(start)
{
    if (start)
        m_loop.Start(-1.0f);
}

CThreadedTimer::~CThreadedTimer()
{
    m_loop.Stop();
}

void CThreadedTimer::AddTimer(int periodMs, Velk::Core::ICommand* command)
{
    m_syncTimer.AddTimer(periodMs, command);
}

void CThreadedTimer::RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand)
{
    m_syncTimer.RemoveTimer(command, deleteCommand);
}

void CThreadedTimer::Enable(bool enabled)
{
    if (enabled == m_enabled.load())
        return;
    m_enabled = enabled;
    if (!enabled)
        m_loop.Stop();
    else if (!m_loop.IsRunning())
        m_loop.Start(-1.0f);
    m_enabledEvents.Notify();
}

bool CThreadedTimer::IsEnabled() const
{
    return m_enabled.load();
}

Velk::Core::IEventProvider* CThreadedTimer::GetEnabledEventProvider()
{
    return &m_enabledEvents;
}

} // namespace Velk::System
