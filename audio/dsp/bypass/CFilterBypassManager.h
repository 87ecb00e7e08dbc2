#pragma once

#include "audio/dsp/aggregate/TVectorMapper.h"
#include "audio/dsp/core/CLatencyNotice.h"
#include "audio/dsp/core/IFilter.h"
#include "audio/dsp/midi/IMIDITarget.h"
#include "audio/dsp/streams/CDynamicAudioStream.h"
#include "audio/dsp/streams/CEmptyStream.h"
#include "core/containers/TDynamicCollection.h"

namespace Velk::Audio::DSP {

using CBypassStreams = Velk::CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream, IAudioStreams>;

// Switches one filter in and out while audio runs: bypassed, the outputs carry
// the input delayed by the filter's latency (and the filter's tail keeps
// running); switching crossfades dry and processed signals over the fade time
// or the latency, whichever is longer. Does not own the filter.
class CFilterBypassManager
{
public:
    CFilterBypassManager() = default;
    CFilterBypassManager(const CFilterBypassManager& other);
    CFilterBypassManager& operator=(const CFilterBypassManager&) = delete;
    ~CFilterBypassManager() = default;

    void Init(IFilter* filter, double sampleRate, int blockSize);
    void SetBypass(bool bypassed);
    void SetFadeTime(double milliseconds);
    void SetNoDry(bool noDry) { m_noDry = noDry; }
    void Reset();
    int GetLatency() const { return m_latency; }
    void Process(const CProcessBlock& block);
    bool ProcessSilentBlock(const CProcessBlock& block);
    bool CanSkip() const;
    bool IsMixing() const;

    // State, for inspection.
    bool IsStable() const { return m_stable; }
    bool IsActive() const { return m_active; }
    bool IsPrimed() const { return m_primed; }
    float GetPosition() const { return m_position; }
    float GetStep() const { return m_step; }
    double GetFadeTime() const { return m_fadeTime; }
    bool IsTailRunning() const { return m_tailRunning; }
    IFilter* GetFilter() const { return m_filter; }

private:
    void ComputeStep();
    // Process past its first test (apart, so that the usual block pays for no frame).
    void ProcessOther(const CProcessBlock& block);
    // Takes the filter's latency when it may have changed (see CLatencyNotice): in most
    // blocks one compare, in place.
    void FollowLatency()
    {
        if (!(m_latencyLasting && CLatencyNotice::GetChangesCount() == m_latencyCount))
            AskLatency();
    }
    void AskLatency();
    // The filter's copy of the block. Bypassed and passing MIDI, the block's
    // MIDI goes straight out and the filter gets none (its output is dropped).
    // silentUnread: a block of Process, whose stable running filter never reads the
    // silent inputs when it has inputs of its own.
    void PrepareBlock(const CProcessBlock& block, CProcessBlock& work, bool& mix, bool silentUnread);
    const IConstAudioStreams& BuildDry(const IConstAudioStreams& source, int n);
    void SizeScratch(int32_t channels, int n);
    void ProcessBypassed(const CProcessBlock& block, const CProcessBlock& work, const IConstAudioStreams& dry, bool mix);
    void CrossfadeOutputs(const CProcessBlock& block, const IConstAudioStreams& dry, bool mix);
    int32_t InputCount() const;
    int32_t OutputCount() const;

    CBypassStreams m_scratch;
    Velk::Audio::MIDI::CDummyMidiTarget m_dropMidi;
    bool m_primed = false;
    double m_sampleRate = 0.0;
    bool m_stable = true;
    float m_position = 0.0f;
    float m_step = 0.0f;
    double m_fadeTime = 0.0;
    bool m_active = true;
    IFilter* m_filter = nullptr;
    CEmptyStreams m_silentInputs {1, 1};
    CBypassStreams m_delayLines;
    Velk::Containers::TVectorMapper<IAudioStream, IAudioStreams> m_dryMap;
    int m_latency = 0;
    bool m_noDry = false;
    bool m_tailRunning = false;
    // The filter's answer holds while the count of latency changes stays at m_latencyCount.
    const CLatencyNotice* m_notice = nullptr;
    uint64_t m_latencyCount = 0;
    bool m_latencyLasting = false;
};

} // namespace Velk::Audio::DSP
