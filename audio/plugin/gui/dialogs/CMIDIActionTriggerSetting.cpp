#include "audio/plugin/gui/dialogs/CMIDIActionTriggerSetting.h"

#include "audio/plugin/core/MIDICurves.h"
#include "audio/plugin/gui/dialogs/CMIDICCSetting.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

namespace Velk::Audio::Plugin {

void CMIDIActionTriggerSetting::Assign(const IMIDIActionTriggerSetting& other)
{
    m_type = other.GetType();
    m_channel = other.GetChannel();
    m_number = other.GetNumber();
    m_midiEnabled = other.IsMIDIEnabled();
}

void CMIDIActionTriggerSetting::SetMIDIEnabled(bool enabled)
{
    if (m_midiEnabled.exchange(enabled) != enabled)
        m_changeEvents.Notify();
}

void CMIDIActionTriggerSetting::SetType(int type)
{
    if (m_type.exchange(type) != type)
        m_changeEvents.Notify();
}

void CMIDIActionTriggerSetting::SetChannel(int channel)
{
    if (m_channel.exchange(channel) != channel)
        m_changeEvents.Notify();
}

void CMIDIActionTriggerSetting::SetNumber(int number)
{
    if (m_number.exchange(number) != number)
        m_changeEvents.Notify();
}

bool CMIDIActionTriggerSetting::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("channel", m_channel.load());
    ok = stream.WriteInt("number", m_number.load()) && ok;
    ok = stream.WriteBool("midiEnabled", m_midiEnabled.load()) && ok;
    const char* type = GetMIDIControlTypeName(m_type);
    ok = (type && stream.WriteString("type", type)) && ok;
    return ok;
}

bool CMIDIActionTriggerSetting::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    int channel = m_channel, number = m_number, type = m_type;
    bool enabled = m_midiEnabled;
    bool ok = ReadInRange(stream, "channel", IsMIDISettingChannel, channel);
    ok = ReadInRange(stream, "number", IsMIDISettingNumber, number) && ok;
    ok = stream.ReadBool("midiEnabled", enabled) && ok;
    char* text = nullptr;
    if (stream.ReadString("type", &text)) {
        const int found = FindMIDIControlType(text);
        if (found >= 0)
            type = found;
        else
            ok = false;
    } else {
        ok = false;
    }
    delete[] text;
    const bool changed = channel != m_channel || number != m_number || enabled != m_midiEnabled || type != m_type;
    m_channel = channel;
    m_number = number;
    m_midiEnabled = enabled;
    m_type = type;
    if (changed)
        m_changeEvents.Notify();
    return ok;
}

} // namespace Velk::Audio::Plugin
