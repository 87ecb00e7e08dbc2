#include "audio/dsp/bypass/CFilterBypassManager.h"

#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/dsp/midi/CMIDIEventCollection.h"
#include "audio/dsp/streams/StreamFunctions.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Velk::Audio::DSP {

namespace {

// Samples of latency the delay lines hold without growing (a third of a second
// at 48 kHz); a longer one grows them once.
constexpr int kPreparedLatency = 16384;

// The MIDI input of a filter that MIDI bypasses: one shared empty list, so
// that a block allocates nothing.
const Velk::Audio::MIDI::IConstMIDIEvents& NoMIDIEvents()
{
    static const Velk::Audio::MIDI::CMIDIEventCollection empty(0);
    return empty;
}

} // namespace

CFilterBypassManager::CFilterBypassManager(const CFilterBypassManager& other)
    : m_scratch(other.m_scratch)
    , m_primed(other.m_primed)
    , m_sampleRate(other.m_sampleRate)
    , m_stable(other.m_stable)
    , m_position(other.m_position)
    , m_step(other.m_step)
    , m_fadeTime(other.m_fadeTime)
    , m_active(other.m_active)
    , m_filter(other.m_filter)
    , m_silentInputs(other.m_silentInputs)
    , m_delayLines(other.m_delayLines)
    , m_dryMap(other.m_dryMap)
    , m_latency(other.m_latency)
    , m_noDry(other.m_noDry)
    , m_tailRunning(other.m_tailRunning)
    , m_notice(other.m_notice)
    , m_latencyCount(other.m_latencyCount)
    , m_latencyLasting(other.m_latencyLasting)
{
}

int32_t CFilterBypassManager::InputCount() const
{
    return m_filter ? m_filter->GetIOConfiguration().GetInputs().GetCount() : 0;
}

int32_t CFilterBypassManager::OutputCount() const
{
    return m_filter ? m_filter->GetIOConfiguration().GetOutputs().GetCount() : 0;
}

void CFilterBypassManager::ComputeStep()
{
    if (m_sampleRate > 0.0 && m_fadeTime > 0.0) {
        // Just below 1000, so that the float walk lands on the end in time.
        m_step = float(999.999952502551 / (m_sampleRate * m_fadeTime));
        if (m_latency > 0)
            m_step = std::min(m_step, 1.0f / float(m_latency));
    } else {
        m_step = 0.0f;
        m_stable = true;
    }
    if (!m_active)
        m_step = -m_step;
}

void CFilterBypassManager::AskLatency()
{
    // Read before asking: a change while the filter answers makes the next block ask again.
    const uint64_t count = CLatencyNotice::GetChangesCount();
    bool lasting = false;
    const int latency = CLatencyNotice::Ask(*m_filter, m_notice, &lasting);
    m_latencyCount = count;
    m_latencyLasting = lasting;
    if (latency != m_latency) {
        m_latency = latency;
        ComputeStep();
    }
}

void CFilterBypassManager::Init(IFilter* filter, double sampleRate, int blockSize)
{
    m_filter = filter;
    m_sampleRate = sampleRate;
    m_notice = filter ? CLatencyNotice::NoticeOf(*filter) : nullptr;
    m_latencyLasting = false;
    if (filter) {
        filter->SetBypassed(!m_active);
        m_latency = filter->GetLatency();
    } else {
        m_latency = 0;
    }
    const int32_t in = InputCount();
    const int32_t out = OutputCount();
    m_scratch.GetStorage().SetSize(std::max(in, out), true);
    m_delayLines.GetStorage().SetSize(in, true);
    m_dryMap.SetSize(std::max(in, out), true);
    const int latency = std::max(m_latency, 0);
    auto& lines = m_delayLines.GetStorage();
    auto& scratch = m_scratch.GetStorage();
    if (blockSize > 0)
        for (int32_t c = 0; c < scratch.count; ++c)
            scratch.data[c].Resize(blockSize, false);
    for (int32_t c = 0; c < lines.count; ++c) {
        // Room ahead for a latency told only once running (common with
        // look-ahead plug-ins), so that the audio thread need not grow a line.
        if (blockSize > 0)
            lines.data[c].Resize(blockSize + std::max(latency, kPreparedLatency), false);
        lines.data[c].Resize(blockSize > 0 ? blockSize + latency : latency, false);
        ClearStream(lines.data[c]);
    }
    ComputeStep();
    m_stable = true;
    m_primed = false;
    m_tailRunning = false;
    m_position = m_active ? 1.0f : 0.0f;
}

void CFilterBypassManager::SetFadeTime(double milliseconds)
{
    m_fadeTime = milliseconds;
    ComputeStep();
}

void CFilterBypassManager::SetBypass(bool bypassed)
{
    if (m_filter)
        m_filter->SetBypassed(bypassed);
    const bool active = !bypassed;
    if (active == m_active)
        return;
    m_active = active;
    m_step = -m_step;
    if (m_step != 0.0f && m_stable && m_primed) {
        m_stable = false;
        m_position = m_active ? 0.0f : 1.0f;
    } else if (m_stable) {
        // No fade: the new state holds from the next block on.
        m_position = m_active ? 1.0f : 0.0f;
    }
}

void CFilterBypassManager::Reset()
{
    m_stable = true;
    m_primed = false;
    m_tailRunning = false;
    m_position = m_active ? 1.0f : 0.0f;
}

bool CFilterBypassManager::CanSkip() const
{
    return !m_active && m_stable && (!m_filter || !m_filter->IsAudibleWhenBypassed() || !m_tailRunning);
}

bool CFilterBypassManager::IsMixing() const
{
    return m_filter && m_filter->IsAudibleWhenBypassed();
}

void CFilterBypassManager::PrepareBlock(const CProcessBlock& block, CProcessBlock& work, bool& mix, bool silentUnread)
{
    // Only a bypassed or fading filter is mixed: the answer is not asked for otherwise.
    mix = !(m_stable && m_active) && m_filter->IsAudibleWhenBypassed();
    FollowLatency();
    work = block;
    // Read only where a block has no inputs, the dry signal is silence or a transition or
    // bypass runs: a running filter given its inputs leaves it as it was.
    if (!(silentUnread && block.inputs && !m_noDry && m_stable && m_active))
        m_silentInputs = CEmptyStreams(InputCount(), block.samplesCount);
    if (block.midiOutput && !m_active && m_filter->PassesMIDIWhenBypassed()) {
        if (block.midiInput)
            block.midiOutput->ReceiveEvents(*block.midiInput);
        work.midiInput = &NoMIDIEvents();
        work.midiOutput = &m_dropMidi;
    }
}

const IConstAudioStreams& CFilterBypassManager::BuildDry(const IConstAudioStreams& given, int n)
{
    const IConstAudioStreams* source = m_noDry ? &m_silentInputs : &given;
    const int latency = std::max(m_latency, 0);
    // A running filter needs no dry signal; only the delay lines must go on.
    if (m_stable && m_active && (m_noDry || latency == 0))
        return *source;
    if (!m_noDry && latency > 0) {
        auto& lines = m_delayLines.GetStorage();
        for (int32_t c = 0; c < lines.count; ++c) {
            CDynamicAudioStream& line = lines.data[c];
            const int k = line.GetSamplesCount();
            if (latency < k) {
                float* d = line.GetSamples();
                std::memmove(d, d + (k - latency), size_t(latency) * sizeof(float));
            }
            line.Resize(latency + n, false);
            float* d = line.GetSamples();
            if (k < latency) {
                // The latency grew: what was held moves back, zeros in front.
                std::memmove(d + (latency - k), d, size_t(k) * sizeof(float));
                std::memset(d, 0, size_t(latency - k) * sizeof(float));
            }
            const IAudioStream* s = c < given.GetCount() ? given.GetAt(c) : nullptr;
            const float* src = s && !s->IsSilent() ? s->GetConstSamples() : nullptr;
            const int inc = s ? s->GetIncrement() : 0;
            for (int i = 0; i < n; ++i)
                d[latency + i] = src ? src[std::ptrdiff_t(i) * inc] : 0.0f;
        }
        source = &m_delayLines;
    }

    // Layout of the dry signal against the filter's outputs.
    const IIOConfiguration& io = m_filter->GetIOConfiguration();
    const int32_t in = io.GetInputs().GetCount();
    const int32_t out = io.GetOutputs().GetCount();
    if (in == 1 && out > 1) {
        const auto& buses = io.GetOutputBuses();
        const int32_t channels = buses.GetCount() > 0 ? buses.GetAt(0)->GetChannelsCount() : out;
        m_dryMap.SetSize(channels, false);
        for (int32_t c = 0; c < channels; ++c)
            m_dryMap.Set(c, source, 0);
        return m_dryMap;
    }
    const int32_t count = source->GetCount();
    int32_t m = count;
    if (io.GetInputBuses().GetCount() > 0)
        m = std::min(m, io.GetInputBuses().GetAt(0)->GetChannelsCount());
    if (io.GetOutputBuses().GetCount() > 0)
        m = std::min(m, io.GetOutputBuses().GetAt(0)->GetChannelsCount());
    if (m == count)
        return *source;
    m = std::max(m, 0);
    m_dryMap.SetSize(m, false);
    for (int32_t c = 0; c < m; ++c)
        m_dryMap.Set(c, source, c);
    return m_dryMap;
}

void CFilterBypassManager::SizeScratch(int32_t channels, int n)
{
    auto& scratch = m_scratch.GetStorage();
    scratch.SetSize(channels, false);
    for (int32_t c = 0; c < scratch.count; ++c)
        scratch.data[c].Resize(n, false);
}

void CFilterBypassManager::ProcessBypassed(const CProcessBlock& block, const CProcessBlock& work,
                                           const IConstAudioStreams& dry, bool mix)
{
    const int n = block.samplesCount;
    SizeScratch(OutputCount(), n);
    CProcessBlock tail = work;
    tail.inputs = nullptr;
    tail.outputs = &m_scratch;
    m_tailRunning = m_filter->ProcessSilentBlock(tail);
    if (!block.outputs)
        return;
    CopyStreamsAndClear(dry, *block.outputs, n);
    if (mix)
        AddStreams(m_scratch, *block.outputs, n);
}

void CFilterBypassManager::CrossfadeOutputs(const CProcessBlock& block, const IConstAudioStreams& dry, bool mix)
{
    const int n = block.samplesCount;
    float position = m_position;
    if (block.outputs) {
        if (!mix) {
            CrossfadeStreamsQuadratic(dry, m_scratch, *block.outputs, n, position, m_step);
        } else {
            CrossfadeStreams(dry, m_silentInputs, *block.outputs, n, position, m_step);
            AddStreams(m_scratch, *block.outputs, n);
        }
    }
    if (!block.outputs || block.outputs->GetCount() == 0) {
        // Nothing to write: the position still walks the block.
        for (int i = 0; i < n; ++i)
            position = std::max(std::min(position + m_step, 1.0f), 0.0f);
    }
    m_position = position;
    if (m_position <= 0.0f || m_position >= 1.0f)
        m_stable = true;
}

void CFilterBypassManager::Process(const CProcessBlock& block)
{
    m_primed |= block.samplesCount != 0;
    if (!m_filter)
        return;
    m_tailRunning = true;
    // The usual block: a running filter given its inputs, without latency, whose latency
    // did not move. Whether it handles bypass itself or not, it only runs the block.
    if (m_stable && m_active && block.inputs && !m_noDry && m_latency <= 0 && m_latencyLasting &&
        CLatencyNotice::GetChangesCount() == m_latencyCount) {
        m_filter->Process(block);
        return;
    }
    ProcessOther(block);
}

__attribute__((noinline)) void CFilterBypassManager::ProcessOther(const CProcessBlock& block)
{
    if (m_filter->HandlesBypass()) {
        m_filter->Process(block);
        return;
    }
    const int n = block.samplesCount;
    if (m_stable && m_active) {
        // A running filter (the usual block): as PrepareBlock and BuildDry below have it,
        // without what only a bypass or a transition reads.
        FollowLatency();
        if (!block.inputs || m_noDry)
            m_silentInputs = CEmptyStreams(InputCount(), n);
        if (!m_noDry && m_latency > 0)
            BuildDry(block.inputs ? *block.inputs : m_silentInputs, n);
        m_filter->Process(block);
        return;
    }
    CProcessBlock work;
    bool mix = false;
    PrepareBlock(block, work, mix, true);
    const IConstAudioStreams& inputs = block.inputs ? *block.inputs : m_silentInputs;
    const IConstAudioStreams& dry = BuildDry(inputs, n);

    if (m_stable && m_active) {
        m_filter->Process(work);
    } else if (m_stable) {
        ProcessBypassed(block, work, dry, mix);
    } else {
        SizeScratch(std::max(OutputCount(), InputCount()), n);
        auto& scratch = m_scratch.GetStorage();
        for (int32_t c = 0; c < scratch.count; ++c)
            ClearStreamSamples(scratch.data[c], n);
        // The filter hears its input faded in or out with the transition.
        float position = m_position;
        CrossfadeStreams(m_silentInputs, inputs, m_scratch, n, position, m_step);
        work.inputs = &m_scratch;
        work.outputs = &m_scratch;
        m_filter->Process(work);
        CrossfadeOutputs(block, dry, mix);
    }
}

bool CFilterBypassManager::ProcessSilentBlock(const CProcessBlock& block)
{
    if (!m_filter)
        return m_tailRunning;
    if (m_filter->HandlesBypass()) {
        m_tailRunning = m_filter->ProcessSilentBlock(block);
        return m_tailRunning;
    }
    CProcessBlock work;
    bool mix = false;
    PrepareBlock(block, work, mix, false);
    const int n = block.samplesCount;
    // The delay lines go on emitting the input of earlier blocks.
    const IConstAudioStreams& dry = BuildDry(m_silentInputs, n);

    if (m_stable && m_active) {
        m_tailRunning = m_filter->ProcessSilentBlock(work);
    } else if (m_stable) {
        ProcessBypassed(block, work, dry, mix);
    } else {
        SizeScratch(OutputCount(), n);
        work.outputs = &m_scratch;
        m_tailRunning = m_filter->ProcessSilentBlock(work);
        CrossfadeOutputs(block, dry, mix);
    }
    return m_tailRunning;
}

} // namespace Velk::Audio::DSP
