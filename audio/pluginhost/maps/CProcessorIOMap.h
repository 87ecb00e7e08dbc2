#pragma once

#include "audio/dsp/streams/CEmptyStream.h"
#include "core/serialization/ISerializable.h"

#include <cstdint>
#include <vector>

namespace Velk::Audio::DSP {

// Which host channel each plug-in input takes and each plug-in output feeds;
// -1 counts mean "not set" (all channels in order).
class CProcessorIOMap : public virtual Velk::Serialization::ISerializable
{
public:
    static constexpr const char* InterfaceId = "{9CBE95AB-0FFA-4D53-BDC3-E36467C9CCC0}";
    // Stored maps longer than this are not channel maps.
    static constexpr int32_t kMaxChannels = 4096;

    CProcessorIOMap() = default;
    CProcessorIOMap(const CProcessorIOMap& other) = default;
    CProcessorIOMap& operator=(const CProcessorIOMap& other) = default;
    ~CProcessorIOMap() override = default;

    int32_t GetInputsCount() const { return m_inputsCount; }
    int32_t GetOutputsCount() const { return m_outputsCount; }
    void SetInputsCount(int32_t count);
    void SetOutputsCount(int32_t count);
    void SetInputMapping(int32_t input, int32_t channel);
    void SetOutputMapping(int32_t output, int32_t channel);
    int32_t GetInputChannel(int32_t input) const;
    int32_t GetOutputChannel(int32_t output) const;
    const std::vector<int32_t>& GetInputsMap() const { return m_inputs; }
    const std::vector<int32_t>& GetOutputsMap() const { return m_outputs; }
    const std::vector<int32_t>& GetReverseInputsMap() const { return m_reverseInputs; }
    const std::vector<int32_t>& GetReverseOutputsMap() const { return m_reverseOutputs; }
    bool GetMuteUnusedChannels() const { return m_muteUnused; }
    void SetMuteUnusedChannels(bool mute) { m_muteUnused = mute; }
    bool IsSet() const { return m_inputsCount != -1 || m_outputsCount != -1; }
    // One silent stream per plug-in output, for the processing side.
    std::vector<CEmptyStream>& GetSilentStreams() { return m_silent; }

    bool operator==(const CProcessorIOMap& other) const;
    bool operator!=(const CProcessorIOMap& other) const { return !(*this == other); }

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

private:
    static void SetCount(int32_t& count, std::vector<int32_t>& map, std::vector<int32_t>& reverse, int32_t n);
    static void Rebuild(const std::vector<int32_t>& map, std::vector<int32_t>& reverse, bool fit);

    int32_t m_inputsCount = -1;
    int32_t m_outputsCount = -1;
    std::vector<int32_t> m_inputs;
    std::vector<int32_t> m_outputs;
    bool m_muteUnused = false;
    std::vector<int32_t> m_reverseInputs;
    std::vector<int32_t> m_reverseOutputs;
    std::vector<CEmptyStream> m_silent;
};

} // namespace Velk::Audio::DSP
