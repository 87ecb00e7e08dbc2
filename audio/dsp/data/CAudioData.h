#pragma once

#include "audio/dsp/streams/CAudioStream.h"
#include "audio/dsp/streams/CAudioStreams.h"
#include "core/serialization/ISerialize.h"

#include <cstdint>
#include <memory>

namespace Velk::Audio::DSP {

// A self-contained multichannel block, read-only view.
class IAudioData
{
public:
    virtual double GetSampleRate() const = 0;
    virtual int64_t GetSamplesCount() const = 0;
    virtual IAudioStreams& GetStreams() = 0;
    virtual const IConstAudioStreams& GetStreams() const = 0;
    virtual ~IAudioData() {}
};

} // namespace Velk::Audio::DSP

namespace Velk::Audio {

// A block of audio owning its samples through its streams: either separate
// channel buffers, or views into one interleaved buffer owned by channel 0.
// Its serialized form is the "audio" object of the network stream messages.
class CAudioData : public virtual DSP::IAudioData
{
public:
    // Limits on what a serialized block may announce (it can come from a peer).
    static constexpr int32_t kMaxChannels = 1024;
    static constexpr int32_t kMaxIncrement = 4096;
    static constexpr int64_t kMaxFloats = int64_t(1) << 26; // per block: 256 MiB

    CAudioData() = default;
    CAudioData(const CAudioData&) = delete;
    CAudioData& operator=(const CAudioData&) = delete;
    ~CAudioData() override = default;

    double GetSampleRate() const override { return m_sampleRate; }
    int64_t GetSamplesCount() const override { return m_samplesCount; }
    DSP::IAudioStreams& GetStreams() override { return m_view; }
    const DSP::IConstAudioStreams& GetStreams() const override { return m_view; }

    void SetSampleRate(double rate) { m_sampleRate = rate; }
    void SetSamplesCount(int64_t count) { m_samplesCount = count; }
    // Grows or shrinks the channel list; new streams are empty, dropped ones
    // free their owned buffers.
    void SetChannelsCount(int32_t count);
    int32_t GetChannelsCount() const { return m_count; }
    DSP::CAudioStream& GetStream(int32_t channel) { return m_streams[size_t(channel)]; }

    // Fills the block with separate owned channels (zeroed, not silent) or with
    // one interleaved owned buffer.
    void AllocateSeparate(int32_t channels, int32_t samples);
    void AllocateInterleaved(int32_t channels, int32_t samples);

    // The serialized form: true when every write succeeded.
    static bool SerializeTo(Velk::Serialization::IWriteDataStream& stream, const DSP::IAudioData& block);
    // A new block, or null when the data is missing, inconsistent or beyond the limits.
    static CAudioData* DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream);
    // An IEEE float RIFF WAVE file; false when nothing could be written.
    static bool SaveToWAVFile(const char* path, const DSP::IAudioData& block);

private:
    double m_sampleRate = 0.0;
    int64_t m_samplesCount = 0;
    std::unique_ptr<DSP::CAudioStream[]> m_streams;
    int32_t m_count = 0;
    DSP::CAudioStreams m_view;
};

// Carries one block in a data stream; reading replaces the block it points to.
class CAudioDataSerializer : public virtual Velk::Serialization::ISerialize,
                             public virtual Velk::Serialization::IDeSerialize
{
public:
    explicit CAudioDataSerializer(DSP::IAudioData* block = nullptr) : m_block(block) {}
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;
    DSP::IAudioData* GetBlock() const { return m_block; }

private:
    DSP::IAudioData* m_block;
};

} // namespace Velk::Audio
