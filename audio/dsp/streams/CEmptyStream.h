#pragma once

#include "audio/dsp/streams/IAudioStream.h"

namespace Velk::Audio::DSP {

// A stream with no buffer: one value standing for every sample (increment 0).
// Silent exactly while that value is 0.
class CEmptyStream : public virtual IAudioStream
{
public:
    explicit CEmptyStream(int samplesCount = 0) : m_samplesCount(samplesCount) {}
    CEmptyStream(const CEmptyStream& other) : IAudioStream(), m_value(other.m_value), m_samplesCount(other.m_samplesCount) {}
    CEmptyStream& operator=(const CEmptyStream& other)
    {
        m_value = other.m_value;
        m_samplesCount = other.m_samplesCount;
        return *this;
    }

    float* GetSamples() override { return &m_value; }
    const float* GetConstSamples() const override { return &m_value; }
    int GetSamplesCount() const override { return m_samplesCount; }
    int GetIncrement() const override { return 0; }
    bool IsSilent() const override { return m_value == 0.0f; }
    void SetSilent(bool silent) override
    {
        if (silent)
            m_value = 0.0f;
    }
    void SetSamplesCount(int count) { m_samplesCount = count; }

private:
    float m_value = 0.0f;
    int m_samplesCount = 0;
};

// Stands for unconnected inputs or outputs: every channel is the same empty
// stream, so readers see silence and writers write one scratch value.
class CEmptyStreams : public virtual IAudioStreams
{
public:
    CEmptyStreams(int channelsCount, int samplesCount)
        : m_stream(samplesCount), m_count(channelsCount < 0 ? 0 : channelsCount)
    {
    }

    int32_t GetCount() const override { return m_count; }
    const IAudioStream* GetAt(int32_t) const override { return &m_stream; }
    IAudioStream* GetAt(int32_t) override { return &m_stream; }

private:
    CEmptyStream m_stream;
    int m_count;
};

} // namespace Velk::Audio::DSP
