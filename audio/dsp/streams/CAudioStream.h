#pragma once

#include "audio/dsp/streams/IAudioStream.h"

namespace Velk::Audio::DSP {

// A view over a float buffer that the caller usually owns (host channels,
// interleaved network buffers, the channels of an audio data block).
class CAudioStream : public virtual IAudioStream
{
public:
    CAudioStream() = default;
    CAudioStream(float* buffer, int samplesCount, int offset = 0, int increment = 1, bool owned = false);
    CAudioStream(const CAudioStream& other);
    CAudioStream& operator=(const CAudioStream& other);
    ~CAudioStream() override;

    float* GetSamples() override
    {
        m_silent = false;
        return m_buffer ? m_buffer + m_offset : nullptr;
    }
    const float* GetConstSamples() const override { return m_buffer ? m_buffer + m_offset : nullptr; }
    int GetSamplesCount() const override { return m_samplesCount; }
    int GetIncrement() const override { return m_increment; }
    bool IsSilent() const override { return m_silent; }
    void SetSilent(bool silent) override;

    // Zeroes the block's samples; leaves the silent flag alone.
    void ClearSamples();

    // Replaces the buffer, freeing an owned one first.
    void SetBuffer(float* buffer, bool owned);
    float* GetBuffer() const { return m_buffer; }
    bool IsOwned() const { return m_owned; }
    void SetOwned(bool owned) { m_owned = owned; }
    int GetOffset() const { return m_offset; }
    void SetOffset(int offset) { m_offset = offset; }
    void SetSamplesCount(int count) { m_samplesCount = count; }
    void SetIncrement(int increment) { m_increment = increment; }
    // Stores the flag without touching the samples (for whoever fills a block).
    void SetSilentFlag(bool silent) { m_silent = silent; }
    // Frees an owned buffer and returns to the default state.
    void Reset();

private:
    void CopyFrom(const CAudioStream& other);

    float* m_buffer = nullptr;
    int m_offset = 0;
    int m_samplesCount = 0;
    int m_increment = 1;
    bool m_owned = false;
    bool m_silent = false;
};

} // namespace Velk::Audio::DSP
