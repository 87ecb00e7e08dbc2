#include "audio/plugin/gui/dialogs/CConstMIDICCMessageTimerProxy.h"

#include "core/events/TCommand.h"
#include "core/system/ITimerProvider.h"

namespace Velk::Audio::Plugin {

using Self = CConstMIDICCMessageTimerProxy;

CConstMIDICCMessageTimerProxy::CConstMIDICCMessageTimerProxy(const IConstMIDICCMessage* source,
                                                             Velk::System::ITimerProvider* timers)
    : m_source(source)
    , m_timers(timers)
{
    m_receivedListener = new Velk::Core::TCommand<Self>(this, &Self::OnReceived);
    m_source->GetReceivedEventProvider().AddListener(m_receivedListener);
    m_changedListener = new Velk::Core::TCommand<Self>(this, &Self::OnChanged);
    m_source->GetChangedEventProvider().AddListener(m_changedListener);
    m_timerCommand = new Velk::Core::TCommand<Self>(this, &Self::Tick);
    if (m_timers)
        m_timers->AddTimer(m_refreshTime, m_timerCommand);
}

CConstMIDICCMessageTimerProxy::~CConstMIDICCMessageTimerProxy()
{
    m_source->GetReceivedEventProvider().RemoveListener(m_receivedListener, true);
    m_source->GetChangedEventProvider().RemoveListener(m_changedListener, true);
    if (m_timers)
        m_timers->RemoveTimer(m_timerCommand, true);
    else
        delete m_timerCommand;
}

void CConstMIDICCMessageTimerProxy::SetRefreshTime(int milliseconds)
{
    m_refreshTime = milliseconds;
    if (!m_timers)
        return;
    m_timers->RemoveTimer(m_timerCommand, true);
    m_timerCommand = new Velk::Core::TCommand<Self>(this, &Self::Tick);
    m_timers->AddTimer(m_refreshTime, m_timerCommand);
}

void CConstMIDICCMessageTimerProxy::Tick()
{
    if (m_receivedPending.exchange(false))
        m_receivedEvents.Notify();
    if (m_changedPending.exchange(false))
        m_changedEvents.Notify();
}

} // namespace Velk::Audio::Plugin
