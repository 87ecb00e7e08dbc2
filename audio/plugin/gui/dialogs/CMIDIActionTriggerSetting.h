#pragma once

#include "audio/plugin/gui/dialogs/IMIDICCSetting.h"
#include "core/serialization/ISerializable.h"
#include "core/system/CMTEventProvider.h"

#include <atomic>

namespace Velk::Audio::Plugin {

// The MIDI message that triggers one action.
class CMIDIActionTriggerSetting : public virtual IMIDIActionTriggerSetting,
                                  public virtual Velk::Serialization::ISerializable
{
public:
    CMIDIActionTriggerSetting() = default;
    explicit CMIDIActionTriggerSetting(const IMIDIActionTriggerSetting& other) { Assign(other); }
    CMIDIActionTriggerSetting(const CMIDIActionTriggerSetting& other)
        : IMIDIActionTriggerSetting(), ISerialize(), IDeSerialize(), ISerializable()
    {
        Assign(other);
    }
    CMIDIActionTriggerSetting& operator=(const IMIDIActionTriggerSetting& other)
    {
        Assign(other);
        return *this;
    }
    CMIDIActionTriggerSetting& operator=(const CMIDIActionTriggerSetting& other)
    {
        Assign(other);
        return *this;
    }
    ~CMIDIActionTriggerSetting() override = default;

    void SetMIDIEnabled(bool enabled) override;
    bool IsMIDIEnabled() const override { return m_midiEnabled; }
    int GetType() const override { return m_type; }
    void SetType(int type) override;
    int GetChannel() const override { return m_channel; }
    void SetChannel(int channel) override;
    int GetNumber() const override { return m_number; }
    void SetNumber(int number) override;
    Velk::Core::IEventProvider& GetChangeEventProvider() const override { return m_changeEvents; }

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

private:
    void Assign(const IMIDIActionTriggerSetting& other);

    std::atomic<int> m_type {0};
    std::atomic<int> m_channel {0};
    std::atomic<int> m_number {0};
    std::atomic<bool> m_midiEnabled {false};
    mutable Velk::System::CMTEventProvider m_changeEvents;
};

} // namespace Velk::Audio::Plugin
