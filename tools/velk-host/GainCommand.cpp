// velk-host gain: runs a gain, a level and a peak meter over every channel of
// the input in blocks, driven like the plug-in core drives a filter, and
// writes the result as a float WAV file.
#include "AudioCommand.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DrivenFilter.h"

#include "audio/dsp/filters/CGain.h"
#include "audio/dsp/filters/CLevel.h"
#include "audio/dsp/filters/CPeakMeter.h"
#include "audio/dsp/streams/StreamFunctions.h"

#include <cstdio>
#include <memory>

using namespace Velk::Audio::DSP;
using namespace Velk::Audio::DSP::Filters;

namespace {

constexpr double kMinimumDb = -60.0;
constexpr double kMaximumDb = 24.0;

struct SGainArguments
{
    double gainDb = 0.0;
    VelkHost::SAudioArguments audio;
};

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

int RunGain(const SGainArguments& arguments)
{
    VelkHost::CAudioRun run("gain", arguments.audio);
    const int channels = run.GetChannels();
    const double rate = run.GetSampleRate();

    CGainSettings settings;
    settings.channels = channels;
    settings.minimum = kMinimumDb;
    settings.maximum = kMaximumDb;
    CGain gain(settings);
    CLevel level(channels);
    CPeakMeter meter(channels, -60.0, 0.0, 6.0, false, false);
    VelkHost::CDrivenFilter g(gain, rate, VelkHost::kBlockSize), l(level, rate, VelkHost::kBlockSize),
        m(meter, rate, VelkHost::kBlockSize);
    g.pair.GetPendingSet().SetParam(0, arguments.gainDb);

    VelkHost::CChannelViews inViews(channels), outViews(channels);
    CAudioStreams none;
    run.Stream(VelkHost::kBlockSize, [&](const VelkHost::SAudioBlock& block) {
        CAudioStreams& in = inViews.Point(block.inputs, 0, block.frames);
        CAudioStreams& out = outViews.Point(block.outputs, 0, block.frames);
        Run(g, &in, &out, block.frames);
        Run(l, &out, &out, block.frames);
        Run(m, &out, &none, block.frames);
    });
    run.Commit();

    meter.UpdateOutputParams();
    const auto& values = meter.GetOutputParamsValues();
    run.GetReporter().Line("gain %+.2f dB: %s", arguments.gainDb, run.DescribeRun().c_str());
    run.PrintLevels([&values](int c) {
        char text[64];
        std::snprintf(text, sizeof text, "meter peak max %+.2f dB%s", values.GetValue(4 * c + 2),
                      values.GetValue(4 * c + 3) > 0.5 ? " (clipped)" : "");
        return std::string(text);
    });
    return VelkHost::FinishSummary("gain", VelkHost::kExitSuccess);
}

} // namespace

namespace VelkHost {

void RegisterGainCommand(CLI::App& tool)
{
    auto arguments = std::make_shared<SGainArguments>();
    CCommand& command = AddCommand(tool, "gain",
                                   "Run a gain, a level and a peak meter over every channel of the input and write the "
                                   "result as a float WAV file.");
    AddNumber(command, "decibels", arguments->gainDb, "the gain in dB", kMinimumDb, kMaximumDb, "dB")->required();
    AddAudioArguments(command, arguments->audio);
    command.SetRun([arguments] { return RunGain(*arguments); });
}

} // namespace VelkHost
