#pragma once

#include "audio/dsp/streams/IAudioStream.h"
#include "core/containers/TDynamicVector.h"

namespace Velk::Audio::DSP {

// A channel owning a growable contiguous buffer (increment 1). Capacity only
// grows when exceeded and shrinks only when asked, so a steady block size
// costs no allocation.
class CDynamicAudioStream : public virtual IAudioStream
{
public:
    using Samples = Velk::Core::TDynamicVector<float, Velk::Core::CStepGrowthStrategy, Velk::Core::TMemoryCopier<float>>;

    CDynamicAudioStream() = default;
    CDynamicAudioStream(const CDynamicAudioStream& other) : IAudioStream(), m_samples(other.m_samples), m_silent(other.m_silent) {}
    CDynamicAudioStream& operator=(const CDynamicAudioStream& other);
    ~CDynamicAudioStream() override = default;

    float* GetSamples() override
    {
        m_silent = false;
        return m_samples.data;
    }
    const float* GetConstSamples() const override { return m_samples.data; }
    int GetSamplesCount() const override { return m_samples.count; }
    int GetIncrement() const override { return 1; }
    bool IsSilent() const override { return m_silent; }
    void SetSilent(bool silent) override;

    // A growing resize leaves a non-silent stream whose new tail is undefined:
    // the caller writes the block (or silences it) before anyone reads it.
    void Resize(int count, bool releaseMemory)
    {
        if (count == m_samples.count && !releaseMemory)
            return; // the steady case of every block
        Reshape(count, releaseMemory);
    }
    int GetCapacity() const { return m_samples.capacity; }

private:
    void Reshape(int count, bool releaseMemory);

    Samples m_samples;
    bool m_silent = false;
};

} // namespace Velk::Audio::DSP
