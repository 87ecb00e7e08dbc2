// velk-host gain: runs a stereo gain, level and peak meter over audio in
// blocks, driven like the plug-in core drives a filter, and writes the result
// as a float WAV file.
#include "Commands.h"
#include "AudioInput.h"

#include "audio/dsp/core/CFilterProperties.h"
#include "audio/dsp/core/CSlopeMetadata.h"
#include "audio/dsp/data/CAudioData.h"
#include "audio/dsp/filters/CGain.h"
#include "audio/dsp/filters/CLevel.h"
#include "audio/dsp/filters/CPeakMeter.h"
#include "audio/dsp/streams/CAudioStreams.h"
#include "audio/dsp/streams/StreamFunctions.h"


#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Velk::Audio;
using namespace Velk::Audio::DSP;
using namespace Velk::Audio::DSP::Filters;

namespace {

constexpr int kBlock = 512;

struct CDriven
{
    IFilter& filter;
    CFilterPropertiesVariations pair;
    CDynamicParamsValues rise, fall;
    bool first = true;

    CDriven(IFilter& f, double rate)
        : filter(f)
    {
        CFilterInitConfig config;
        config.loadDefaults = true;
        config.blockSize = kBlock;
        filter.Init(rate, config);
        InitForFilter(pair, filter, 1);
        ComputeSlopeLimits(filter, rate, rise, fall);
    }
    void Run(const IConstAudioStreams* in, IAudioStreams* out, int n)
    {
        if (first) {
            CommitChanges(pair, false);
            first = false;
        } else {
            ResetDirty(pair.GetCurrentSet());
            ComputeRamps(pair, n, &rise, &fall);
        }
        CProcessBlock block;
        block.inputs = in;
        block.outputs = out;
        block.samplesCount = n;
        block.variations = &pair;
        block.hostFlag = 1;
        if (in && AreStreamsBelow(*in, 0.0f))
            filter.ProcessSilentBlock(block);
        else
            filter.Process(block);
        CommitChanges(pair, true);
    }
};

// Interleaved stereo frames from the input (a mono file feeds both channels).
bool LoadInput(const char* path, std::vector<float>& frames, double& rate)
{
    std::vector<std::vector<float>> channels;
    if (!VelkHost::ReadAudioInput("gain", path, 64, channels, rate))
        return false;
    const std::vector<float>& left = channels[0];
    const std::vector<float>& right = channels.size() > 1 ? channels[1] : channels[0];
    frames.assign(left.size() * 2, 0.0f);
    for (size_t i = 0; i < left.size(); ++i) {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right[i];
    }
    return true;
}

} // namespace

namespace VelkHost {

int RunGain(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: velk-host gain <gain dB> <output.wav> [input audio file]\n");
        return 2;
    }
    const double gainDb = std::atof(argv[0]);
    const char* outputPath = argv[1];
    std::vector<float> frames;
    double rate = 0.0;
    if (!LoadInput(argc > 2 ? argv[2] : nullptr, frames, rate))
        return 1;
    const int total = int(frames.size() / 2);

    CGainSettings settings;
    settings.channels = 2;
    settings.minimum = -60.0;
    settings.maximum = 24.0;
    CGain gain(settings);
    CLevel level(2);
    CPeakMeter meter(2, -60.0, 0.0, 6.0, false, false);
    CDriven g(gain, rate), l(level, rate), m(meter, rate);
    g.pair.GetPendingSet().SetParam(0, gainDb);

    // The host's buffers: interleaved input, separate output channels.
    CAudioData output;
    output.SetSampleRate(rate);
    output.AllocateSeparate(2, total);
    CAudioStream inViews[2], outViews[2];
    CAudioStreams in(inViews, 2), out(outViews, 2), none;
    for (int start = 0; start < total; start += kBlock) {
        const int n = std::min(kBlock, total - start);
        for (int c = 0; c < 2; ++c) {
            inViews[c] = CAudioStream(frames.data() + size_t(2 * start), n, c, 2);
            outViews[c] = CAudioStream(output.GetStream(c).GetBuffer() + start, n);
        }
        g.Run(&in, &out, n);
        l.Run(&out, &out, n);
        m.Run(&out, &none, n);
    }
    meter.UpdateOutputParams();
    const auto& values = meter.GetOutputParamsValues();
    std::printf("gain %+.2f dB, %d frames at %.0f Hz\n", gainDb, total, rate);
    for (int c = 0; c < 2; ++c)
        std::printf("channel %d: peak max %+.2f dB%s\n", c + 1, values.GetValue(4 * c + 2),
                    values.GetValue(4 * c + 3) > 0.5 ? " (clipped)" : "");
    // The output streams were written block by block through views.
    for (int c = 0; c < 2; ++c)
        output.GetStream(c).SetSilentFlag(false);
    if (!CAudioData::SaveToWAVFile(outputPath, output)) {
        std::fprintf(stderr, "velk-host gain: cannot write '%s'\n", outputPath);
        return 1;
    }
    return 0;
}

} // namespace VelkHost
