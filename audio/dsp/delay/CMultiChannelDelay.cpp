#include "audio/dsp/delay/CMultiChannelDelay.h"

#include "audio/dsp/streams/StreamFunctions.h"

#include <algorithm>
#include <cstddef>

namespace Velk::Audio::DSP {
namespace {

// Runs n samples of one line (delay >= 1, ring non-empty). The read comes
// before the write, so input and output may be the same stream.
void DelaySamples(CMultiChannelDelay::CDelayLine& line, const float* in, int inInc, float* out, int outInc, int n)
{
    float* r = line.ring.samples.get();
    const int32_t m = line.ring.mask;
    int32_t p = line.ring.position;
    const int32_t d = line.delay;
    for (int i = 0; i < n; ++i) {
        const float value = in ? in[std::ptrdiff_t(i) * inInc] : 0.0f;
        const float delayed = r[(p - d + 1) & m];
        p = (p + 1) & m;
        r[p] = value;
        if (out)
            out[std::ptrdiff_t(i) * outInc] = delayed;
    }
    line.ring.position = p;
}

} // namespace

CMultiChannelDelay::CMultiChannelDelay(int32_t channels)
    : m_lines(size_t(std::max(channels, 0)))
{
}

void CMultiChannelDelay::Init(int32_t minimumLength, int32_t channels)
{
    if (channels >= 0)
        SetChannelCount(channels);
    m_minimumLength = minimumLength < 1 ? 0 : minimumLength;
    EnsureLength(m_minimumLength);
    Clear();
}

void CMultiChannelDelay::SetChannelCount(int32_t n)
{
    m_uniformDelay = -1;
    m_lines.resize(size_t(std::max(n, 0)));
    NoteIdle();
}

void CMultiChannelDelay::Clear()
{
    for (auto& line : m_lines)
        line.Zero();
    m_silentSamples = 0;
    NoteIdle();
}

void CMultiChannelDelay::NoteIdle()
{
    bool idle = true;
    for (const CDelayLine& line : m_lines)
        idle = idle && (line.delay < 1 || line.ring.GetCount() == 0) && line.cleared;
    m_idle = idle;
}

void CMultiChannelDelay::ChangeDelay(int32_t d)
{
    d = std::max(d, 0);
    if (d == m_uniformDelay)
        return;
    const int32_t length = RingLength(d);
    bool resize = false;
    for (auto& line : m_lines) {
        line.delay = d;
        resize = resize || line.ring.GetCount() != length;
    }
    if (resize)
        EnsureLength(d);
    m_uniformDelay = d;
    NoteIdle();
}

void CMultiChannelDelay::SetChannelDelay(int32_t channel, int32_t d)
{
    if (channel >= 0 && channel < int32_t(m_lines.size())) {
        m_lines[size_t(channel)].delay = std::max(d, 0);
        m_uniformDelay = -1;
        NoteIdle();
    }
}

void CMultiChannelDelay::EnsureLength(int32_t d)
{
    const int32_t length = RingLength(d);
    m_uniformDelay = -1;
    for (auto& line : m_lines) {
        if (length == line.ring.GetCount())
            continue;
        line.ring.SetCount(length);
        line.Zero();
    }
    NoteIdle();
}

void CMultiChannelDelay::RunBlock(const CProcessBlock& block)
{
    if (!block.inputs) {
        ProcessSilentBlock(block);
        return;
    }
    if (!block.outputs)
        return;
    m_silentSamples = 0;
    if (static_cast<const IConstAudioStreams*>(block.outputs) == block.inputs) {
        // In place with no delay on any line: nothing to move.
        NoteIdle();
        if (m_idle)
            return;
    }
    const int n = block.samplesCount;
    const int32_t lines = int32_t(m_lines.size());
    const int32_t outputs = block.outputs->GetCount();
    const int32_t common = std::min({lines, outputs, block.inputs->GetCount()});
    for (int32_t k = 0; k < common; ++k) {
        CDelayLine& line = m_lines[size_t(k)];
        const IAudioStream& in = *block.inputs->GetAt(k);
        IAudioStream& out = *block.outputs->GetAt(k);
        if (line.delay < 1 || line.ring.GetCount() == 0) {
            if (!line.cleared)
                line.Zero();
            CopyStream(in, out, n);
            continue;
        }
        line.cleared = false;
        // A silent input holds zeros whatever its buffer says.
        const float* src = in.IsSilent() ? nullptr : in.GetConstSamples();
        const int inInc = in.GetIncrement();
        float* dst = out.GetSamples();
        const int outInc = out.GetIncrement();
        if (outInc == 0 && &in != &out) {
            // A one-value output (an unconnected channel): keep the ring moving.
            DelaySamples(line, src, inInc, nullptr, 0, n);
            continue;
        }
        DelaySamples(line, src, inInc, dst, outInc, n);
    }
    for (int32_t k = common; k < std::min(lines, outputs); ++k)
        block.outputs->GetAt(k)->SetSilent(true);
    NoteIdle();
}

bool CMultiChannelDelay::ProcessSilentBlock(const CProcessBlock& block)
{
    if (!block.outputs)
        return false;
    const int n = block.samplesCount;
    const int32_t count = std::min(int32_t(m_lines.size()), block.outputs->GetCount());
    bool result = false;
    for (int32_t i = 0; i < count; ++i) {
        CDelayLine& line = m_lines[size_t(i)];
        IAudioStream& out = *block.outputs->GetAt(i);
        if (line.delay < 1 || line.ring.GetCount() == 0) {
            if (!line.cleared)
                line.Zero();
            ClearStreamSamples(out, n);
        } else {
            line.cleared = false;
            float* dst = out.GetSamples();
            const int outInc = out.GetIncrement();
            DelaySamples(line, nullptr, 0, outInc == 0 ? nullptr : dst, outInc, n);
        }
        if (m_silentSamples < line.delay)
            result = true;
    }
    if (result && n > 0)
        m_silentSamples = int32_t(std::min<int64_t>(int64_t(m_silentSamples) + n, INT32_MAX));
    NoteIdle();
    return result;
}

void CMultiChannelDelay::Feed(const CProcessBlock& block)
{
    if (block.inputs) {
        const int32_t count = std::min(int32_t(m_lines.size()), block.inputs->GetCount());
        for (int32_t k = 0; k < count; ++k) {
            CDelayLine& line = m_lines[size_t(k)];
            if (line.ring.GetCount() == 0)
                continue;
            const IAudioStream& in = *block.inputs->GetAt(k);
            const float* src = in.IsSilent() ? nullptr : in.GetConstSamples();
            float* r = line.ring.samples.get();
            const int32_t m = line.ring.mask;
            int32_t p = line.ring.position;
            const int inc = in.GetIncrement();
            for (int i = 0; i < block.samplesCount; ++i) {
                p = (p + 1) & m;
                r[p] = src ? src[std::ptrdiff_t(i) * inc] : 0.0f;
            }
            line.ring.position = p;
            line.cleared = false;
        }
        NoteIdle();
    }
    m_silentSamples = 0;
}

} // namespace Velk::Audio::DSP
