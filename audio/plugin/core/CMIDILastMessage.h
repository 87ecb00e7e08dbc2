#pragma once

#include "audio/plugin/gui/dialogs/IMIDICCSetting.h"
#include "core/system/CMTEventProvider.h"

#include <atomic>
#include <cstdint>

namespace Velk::Audio::Plugin {

// The last control message the core received. The audio thread writes it
// without a lock or allocation (Write); the events are raised later, off
// that thread, by Deliver.
class CMIDILastMessage : public virtual IConstMIDICCMessage
{
public:
    CMIDILastMessage() = default;
    ~CMIDILastMessage() override = default;

    int GetChannel() const override { return int((m_packed.load() >> 16) & 0xFF); }
    int GetNumber() const override { return int((m_packed.load() >> 8) & 0xFF); }
    int GetValue() const override { return int(m_packed.load() & 0xFF); }
    Velk::Core::IEventProvider& GetChangedEventProvider() const override { return m_changedEvents; }
    Velk::Core::IEventProvider& GetReceivedEventProvider() const override { return m_receivedEvents; }

    // Audio thread: channel 1..16, number and value 0..127.
    void Write(int channel, int number, int value)
    {
        const uint32_t packed = (uint32_t(channel & 0xFF) << 16) | (uint32_t(number & 0xFF) << 8) | uint32_t(value & 0xFF);
        if (m_packed.exchange(packed) != packed)
            m_changed.store(true);
        m_received.store(true);
    }
    // Raises what Write recorded; `forceChanged` raises "changed" anyway.
    void Deliver(bool forceChanged = false)
    {
        if (m_received.exchange(false))
            m_receivedEvents.Notify();
        if (m_changed.exchange(false) || forceChanged)
            m_changedEvents.Notify();
    }

private:
    std::atomic<uint32_t> m_packed {1u << 16}; // channel 1, number 0, value 0
    std::atomic<bool> m_received {false};
    std::atomic<bool> m_changed {false};
    mutable Velk::System::CMTEventProvider m_changedEvents;
    mutable Velk::System::CMTEventProvider m_receivedEvents;
};

} // namespace Velk::Audio::Plugin
