#pragma once

#include "audio/plugin/gui/dialogs/IMIDICCSetting.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/system/IEnable.h"

namespace Velk::Audio::Plugin {

// Binds a setting to the next MIDI control message: while enabled, every
// "changed" of the last-message source writes type CC, the message's number
// and its channel into the target, in that order. Runs where the source
// notifies (the GUI thread for the timer proxy). The target is not owned.
template <class TSetting>
class TMIDILearner : public virtual Velk::Core::IEnable
{
public:
    TMIDILearner(const IConstMIDICCMessage* source, TSetting* target, bool enabled = false)
        : m_source(source)
        , m_target(target)
        , m_enabled(enabled)
    {
        m_listener = new Velk::Core::TCommand<TMIDILearner>(this, &TMIDILearner::OnMessageChanged);
        if (m_source)
            m_source->GetChangedEventProvider().AddListener(m_listener);
    }
    ~TMIDILearner() override
    {
        if (m_source)
            m_source->GetChangedEventProvider().RemoveListener(m_listener, true);
        else
            delete m_listener;
    }
    TMIDILearner(const TMIDILearner&) = delete;
    TMIDILearner& operator=(const TMIDILearner&) = delete;

    bool IsEnabled() const override { return m_enabled; }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return &m_enabledEvents; }
    void Enable(bool enabled) override { SetEnabled(enabled); }
    void SetEnabled(bool enabled)
    {
        if (enabled == m_enabled)
            return;
        m_enabled = enabled;
        m_enabledEvents.Notify();
    }

    const IConstMIDICCMessage* GetSource() const { return m_source; }
    TSetting* GetTarget() const { return m_target; }

private:
    void OnMessageChanged()
    {
        if (!m_enabled || !m_target || !m_source)
            return;
        m_target->SetType(0);
        m_target->SetNumber(m_source->GetNumber());
        m_target->SetChannel(m_source->GetChannel());
    }

    const IConstMIDICCMessage* m_source;
    TSetting* m_target;
    bool m_enabled;
    Velk::Core::CEventProvider m_enabledEvents;
    Velk::Core::ICommand* m_listener = nullptr;
};

} // namespace Velk::Audio::Plugin
