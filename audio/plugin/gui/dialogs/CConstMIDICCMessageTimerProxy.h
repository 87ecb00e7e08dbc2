#pragma once

#include "audio/plugin/gui/dialogs/IMIDICCSetting.h"
#include "core/events/CEventProvider.h"
#include "core/system/IRefreshTime.h"

#include <atomic>

namespace Velk::Core {
class ICommand;
}
namespace Velk::System {
class ITimerProvider;
}

namespace Velk::Audio::Plugin {

// The core's last MIDI message seen on the GUI's timer thread: the source's
// events only raise flags; each tick turns them into one notification per
// event, however many messages came in between.
class CConstMIDICCMessageTimerProxy : public virtual IConstMIDICCMessage, public virtual Velk::Core::IRefreshTime
{
public:
    static constexpr int kDefaultRefreshTime = 50;

    CConstMIDICCMessageTimerProxy(const IConstMIDICCMessage* source, Velk::System::ITimerProvider* timers);
    ~CConstMIDICCMessageTimerProxy() override;
    CConstMIDICCMessageTimerProxy(const CConstMIDICCMessageTimerProxy&) = delete;
    CConstMIDICCMessageTimerProxy& operator=(const CConstMIDICCMessageTimerProxy&) = delete;

    int GetChannel() const override { return m_source->GetChannel(); }
    int GetNumber() const override { return m_source->GetNumber(); }
    int GetValue() const override { return m_source->GetValue(); }
    Velk::Core::IEventProvider& GetChangedEventProvider() const override { return m_changedEvents; }
    Velk::Core::IEventProvider& GetReceivedEventProvider() const override { return m_receivedEvents; }

    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override { return m_refreshTime; }

    void Tick();

private:
    void OnReceived() { m_receivedPending = true; }
    void OnChanged() { m_changedPending = true; }

    const IConstMIDICCMessage* m_source;
    Velk::System::ITimerProvider* m_timers;
    std::atomic<bool> m_changedPending {false};
    std::atomic<bool> m_receivedPending {false};
    mutable Velk::Core::CEventProvider m_changedEvents;
    mutable Velk::Core::CEventProvider m_receivedEvents;
    Velk::Core::ICommand* m_receivedListener = nullptr;
    Velk::Core::ICommand* m_changedListener = nullptr;
    Velk::Core::ICommand* m_timerCommand = nullptr;
    int m_refreshTime = kDefaultRefreshTime;
};

} // namespace Velk::Audio::Plugin
