#pragma once

#include "audio/dsp/streams/IAudioStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velk::Audio::DSP {
struct CProcessBlock;
}

namespace Velk::Audio::DSP::Filters {

// Maker texts shared by the filters' product records.
extern const char* const kMakerName;
extern const char* const kMakerNotice;

// A unity-gain block: the inputs are copied to the outputs (outputs cleared
// when there are no inputs).
void PassThroughBlock(const CProcessBlock& block);

// A strided sample pointer of the per-sample engines.
struct CSampleCursor
{
    float* samples = nullptr;
    int increment = 0;
    int64_t position = 0;
};

// Frame buffer and cursors of a per-sample engine, sized outside processing.
template <class TFrame>
struct TFrameEngine
{
    std::vector<TFrame> frame;
    std::vector<CSampleCursor> readCursors;
    std::vector<CSampleCursor> writeCursors;

    void Configure(int inputs, int outputs)
    {
        inputs = inputs < 0 ? 0 : inputs;
        outputs = outputs < 0 ? 0 : outputs;
        frame.assign(std::size_t(inputs > outputs ? inputs : outputs), TFrame(0));
        readCursors.assign(std::size_t(inputs), CSampleCursor());
        writeCursors.assign(std::size_t(outputs), CSampleCursor());
    }

    // False when the block's lists cannot feed the configured channels.
    bool CanRun(const IConstAudioStreams* inputs, const IAudioStreams* outputs) const
    {
        if (!readCursors.empty() && (!inputs || inputs->GetCount() < int(readCursors.size())))
            return false;
        if (!writeCursors.empty() && (!outputs || outputs->GetCount() < int(writeCursors.size())))
            return false;
        return true;
    }

    // True when every output channel can be computed on its own: no output
    // shares a sample with an input or output of another index (interleaved
    // neighbours do not). Then channel-by-channel loops give exactly the
    // per-frame results.
    bool ChannelsIndependent(int n) const
    {
        if (n <= 0)
            return true;
        for (std::size_t o = 0; o < writeCursors.size(); ++o) {
            for (std::size_t c = 0; c < readCursors.size(); ++c)
                if (c != o && Collide(writeCursors[o], readCursors[c], n))
                    return false;
            for (std::size_t k = o + 1; k < writeCursors.size(); ++k)
                if (Collide(writeCursors[o], writeCursors[k], n))
                    return false;
        }
        return true;
    }

    // Per-frame path: reads the next frame from the inputs (channels past the
    // inputs read silence).
    void ReadFrame()
    {
        const std::size_t inputs = readCursors.size();
        for (std::size_t c = 0; c < inputs; ++c) {
            CSampleCursor& in = readCursors[c];
            frame[c] = TFrame(in.samples[in.position]);
            in.position += in.increment;
        }
        for (std::size_t c = inputs; c < writeCursors.size(); ++c)
            frame[c] = TFrame(0);
    }
    // Per-frame path: writes one sample of output `o` and moves on.
    void WriteSample(int o, float value)
    {
        CSampleCursor& out = writeCursors[std::size_t(o)];
        out.samples[out.position] = value;
        out.position += out.increment;
    }

    static bool Collide(const CSampleCursor& a, const CSampleCursor& b, int n)
    {
        const auto first = [](const CSampleCursor& s) { return reinterpret_cast<std::uintptr_t>(s.samples); };
        const auto last = [n](const CSampleCursor& s) {
            return reinterpret_cast<std::uintptr_t>(s.samples) +
                   std::uintptr_t(std::int64_t(n - 1) * (s.increment > 0 ? s.increment : 0)) * sizeof(float);
        };
        if (last(a) < first(b) || last(b) < first(a))
            return false;
        if (a.increment == b.increment && a.increment > 0) {
            const std::uintptr_t d = first(a) > first(b) ? first(a) - first(b) : first(b) - first(a);
            if (d % sizeof(float) == 0 && (d / sizeof(float)) % std::uintptr_t(a.increment) != 0)
                return false; // strided neighbours never meet
        }
        return true;
    }

    // Takes the streams' pointers; the outputs' silent flags are cleared.
    bool Attach(const IConstAudioStreams* inputs, IAudioStreams* outputs)
    {
        for (std::size_t c = 0; c < readCursors.size(); ++c) {
            const IAudioStream* s = inputs->GetAt(int32_t(c));
            readCursors[c].samples = const_cast<float*>(s->GetConstSamples());
            readCursors[c].increment = s->GetIncrement();
            readCursors[c].position = 0;
        }
        bool ok = true;
        for (std::size_t c = 0; c < writeCursors.size(); ++c) {
            IAudioStream* s = outputs->GetAt(int32_t(c));
            writeCursors[c].samples = s->GetSamples();
            writeCursors[c].increment = s->GetIncrement();
            writeCursors[c].position = 0;
            ok = ok && writeCursors[c].samples;
        }
        for (const auto& r : readCursors)
            ok = ok && r.samples;
        return ok;
    }
};

} // namespace Velk::Audio::DSP::Filters
