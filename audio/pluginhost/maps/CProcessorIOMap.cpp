#include "audio/pluginhost/maps/CProcessorIOMap.h"

#include "audio/pluginhost/core/SerializationHelpers.h"
#include "core/serialization/TStdContainerSerializer.h"

#include <algorithm>

namespace Velk::Audio::DSP {

using Velk::Audio::PluginHost::CFunctionDeSerializer;
using Velk::Audio::PluginHost::CFunctionSerializer;
using Velk::Serialization::IReadDataStream;
using Velk::Serialization::IWriteDataStream;

namespace {

bool WriteIntList(IWriteDataStream& stream, const std::vector<int32_t>& list, const char* prefix)
{
    return Velk::Serialization::WriteStdList(stream, list, prefix,
                                             [](IWriteDataStream& s, const char* name, int32_t v) {
                                                 return s.WriteInt(name, v);
                                             });
}

bool ReadIntList(const IReadDataStream& stream, std::vector<int32_t>& list, const char* prefix)
{
    size_t count = 0;
    if (!Velk::Serialization::ReadStdListCount(stream, prefix, list.size(), count))
        return false;
    count = std::min<size_t>(count, size_t(CProcessorIOMap::kMaxChannels));
    list.resize(count, -1);
    bool ok = true;
    for (size_t i = 0; i < count; ++i) {
        int value = -1;
        if (stream.ReadInt(Velk::Serialization::ListItemName(prefix, i).c_str(), value))
            list[i] = std::clamp(value, -1, CProcessorIOMap::kMaxChannels - 1);
        else if (!stream.IsIncremental())
            ok = false;
    }
    return ok;
}

} // namespace

void CProcessorIOMap::Rebuild(const std::vector<int32_t>& map, std::vector<int32_t>& reverse, bool fit)
{
    if (fit) {
        int32_t largest = -1;
        for (int32_t c : map)
            largest = std::max(largest, c);
        reverse.assign(size_t(largest + 1), -1);
    } else {
        std::fill(reverse.begin(), reverse.end(), -1);
    }
    for (size_t i = 0; i < map.size(); ++i) {
        const int32_t c = map[i];
        if (c >= 0 && size_t(c) < reverse.size())
            reverse[size_t(c)] = int32_t(i);
    }
}

void CProcessorIOMap::SetCount(int32_t& count, std::vector<int32_t>& map, std::vector<int32_t>& reverse, int32_t n)
{
    n = std::min(n, kMaxChannels);
    if (n == count)
        return;
    const int32_t previous = count;
    count = n;
    map.resize(size_t(std::max(n, 0)), -1);
    if (previous == -1) {
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = int32_t(i);
        reverse = map;
    } else {
        Rebuild(map, reverse, false);
    }
}

void CProcessorIOMap::SetInputsCount(int32_t count)
{
    SetCount(m_inputsCount, m_inputs, m_reverseInputs, count);
}

void CProcessorIOMap::SetOutputsCount(int32_t count)
{
    SetCount(m_outputsCount, m_outputs, m_reverseOutputs, count);
    m_silent.resize(m_outputs.size());
}

void CProcessorIOMap::SetInputMapping(int32_t input, int32_t channel)
{
    if (input < 0 || size_t(input) >= m_inputs.size() || channel >= kMaxChannels)
        return;
    m_inputs[size_t(input)] = channel;
    if (channel >= 0 && m_reverseInputs.size() < size_t(channel) + 1)
        m_reverseInputs.resize(size_t(channel) + 1, -1);
    Rebuild(m_inputs, m_reverseInputs, false);
}

void CProcessorIOMap::SetOutputMapping(int32_t output, int32_t channel)
{
    if (output < 0 || size_t(output) >= m_outputs.size() || channel >= kMaxChannels)
        return;
    m_outputs[size_t(output)] = channel;
    if (channel >= 0 && m_reverseOutputs.size() < size_t(channel) + 1)
        m_reverseOutputs.resize(size_t(channel) + 1, -1);
    Rebuild(m_outputs, m_reverseOutputs, false);
}

int32_t CProcessorIOMap::GetInputChannel(int32_t input) const
{
    if (m_inputsCount == -1 || input < 0 || size_t(input) >= m_inputs.size())
        return -1;
    return m_inputs[size_t(input)];
}

int32_t CProcessorIOMap::GetOutputChannel(int32_t output) const
{
    if (m_outputsCount == -1 || output < 0 || size_t(output) >= m_outputs.size())
        return -1;
    return m_outputs[size_t(output)];
}

bool CProcessorIOMap::operator==(const CProcessorIOMap& other) const
{
    return m_inputsCount == other.m_inputsCount && m_outputsCount == other.m_outputsCount &&
           m_inputs == other.m_inputs && m_outputs == other.m_outputs && m_muteUnused == other.m_muteUnused;
}

bool CProcessorIOMap::SerializeTo(IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("inputsCount", m_inputsCount);
    ok = stream.WriteInt("outputsCount", m_outputsCount) && ok;
    if (m_inputsCount >= 0)
        ok = stream.WriteObject("inputsMap", CFunctionSerializer([this](IWriteDataStream& s) {
                                    return WriteIntList(s, m_inputs, "in");
                                })) && ok;
    if (m_outputsCount >= 0)
        ok = stream.WriteObject("outputsMap", CFunctionSerializer([this](IWriteDataStream& s) {
                                    return WriteIntList(s, m_outputs, "out");
                                })) && ok;
    ok = stream.WriteBool("muteUnusedChannels", m_muteUnused) && ok;
    return ok;
}

bool CProcessorIOMap::DeSerializeFrom(const IReadDataStream& stream)
{
    const bool partial = stream.IsIncremental();
    bool ok = true;
    int inputs = m_inputsCount, outputs = m_outputsCount;
    if (!stream.ReadInt("inputsCount", inputs))
        ok = false;
    if (!stream.ReadInt("outputsCount", outputs))
        ok = false;
    m_inputsCount = std::clamp(inputs, -1, kMaxChannels);
    m_outputsCount = std::clamp(outputs, -1, kMaxChannels);
    const auto readMap = [&](const char* name, const char* prefix, int32_t count, std::vector<int32_t>& map) {
        if (count == -1) {
            map.clear();
            return;
        }
        map.resize(size_t(count), -1);
        CFunctionDeSerializer reader([&](const IReadDataStream& s) { return ReadIntList(s, map, prefix); });
        if (!stream.ReadObject(name, reader))
            ok = false;
        map.resize(size_t(count), -1);
    };
    readMap("inputsMap", "in", m_inputsCount, m_inputs);
    readMap("outputsMap", "out", m_outputsCount, m_outputs);
    Rebuild(m_inputs, m_reverseInputs, true);
    Rebuild(m_outputs, m_reverseOutputs, true);
    m_silent.resize(m_outputs.size());
    bool mute = m_muteUnused;
    if (stream.ReadBool("muteUnusedChannels", mute))
        m_muteUnused = mute;
    else if (!partial)
        m_muteUnused = false;
    return ok || partial;
}

} // namespace Velk::Audio::DSP
