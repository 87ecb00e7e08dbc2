#pragma once

// What the velk-host commands share: a filter driven block by block the way
// the plug-in core drives it, over views of the host's channel buffers.

#include "audio/dsp/core/CFilterProperties.h"
#include "audio/dsp/core/CSlopeMetadata.h"
#include "audio/dsp/core/FilterRecords.h"
#include "audio/dsp/core/IFilter.h"
#include "audio/dsp/streams/CAudioStream.h"
#include "audio/dsp/streams/CAudioStreams.h"

#include <vector>

namespace VelkHost {

// A filter's property pair and slope limits. The first block commits the
// starting values; later blocks ramp toward the pending ones.
struct CDrivenFilter
{
    Velk::Audio::DSP::IFilter& filter;
    Velk::Audio::DSP::CFilterPropertiesVariations pair;
    Velk::Audio::DSP::CDynamicParamsValues rise, fall;
    bool first = true;

    // Initialises the filter (defaults loaded) for blocks of up to `blockSize`.
    CDrivenFilter(Velk::Audio::DSP::IFilter& f, double rate, int blockSize)
        : filter(f)
    {
        Velk::Audio::DSP::CFilterInitConfig config;
        config.loadDefaults = true;
        config.blockSize = blockSize;
        filter.Init(rate, config);
        InitForFilter(pair, filter, 1);
        ComputeSlopeLimits(filter, rate, rise, fall);
    }

    // The next block to process; pass it on, then call EndBlock.
    Velk::Audio::DSP::CProcessBlock BeginBlock(const Velk::Audio::DSP::IConstAudioStreams* in,
                                               Velk::Audio::DSP::IAudioStreams* out, int n)
    {
        if (first) {
            CommitChanges(pair, false);
            first = false;
        } else {
            ResetDirty(pair.GetCurrentSet());
            ComputeRamps(pair, n, &rise, &fall);
        }
        Velk::Audio::DSP::CProcessBlock block;
        block.inputs = in;
        block.outputs = out;
        block.samplesCount = n;
        block.variations = &pair;
        block.hostFlag = 1;
        return block;
    }
    void EndBlock() { CommitChanges(pair, true); }
};

// Stream views over channel buffers, made anew for every block: a view keeps
// its silent flag, and a flag left set would stop the next block's samples
// from being cleared.
class CChannelViews
{
public:
    explicit CChannelViews(int channels)
        : m_views(size_t(channels))
        , m_streams(m_views.data(), channels)
    {
    }
    CChannelViews(const CChannelViews&) = delete;
    CChannelViews& operator=(const CChannelViews&) = delete;

    // `n` frames from `offset` of every buffer.
    Velk::Audio::DSP::CAudioStreams& Point(float* const* buffers, int offset, int n)
    {
        for (size_t c = 0; c < m_views.size(); ++c)
            m_views[c] = Velk::Audio::DSP::CAudioStream(buffers[c] + offset, n);
        return m_streams;
    }

private:
    std::vector<Velk::Audio::DSP::CAudioStream> m_views;
    Velk::Audio::DSP::CAudioStreams m_streams;
};

// Blocks of the size the filters are initialised for; the last block of a
// file, and the two parts of a block split at a bypass switch, are shorter.
inline constexpr int kBlockSize = 512;

} // namespace VelkHost
