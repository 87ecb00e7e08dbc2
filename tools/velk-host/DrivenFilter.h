#pragma once

// What the velk-host commands share: a filter driven block by block the way
// the plug-in core drives it, and the WAV output at the end.

#include "audio/dsp/core/CFilterProperties.h"
#include "audio/dsp/core/CSlopeMetadata.h"
#include "audio/dsp/core/FilterRecords.h"
#include "audio/dsp/core/IFilter.h"
#include "audio/dsp/data/CAudioData.h"

#include <cstdio>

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

// Writes the output (its streams were filled through views) as a float WAV
// file; 0 on success, 1 with a message on failure.
inline int SaveOutput(const char* command, const char* path, Velk::Audio::CAudioData& output, int channels)
{
    for (int c = 0; c < channels; ++c)
        output.GetStream(c).SetSilentFlag(false);
    if (!Velk::Audio::CAudioData::SaveToWAVFile(path, output)) {
        std::fprintf(stderr, "velk-host %s: cannot write '%s'\n", command, path);
        return 1;
    }
    return 0;
}

} // namespace VelkHost
