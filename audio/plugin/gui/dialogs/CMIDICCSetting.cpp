#include "audio/plugin/gui/dialogs/CMIDICCSetting.h"

#include "audio/plugin/core/MIDICurves.h"
#include "core/containers/IVector.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

#include <algorithm>

namespace Velk::Audio::Plugin {

namespace {

// A name read from the stream, matched exactly; an absent or unknown name
// leaves `field` and fails.
template <class Find>
bool ReadName(const Velk::Serialization::IReadDataStream& stream, const char* key, Find find, int& field)
{
    char* text = nullptr;
    if (!stream.ReadString(key, &text))
        return false;
    const int index = find(text);
    delete[] text;
    if (index < 0)
        return false;
    field = index;
    return true;
}

} // namespace

bool ReadInRange(const Velk::Serialization::IReadDataStream& stream, const char* key, bool (*accepts)(int), int& field)
{
    int value = field;
    if (!stream.ReadInt(key, value) || !accepts(value))
        return false;
    field = value;
    return true;
}

CMIDICCSetting::CMIDICCSetting(bool automationDefault)
    : m_automationEnabled(automationDefault)
    , m_automationDefault(automationDefault)
{
}

CMIDICCSetting::CMIDICCSetting(const CMIDICCSetting& other)
    : IMIDICCSetting(), ISerialize(), IDeSerialize(), ISerializable()
    , m_automationEnabled(false)
    , m_automationDefault(other.m_automationDefault)
{
    *this = other;
}

CMIDICCSetting::CMIDICCSetting(const IMIDICCSetting& other)
    : m_channel(other.GetChannel())
    , m_number(other.GetNumber())
    , m_midiEnabled(other.IsMIDIEnabled())
    , m_automationEnabled(other.IsAutomationEnabled())
    , m_automationDefault(false)
    , m_min(other.GetMin())
    , m_max(other.GetMax())
    , m_curve(other.GetCurve())
    , m_type(other.GetType())
{
}

CMIDICCSetting& CMIDICCSetting::operator=(const CMIDICCSetting& other)
{
    if (this == &other)
        return *this;
    m_channel = other.m_channel.load();
    m_number = other.m_number.load();
    m_midiEnabled = other.m_midiEnabled.load();
    m_automationEnabled = other.m_automationEnabled.load();
    m_automationDefault = other.m_automationDefault;
    m_min = other.m_min.load();
    m_max = other.m_max.load();
    m_curve = other.m_curve.load();
    m_type = other.m_type.load();
    return *this;
}

bool CMIDICCSetting::operator==(const CMIDICCSetting& other) const
{
    return m_automationEnabled == other.m_automationEnabled && m_midiEnabled == other.m_midiEnabled
           && m_number == other.m_number && m_channel == other.m_channel && m_min == other.m_min
           && m_max == other.m_max && m_type == other.m_type && m_curve == other.m_curve;
}

template <class T, class A>
void CMIDICCSetting::Store(A& field, T value)
{
    if (field.load() == value)
        return;
    field = value;
    m_changeEvents.Notify();
}

void CMIDICCSetting::SetMIDIEnabled(bool enabled) { Store(m_midiEnabled, enabled); }
void CMIDICCSetting::SetType(int type) { Store(m_type, type); }
void CMIDICCSetting::SetChannel(int channel) { Store(m_channel, channel); }
void CMIDICCSetting::SetNumber(int number) { Store(m_number, number); }
void CMIDICCSetting::SetAutomationEnabled(bool enabled) { Store(m_automationEnabled, enabled); }
void CMIDICCSetting::SetCurve(int curve) { Store(m_curve, curve); }
void CMIDICCSetting::SetMin(double value) { Store(m_min, value); }
void CMIDICCSetting::SetMax(double value) { Store(m_max, value); }

bool CMIDICCSetting::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("channel", m_channel.load());
    ok = stream.WriteInt("version", kVersion) && ok;
    ok = stream.WriteInt("number", m_number.load()) && ok;
    ok = stream.WriteBool("midiEnabled", m_midiEnabled.load()) && ok;
    ok = stream.WriteBool("automationEnabled", m_automationEnabled.load()) && ok;
    const char* curve = GetMIDICurveName(m_curve);
    ok = (curve && stream.WriteString("curve", curve)) && ok;
    ok = stream.WriteDouble("min", m_min.load()) && ok;
    ok = stream.WriteDouble("max", m_max.load()) && ok;
    const char* type = GetMIDIControlTypeName(m_type);
    ok = (type && stream.WriteString("type", type)) && ok;
    return ok;
}

bool CMIDICCSetting::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    const CMIDICCSetting before(*this);
    int version = 0;
    stream.ReadInt("version", version);
    int channel = m_channel, number = m_number;
    bool ok = ReadInRange(stream, "channel", IsMIDISettingChannel, channel);
    ok = ReadInRange(stream, "number", IsMIDISettingNumber, number) && ok;
    m_channel = channel;
    m_number = number;
    const bool partial = stream.IsIncremental();
    bool midiEnabled = m_midiEnabled, automationEnabled = m_automationEnabled;
    if (version >= 3 || partial) {
        ok = stream.ReadBool("midiEnabled", midiEnabled) && ok;
        ok = stream.ReadBool("automationEnabled", automationEnabled) && ok;
    } else {
        ok = stream.ReadBool("enabled", midiEnabled) && ok;
        automationEnabled = m_automationDefault;
    }
    m_midiEnabled = midiEnabled;
    m_automationEnabled = automationEnabled;
    int curve = kMIDICurveLinear;
    ok = ReadName(stream, "curve", FindMIDICurve, curve) && ok;
    m_curve = curve;
    double min = m_min, max = m_max;
    ok = stream.ReadDouble("min", min) && ok;
    ok = stream.ReadDouble("max", max) && ok;
    m_min = min;
    m_max = max;
    if (version >= 2 || partial) {
        int type = m_type;
        ok = ReadName(stream, "type", FindMIDIControlType, type) && ok;
        m_type = type;
    }
    if (*this != before)
        m_changeEvents.Notify();
    return ok;
}

void FillMIDICCSettings(std::vector<CMIDICCSetting>& target,
                        const Velk::Containers::IConstVector<IMIDICCSetting>& source)
{
    const int count = std::max(0, int(source.GetCount()));
    target.clear();
    target.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const IMIDICCSetting* item = source.GetAt(i);
        target.emplace_back(false);
        if (item)
            target.back() = CMIDICCSetting(*item);
    }
}

void WriteBackMIDICCSettings(const std::vector<CMIDICCSetting>& source,
                             Velk::Containers::IVector<IMIDICCSetting>& target)
{
    const int count = std::min(int(source.size()), int(target.GetCount()));
    for (int i = 0; i < count; ++i) {
        IMIDICCSetting* item = target.GetAt(i);
        if (!item)
            continue;
        const CMIDICCSetting& s = source[size_t(i)];
        item->SetType(s.GetType());
        item->SetChannel(s.GetChannel());
        item->SetMIDIEnabled(s.IsMIDIEnabled());
        item->SetAutomationEnabled(s.IsAutomationEnabled());
        item->SetNumber(s.GetNumber());
        item->SetCurve(s.GetCurve());
        item->SetMax(s.GetMax());
        item->SetMin(s.GetMin());
    }
}

void CopyMIDICCSettings(const CMIDICCSetting* source, CMIDICCSetting* target, int count)
{
    for (int i = 0; i < count; ++i)
        target[i] = source[i];
}

} // namespace Velk::Audio::Plugin
