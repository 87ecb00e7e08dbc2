#pragma once

#include "audio/dsp/core/FilterRecords.h"
#include "audio/dsp/delay/TCircularBuffer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Velk::Audio::DSP {

// Whole-sample delay lines, one per channel, for latency alignment. Rings are
// powers of two of at least the minimum length; delays within it never
// allocate. Knows when silence has flushed every line.
class CMultiChannelDelay
{
public:
    struct CDelayLine
    {
        Velk::Core::TCircularBuffer<float> ring;
        int32_t delay = 0;
        bool cleared = true;

        void Zero()
        {
            ring.Zero();
            ring.position = 0;
            cleared = true;
        }
    };

    explicit CMultiChannelDelay(int32_t channels = 1);

    void Init(int32_t minimumLength, int32_t channels);
    void SetChannelCount(int32_t n);
    int32_t GetChannelCount() const { return int32_t(m_lines.size()); }
    void Clear();
    // Aligning branches sets the same delay block after block: that costs no call.
    void SetDelay(int32_t d)
    {
        if (std::max(d, 0) != m_uniformDelay)
            ChangeDelay(d);
    }
    void SetChannelDelay(int32_t channel, int32_t d);
    void EnsureLength(int32_t d);

    void ProcessBlock(const CProcessBlock& block)
    {
        // In place with no delay on any line and nothing held: nothing to move.
        if (m_idle && block.inputs && block.outputs &&
            static_cast<const IConstAudioStreams*>(block.outputs) == block.inputs) {
            m_silentSamples = 0;
            return;
        }
        RunBlock(block);
    }
    bool ProcessSilentBlock(const CProcessBlock& block);
    // No delay on any line and nothing held: a block in place moves nothing.
    bool IsIdle() const { return m_idle; }
    void Feed(const CProcessBlock& block);

    const CDelayLine& GetLine(int32_t channel) const { return m_lines[size_t(channel)]; }
    int32_t GetMinimumLength() const { return m_minimumLength; }
    int32_t GetSilentSamples() const { return m_silentSamples; }

private:
    void ChangeDelay(int32_t d);
    void RunBlock(const CProcessBlock& block);
    // Notes whether every line is without delay (or ring) and holds nothing.
    void NoteIdle();

    // The ring length a delay of d needs.
    int32_t RingLength(int32_t d) const
    {
        return std::max(Velk::Core::TCircularBuffer<float>::RoundUp(std::max(d, m_minimumLength)), 2);
    }

    std::vector<CDelayLine> m_lines;
    int32_t m_minimumLength = 0;
    int32_t m_silentSamples = 0;
    // The delay the last SetDelay gave every line, or -1 once lines or rings may
    // differ from it: aligning branches sets the same delay block after block.
    int32_t m_uniformDelay = -1;
    // Every line without delay (or ring) and cleared: an in-place block changes nothing.
    bool m_idle = true;
};

} // namespace Velk::Audio::DSP
