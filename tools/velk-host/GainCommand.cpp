// velk-host gain: runs a stereo gain, level and peak meter over audio in
// blocks, driven like the plug-in core drives a filter, and writes the result
// as a float WAV file.
#include "Commands.h"
#include "AudioInput.h"
#include "DrivenFilter.h"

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

// Process, or the silent path on an all-zero block.
void Run(VelkHost::CDrivenFilter& driven, const IConstAudioStreams* in, IAudioStreams* out, int n)
{
    const CProcessBlock block = driven.BeginBlock(in, out, n);
    if (in && AreStreamsBelow(*in, 0.0f))
        driven.filter.ProcessSilentBlock(block);
    else
        driven.filter.Process(block);
    driven.EndBlock();
}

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
    VelkHost::CDrivenFilter g(gain, rate, kBlock), l(level, rate, kBlock), m(meter, rate, kBlock);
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
        Run(g, &in, &out, n);
        Run(l, &out, &out, n);
        Run(m, &out, &none, n);
    }
    meter.UpdateOutputParams();
    const auto& values = meter.GetOutputParamsValues();
    std::printf("gain %+.2f dB, %d frames at %.0f Hz\n", gainDb, total, rate);
    for (int c = 0; c < 2; ++c)
        std::printf("channel %d: peak max %+.2f dB%s\n", c + 1, values.GetValue(4 * c + 2),
                    values.GetValue(4 * c + 3) > 0.5 ? " (clipped)" : "");
    return VelkHost::SaveOutput("gain", outputPath, output, 2);
}

} // namespace VelkHost
