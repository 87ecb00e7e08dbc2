#include "appengine/helpers/CAppEngineTimer.h"

#include "core/system/ITimerProvider.h"

namespace Velk::AppEngine {

CAppEngineTimer::CAppEngineTimer(Velk::System::ITimerProvider* timerProvider)
    : m_timerProvider(timerProvider)
{
}

CAppEngineTimer::~CAppEngineTimer()
{
    if (m_enabled)
        Enable(false);
}

void CAppEngineTimer::Schedule()
{
    // A period of 0 would make the provider spin: it means stopped.
    if (m_timerProvider && m_refreshTime > 0) {
        m_timerProvider->AddTimer(m_refreshTime, this);
        m_scheduled = true;
    }
}

void CAppEngineTimer::Unschedule()
{
    if (m_timerProvider && m_scheduled)
        m_timerProvider->RemoveTimer(this, false);
    m_scheduled = false;
}

void CAppEngineTimer::SetRefreshTime(int milliseconds)
{
    if (milliseconds < 0)
        milliseconds = 0;
    if (milliseconds == m_refreshTime)
        return;
    m_refreshTime = milliseconds;
    if (m_enabled) {
        Unschedule();
        Schedule();
    }
}

void CAppEngineTimer::Enable(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        Schedule();
    else
        Unschedule();
    m_enableChanged.Notify();
}

} // namespace Velk::AppEngine
