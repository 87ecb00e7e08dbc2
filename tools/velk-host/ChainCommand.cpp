// velk-host chain: runs audio through the product-shaped filter chain (a
// parallel stage of a "Thru " level beside a send/receive chain, then an
// output gain and meter) behind a bypass manager, driven like the plug-in
// core drives it, and writes the result as a float WAV file.
#include "AudioCommand.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DrivenFilter.h"

#include "audio/dsp/aggregate/ProductShapedChain.h"
#include "audio/dsp/bypass/CFilterBypassManager.h"
#include "audio/dsp/filters/CGain.h"
#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/dsp/streams/StreamFunctions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

using namespace Velk::Audio::DSP;

namespace {

struct SChainArguments
{
    double sendDb = 0.0;
    double bypassAt = -1.0; // seconds; negative: never
    VelkHost::SAudioArguments audio;
};

int FindParam(const IFilter& filter, const char* name)
{
    for (int i = 0; i < filter.GetParams().GetCount(); ++i)
        if (std::strcmp(filter.GetParams().GetAt(i)->GetName(), name) == 0)
            return i;
    return -1;
}

std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

std::string PastTheEnd(double bypassAt, int64_t frames, double rate)
{
    char at[32];
    std::snprintf(at, sizeof at, "%.10g s", bypassAt);
    return std::string("--bypass-at: ") + at + " is not within the input, which ends at " +
           Seconds(double(frames) / rate);
}

int RunChain(const SChainArguments& arguments)
{
    VelkHost::CAudioRun run("chain", arguments.audio);
    const int channels = run.GetChannels();
    const double rate = run.GetSampleRate();
    const int64_t knownFrames = run.GetSource().GetFrames();
    // The bypass switches at the first frame at or after the time given.
    const double bypassPosition = std::ceil(arguments.bypassAt * rate);
    const int64_t bypassFrame = arguments.bypassAt < 0.0 ? -1
                                : bypassPosition < 0x1p62 ? int64_t(bypassPosition)
                                                          : std::numeric_limits<int64_t>::max();
    if (bypassFrame >= 0 && knownFrames >= 0 && bypassFrame >= knownFrames)
        throw VelkHost::CUsageError(PastTheEnd(arguments.bypassAt, knownFrames, rate));

    CFilterChain chain(5);
    BuildProductShapedChain(chain, channels);
    const IIOConfiguration& io = chain.GetIOConfiguration();
    if (io.GetInputs().GetCount() != channels || io.GetOutputs().GetCount() != channels)
        throw VelkHost::CFailure("the chain built for " + std::to_string(channels) + " channels takes " +
                                 std::to_string(io.GetInputs().GetCount()) + " inputs and gives " +
                                 std::to_string(io.GetOutputs().GetCount()) + " outputs, so " +
                                 run.GetSource().GetName() + " cannot go through it");
    VelkHost::CDrivenFilter driven(chain, rate, VelkHost::kBlockSize);
    const int send = FindParam(chain, "Send Gain");
    if (send < 0)
        throw VelkHost::CFailure("the chain has no \"Send Gain\" parameter");
    driven.pair.GetPendingSet().SetParam(send, arguments.sendDb);
    CFilterBypassManager bypass;
    bypass.SetFadeTime(10.0);
    bypass.Init(&chain, rate, VelkHost::kBlockSize);

    VelkHost::CChannelViews inViews(channels), outViews(channels);
    bool bypassed = false;
    auto process = [&](const VelkHost::SAudioBlock& block, int offset, int n) {
        if (n <= 0)
            return;
        CAudioStreams& in = inViews.Point(block.inputs, offset, n);
        CAudioStreams& out = outViews.Point(block.outputs, offset, n);
        const CProcessBlock processBlock = driven.BeginBlock(&in, &out, n);
        if (AreStreamsBelow(in, 1e-10f))
            bypass.ProcessSilentBlock(processBlock);
        else
            bypass.Process(processBlock);
        driven.EndBlock();
    };
    run.Stream(VelkHost::kBlockSize, [&](const VelkHost::SAudioBlock& block) {
        int done = 0;
        // The block is split where the bypass switches, so it starts on its frame.
        if (!bypassed && bypassFrame >= 0 && bypassFrame < block.start + block.frames) {
            done = int(bypassFrame - block.start);
            process(block, 0, done);
            bypass.SetBypass(true);
            bypassed = true;
        }
        process(block, done, block.frames - done);
    });
    // A stream's length is known only now.
    if (bypassFrame >= 0 && !bypassed)
        throw VelkHost::CUsageError(PastTheEnd(arguments.bypassAt, run.GetFrames(), rate));
    run.Commit();

    chain.UpdateOutputParams();
    char headline[96];
    std::snprintf(headline, sizeof headline, "chain, send %+.2f dB", arguments.sendDb);
    const std::string bypassNote = bypassed ? ", bypassed from " + Seconds(double(bypassFrame) / rate) : std::string();
    run.GetReporter().Line("%s%s: %s", headline, bypassNote.c_str(), run.DescribeRun().c_str());
    run.PrintLevels(nullptr);
    const auto& names = chain.GetPrivateOutputParams();
    const auto& values = chain.GetPrivateOutputParamsValues();
    std::string meters;
    for (int i = 0; i < names.GetCount(); ++i)
        if (std::strncmp(names.GetAt(i)->GetName(), "Out ", 4) == 0) {
            char reading[96];
            std::snprintf(reading, sizeof reading, "%s%s %+.2f", meters.empty() ? "" : ", ",
                          names.GetAt(i)->GetName(), values.GetValue(i));
            meters += reading;
        }
    run.GetReporter().Line("  output meter: %s", meters.c_str());
    return VelkHost::kExitSuccess;
}

} // namespace

namespace VelkHost {

void RegisterChainCommand(CLI::App& tool)
{
    auto arguments = std::make_shared<SChainArguments>();
    CCommand& command = AddCommand(tool, "chain",
                                   "Run the input through the product-shaped filter chain behind its bypass manager "
                                   "and write the result as a float WAV file.");
    AddAudioArguments(command, arguments->audio);
    const Filters::CGainSettings sendRange;
    AddNumber(command, "--send", arguments->sendDb, "the send gain in dB (default 0)", sendRange.minimum,
              sendRange.maximum, "dB");
    AddNumber(command, "--bypass-at", arguments->bypassAt, "bypass the chain from this time of the input on (seconds)",
              0.0, kUnbounded, "s");
    command.SetRun([arguments] { return RunChain(*arguments); });
}

} // namespace VelkHost
