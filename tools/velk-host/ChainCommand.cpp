// velk-host chain: runs audio through the product core (the product-shaped
// filter chain: a parallel stage of a "Thru " level beside a send/receive
// chain, then an output gain and meter, behind its bypass manager), with a
// preset applied first, and writes the result as a float WAV file; the
// state after the run can be written as a preset.
#include "AudioCommand.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DrivenFilter.h"

#include "audio/plugin/core/CAudioPluginInternalsBase.h"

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
    CLI::Option* send = nullptr;
    double bypassAt = -1.0; // seconds; negative: never
    std::string preset;
    std::string writePreset;
    VelkHost::SAudioArguments audio;
};

// A factory preset by name, or a preset file by path.
void ApplyPreset(Velk::Audio::Plugin::CAudioPluginInternalsBase& core, const std::string& preset)
{
    Velk::Audio::Plugin::CPresetsManager& presets = core.GetPresetsManager();
    if (const Velk::Audio::Plugin::IPreset* factory = presets.FindFactoryPreset(preset.c_str())) {
        if (!presets.LoadPresetFile(factory->GetFilePath(), "Preset"))
            throw VelkHost::CFailure("the factory preset \"" + preset + "\" could not be read from " +
                                     factory->GetFilePath());
        return;
    }
    const bool isFile = preset.find('/') != std::string::npos ||
                        (preset.size() > 7 && preset.compare(preset.size() - 7, 7, ".preset") == 0);
    if (isFile) {
        if (!presets.LoadPresetFile(preset.c_str(), "Preset"))
            throw VelkHost::CFailure("--preset: " + preset + " is no readable preset file");
        return;
    }
    std::string names;
    const auto& list = presets.GetFactoryPresets();
    for (int i = 0; i < list.GetCount(); ++i)
        names += std::string(i ? ", \"" : "\"") + list.GetAt(i)->GetName() + "\"";
    throw VelkHost::CUsageError("--preset: no factory preset is named \"" + preset + "\" (factory presets: " +
                                (names.empty() ? std::string("none found in ") + core.GetDataPath().GetFactoryPresetsFolder()
                                               : names) +
                                "; a preset file is given by its path)");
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

    auto* built = new CFilterChain(5);
    BuildProductShapedChain(*built, channels);
    const IIOConfiguration& io = built->GetIOConfiguration();
    if (io.GetInputs().GetCount() != channels || io.GetOutputs().GetCount() != channels) {
        const std::string why = "the chain built for " + std::to_string(channels) + " channels takes " +
                                std::to_string(io.GetInputs().GetCount()) + " inputs and gives " +
                                std::to_string(io.GetOutputs().GetCount()) + " outputs, so " +
                                run.GetSource().GetName() + " cannot go through it";
        delete built;
        throw VelkHost::CFailure(why);
    }
    Velk::Audio::Plugin::CAudioPluginInternalsBase core(built, rate, VelkHost::kBlockSize);
    const IFilter& chain = core.GetFilter();
    const int send = core.FindInputParam("Send Gain");
    if (send < 0)
        throw VelkHost::CFailure("the chain has no \"Send Gain\" parameter");
    if (!arguments.preset.empty())
        ApplyPreset(core, arguments.preset);
    if (arguments.send && arguments.send->count() > 0)
        core.GetInputParam(send).SetValue(arguments.sendDb);

    bool bypassed = false;
    std::vector<const float*> in(size_t(channels), nullptr);
    std::vector<float*> out(size_t(channels), nullptr);
    auto process = [&](const VelkHost::SAudioBlock& block, int offset, int n) {
        if (n <= 0)
            return;
        for (int c = 0; c < channels; ++c) {
            in[size_t(c)] = block.inputs[c] + offset;
            out[size_t(c)] = block.outputs[c] + offset;
        }
        core.Process(in.data(), out.data(), n, nullptr, 0);
        core.Idle();
    };
    run.Stream(VelkHost::kBlockSize, [&](const VelkHost::SAudioBlock& block) {
        int done = 0;
        // The block is split where the bypass switches, so it starts on its frame.
        if (!bypassed && bypassFrame >= 0 && bypassFrame < block.start + block.frames) {
            done = int(bypassFrame - block.start);
            process(block, 0, done);
            core.SetBypass(true);
            bypassed = true;
        }
        process(block, done, block.frames - done);
    });
    // A stream's length is known only now.
    if (bypassFrame >= 0 && !bypassed)
        throw VelkHost::CUsageError(PastTheEnd(arguments.bypassAt, run.GetFrames(), rate));
    run.Commit();
    if (!arguments.writePreset.empty() && !core.SaveStateFile(arguments.writePreset.c_str(), "Preset"))
        throw VelkHost::CFailure("the preset could not be written to " + arguments.writePreset);

    char headline[160];
    const std::string presetNote =
        arguments.preset.empty() ? std::string() : std::string(", preset \"") + core.GetPresetsManager().GetCurrentPresetName() + "\"";
    std::snprintf(headline, sizeof headline, "chain%s, send %+.2f dB", presetNote.c_str(),
                  core.GetInputParam(send).GetValue());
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
    if (!arguments.writePreset.empty())
        run.GetReporter().Line("  state written to %s", arguments.writePreset.c_str());
    return VelkHost::FinishSummary("chain", VelkHost::kExitSuccess);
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
    arguments->send = AddNumber(command, "--send", arguments->sendDb,
                                "the send gain in dB (default 0, or the preset's)", sendRange.minimum,
                                sendRange.maximum, "dB");
    command.add_option("--preset", arguments->preset,
                       "a factory preset by name (\"Send -6 dB\") or a .preset file, applied first");
    command.add_option("--write-preset", arguments->writePreset, "write the state after the run as a .preset file")
        ->check(WritableOutput());
    AddNumber(command, "--bypass-at", arguments->bypassAt, "bypass the chain from this time of the input on (seconds)",
              0.0, kUnbounded, "s");
    command.SetRun([arguments] { return RunChain(*arguments); });
}

} // namespace VelkHost
