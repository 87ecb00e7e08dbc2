// velk-host plugin: runs an audio file (and a MIDI file) through a hosted VST2
// or VST3 plug-in, optionally with parameter values and a preset, into a float
// WAV file; or lists the plug-in's parameters.
#include "AudioCommand.h"
#include "CommandLine.h"
#include "Commands.h"
#include "SanitizerDefaults.h"
#include "DrivenFilter.h"
#include "MidiFile.h"

#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/dsp/midi/CBufferMIDITarget.h"
#include "audio/pluginhost/core/HostingUtilities.h"
#include "audio/pluginhost/module/PluginModule.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "audio/pluginhost/vst3/VST3Host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace PH = Velk::Audio::PluginHost;
using Velk::Audio::Plugin::IAudioPlugin;

namespace {

constexpr double kMidiOnlyRate = 48000.0;
constexpr double kMaxTailSeconds = 3600.0;
constexpr double kMaxLatencySeconds = 60.0;
constexpr int32_t kInstrumentCategory = 1;

struct SPluginArguments
{
    std::string module;
    std::string id;
    std::vector<std::string> params;
    std::string preset;
    std::string midi;
    double tail = 0.0;
    bool listParams = false;
    bool allowNonFinite = false;
    VelkHost::SAudioArguments audio;
};

bool IsVST3(const std::string& path)
{
    return std::filesystem::path(path).extension() == ".vst3";
}

std::string LoadFailure(const char* format, const std::string& module)
{
    const std::string why = PH::GetPluginModuleError();
    return std::string("could not load the ") + format + " plug-in from '" + module + "'" + (why.empty() ? "" : ": " + why);
}

std::unique_ptr<IAudioPlugin> LoadPlugin(const SPluginArguments& a)
{
    if (IsVST3(a.module)) {
        Velk::Audio::VST3Host::CVST3ClassId id;
        if (!a.id.empty()) {
            if (!Velk::Audio::VST3Host::CVST3ClassId::FromString(a.id.c_str(), id))
                throw VelkHost::CUsageError("--id: a VST3 class identifier is 32 hexadecimal digits");
        } else {
            Velk::Audio::VST3Host::CVST3ShellIterator classes(a.module.c_str());
            classes.First();
            if (classes.IsDone()) {
                if (!PH::GetPluginModuleError().empty())
                    throw VelkHost::CFailure(LoadFailure("VST3", a.module));
                throw VelkHost::CFailure("'" + a.module + "' holds no VST3 audio class");
            }
            id = classes.GetCurrentClassId();
        }
        std::unique_ptr<IAudioPlugin> plugin(Velk::Audio::VST3Host::LoadVST3Plugin(a.module.c_str(), id));
        if (!plugin)
            throw VelkHost::CFailure(LoadFailure("VST3", a.module));
        return plugin;
    }
    int32_t shellId = 0;
    if (!a.id.empty() && !Velk::Audio::VSTHost::ParseVSTUniqueID(a.id.c_str(), shellId))
        throw VelkHost::CUsageError("--id: a VST2 identifier is a whole number or four characters (as `plugins` "
                                    "lists it)");
    std::unique_ptr<IAudioPlugin> plugin(Velk::Audio::VSTHost::LoadVSTPlugin(a.module.c_str(), shellId));
    if (!plugin)
        throw VelkHost::CFailure(LoadFailure("VST2", a.module));
    return plugin;
}

// A parameter as the tool shows and checks it; the index is the one
// SetParamValue takes, the range in plain values.
struct SParam
{
    std::string identifier;
    std::string name;
    std::string unit;
    double min = 0.0;
    double max = 1.0;
    double defaultValue = 0.0;
    bool hidden = false;
    bool readOnly = false;
};

std::vector<SParam> DescribeParams(IAudioPlugin& plugin, bool vst3)
{
    std::vector<SParam> out;
    if (vst3) {
        const int32_t count = Velk::Audio::VST3Host::GetVST3ParamCount(&plugin);
        for (int32_t i = 0; i < count; ++i) {
            Velk::Audio::VST3Host::CVST3ParamFacts facts;
            if (!Velk::Audio::VST3Host::GetVST3ParamFacts(&plugin, i, facts))
                continue;
            out.push_back({std::to_string(facts.id), facts.name, facts.unit, facts.min, facts.max, facts.defaultValue,
                           facts.hidden, facts.readOnly});
        }
        return out;
    }
    const Velk::Audio::Plugin::IPluginParams* list = plugin.GetProcessor()->GetParams();
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        const auto& info = list->GetAt(i)->GetInfo();
        // A VST 2.x parameter is known by its index; its value is 0 to 1.
        out.push_back({std::to_string(i), info.GetName() ? info.GetName() : "", info.GetUnit() ? info.GetUnit() : "",
                       info.GetMin(), info.GetMax(), info.GetDefault(), false, false});
    }
    return out;
}

std::string Number(double value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

int ListParams(IAudioPlugin& plugin, bool vst3)
{
    const std::vector<SParam> params = DescribeParams(plugin, vst3);
    std::printf("index\tidentifier\tname\tminimum\tmaximum\tdefault\tflags\n");
    for (size_t i = 0; i < params.size(); ++i) {
        const SParam& p = params[i];
        std::string flags;
        if (p.hidden)
            flags = "hidden";
        if (p.readOnly)
            flags += flags.empty() ? "read-only" : ",read-only";
        const std::string name = p.unit.empty() ? p.name : p.name + " (" + p.unit + ")";
        std::printf("%zu\t%s\t%s\t%s\t%s\t%s\t%s\n", i, p.identifier.c_str(), name.c_str(), Number(p.min).c_str(),
                    Number(p.max).c_str(), Number(p.defaultValue).c_str(), flags.empty() ? "-" : flags.c_str());
    }
    std::fflush(stdout);
    return VelkHost::kExitSuccess;
}

void ApplyParams(IAudioPlugin& plugin, bool vst3, const std::vector<std::string>& texts)
{
    if (texts.empty())
        return;
    const std::vector<SParam> params = DescribeParams(plugin, vst3);
    Velk::Audio::Plugin::IAudioProcessor& processor = *plugin.GetProcessor();
    for (const std::string& text : texts) {
        const size_t eq = text.find('=');
        double index = 0.0, value = 0.0;
        std::string why;
        if (eq == std::string::npos || !VelkHost::ParseNumber(text.substr(0, eq), index, why) ||
            !VelkHost::ParseNumber(text.substr(eq + 1), value, why) || index < 0 || index > 1e9 ||
            index != std::floor(index))
            throw VelkHost::CUsageError("--param takes index=value, e.g. 0=0.5 (got '" + text + "')");
        if (size_t(index) >= params.size())
            throw VelkHost::CUsageError("--param " + text + ": the plug-in has " + std::to_string(params.size()) +
                                        " parameters (see --list-params)");
        const SParam& p = params[size_t(index)];
        const std::string named = "parameter " + std::to_string(size_t(index)) + " '" + p.name + "'";
        if (p.readOnly)
            throw VelkHost::CUsageError("--param " + text + ": " + named + " is read-only");
        const double low = std::min(p.min, p.max), high = std::max(p.min, p.max);
        if (!(value >= low && value <= high))
            throw VelkHost::CUsageError("--param " + text + ": " + named + " takes " + Number(low) + " to " +
                                        Number(high));
        processor.SetParamValue(int32_t(index), value);
    }
}

// Refuses a preset that left a parameter without a number.
void CheckParamsFinite(IAudioPlugin& plugin, const std::string& preset)
{
    const Velk::Audio::Plugin::IPluginParams* list = plugin.GetProcessor()->GetParams();
    for (int32_t i = 0; list && i < list->GetCount(); ++i)
        if (!std::isfinite(list->GetAt(i)->GetValue()))
            throw VelkHost::CFailure("the preset '" + preset + "' gives parameter " + std::to_string(i) +
                                     " a value that is not a finite number");
}

// Where each channel of the output comes from: the plug-in's outputs first,
// then the file's channels beyond the plug-in's inputs, unchanged.
struct SChannelPlan
{
    int fileChannels = 0;
    int pluginInputs = 0;
    int pluginOutputs = 0;
    int PassThrough() const { return std::max(0, fileChannels - pluginInputs); }
    int OutputChannels() const { return pluginOutputs + PassThrough(); }

    std::string Describe() const
    {
        std::string text = "channels: input " + std::to_string(fileChannels) + ", plug-in " +
                           std::to_string(pluginInputs) + " in / " + std::to_string(pluginOutputs) + " out; output " +
                           std::to_string(OutputChannels()) + " (";
        text += pluginOutputs == 0 ? "none from the plug-in"
                                   : (pluginOutputs == 1 ? "1" : "1-" + std::to_string(pluginOutputs)) +
                                         " from the plug-in";
        if (PassThrough() > 0) {
            const int first = pluginOutputs + 1, last = OutputChannels();
            const int firstFile = pluginInputs + 1;
            text += ", " + (first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last)) +
                    " = input " + (PassThrough() == 1 ? "channel " + std::to_string(firstFile)
                                                      : "channels " + std::to_string(firstFile) + "-" +
                                                            std::to_string(fileChannels)) +
                    " passed through unchanged";
        }
        text += ")";
        if (fileChannels < pluginInputs)
            text += fileChannels + 1 == pluginInputs
                        ? "; plug-in input " + std::to_string(pluginInputs) + " gets silence"
                        : "; plug-in inputs " + std::to_string(fileChannels + 1) + "-" + std::to_string(pluginInputs) +
                              " get silence";
        return text;
    }
};

// The audio the plug-in is fed: a file (or the tone), or nothing but a length
// when only MIDI drives it.
class CInput
{
public:
    CInput(const VelkHost::SAudioArguments& a, bool midiOnly)
    {
        if (a.tone) {
            m_source = std::make_unique<VelkHost::CAudioSource>();
        } else if (!a.input.empty()) {
            VelkHost::CheckOutputIsNotInput(a.input, a.output);
            m_source = std::make_unique<VelkHost::CAudioSource>(a.input);
        } else if (!midiOnly) {
            throw VelkHost::CUsageError("input is required: an audio file, - for standard input, or --tone "
                                        "(an instrument may have --midi alone)");
        }
    }
    bool HasAudio() const { return m_source != nullptr; }
    int GetChannels() const { return m_source ? m_source->GetChannels() : 0; }
    double GetSampleRate() const { return m_source ? m_source->GetSampleRate() : kMidiOnlyRate; }
    std::string GetName() const { return m_source ? m_source->GetName() : "no audio input"; }
    int64_t GetFrames() const { return m_source ? m_source->GetFrames() : m_midiFrames; }
    std::vector<int> GetChannelMap() const { return m_source ? m_source->GetChannelMap() : std::vector<int>(); }
    VelkHost::CAudioSource* GetSource() { return m_source.get(); }
    void SetMidiFrames(int64_t frames) { m_midiFrames = frames; }

private:
    std::unique_ptr<VelkHost::CAudioSource> m_source;
    int64_t m_midiFrames = 0;
};

int RunPlugin(const SPluginArguments& arguments)
{
    // Plug-ins' own memory stays out of the sanitizer build's leak report.
    if (VelkHost::IsLeakCheckedBuild())
        PH::KeepPluginModulesMapped(true);
    VelkHost::SetHostedModuleForLeakReports(PH::NormalizePath(arguments.module.c_str()));
    using namespace VelkHost;
    const bool vst3 = IsVST3(arguments.module);
    if (arguments.listParams) {
        std::unique_ptr<IAudioPlugin> plugin = LoadPlugin(arguments);
        return ListParams(*plugin, vst3);
    }
    if (arguments.audio.output.empty())
        throw CUsageError("output is required (or --list-params)");

    CInput input(arguments.audio, !arguments.midi.empty());
    CAudioTarget target(arguments.audio.output);
    CReporter reporter("plugin", arguments.audio.quiet, arguments.audio.progress, target.IsStandardOutput());
    const double rate = input.GetSampleRate();

    std::unique_ptr<IAudioPlugin> plugin = LoadPlugin(arguments);
    const bool instrument = plugin->GetProductInfo().GetCategory() == kInstrumentCategory;
    if (instrument && arguments.midi.empty())
        throw CUsageError("'" + std::string(plugin->GetProductInfo().GetName()) +
                          "' is an instrument: give it notes with --midi FILE.mid");
    SMidiFile midi;
    if (!arguments.midi.empty()) {
        midi = ReadMidiFile(arguments.midi, rate);
        input.SetMidiFrames(midi.frames);
    }
    if (!arguments.preset.empty()) {
        Velk::System::IFileLoader* loader = plugin->GetPresetLoader();
        if (!loader || !loader->LoadFile(arguments.preset.c_str()))
            throw CFailure("the preset '" + arguments.preset + "' could not be loaded");
        CheckParamsFinite(*plugin, arguments.preset);
    }
    ApplyParams(*plugin, vst3, arguments.params);

    Velk::Audio::Plugin::IAudioProcessor& processor = *plugin->GetProcessor();
    SChannelPlan plan;
    plan.fileChannels = input.GetChannels();
    plan.pluginInputs = processor.GetProcessInfo().GetInputs().GetCount();
    plan.pluginOutputs = processor.GetProcessInfo().GetOutputs().GetCount();
    if (plan.OutputChannels() == 0)
        throw CFailure("the plug-in has no audio outputs and the input no channels to pass: nothing to write");
    if (plan.pluginOutputs == 0)
        reporter.Warning("the plug-in has no audio outputs; the output holds only the input's channels");

    Velk::Audio::Plugin::CProcessorSetup setup;
    setup.maxBlockSize = kBlockSize;
    setup.inputsCount = plan.pluginInputs;
    setup.outputsCount = plan.pluginOutputs;
    setup.offline = 1;
    processor.Initialize(rate, setup);
    processor.Start();

    // Latency is compensated: the plug-in runs that much longer and its first
    // samples are dropped, so the output lines up with the input.
    int64_t latency = processor.GetLatency();
    if (latency < 0 || double(latency) > kMaxLatencySeconds * rate) {
        reporter.Warning("the plug-in reports a latency of " + std::to_string(latency) +
                         " samples; it is not compensated");
        latency = 0;
    }
    const int64_t tail = std::llround(arguments.tail * rate);

    const int fileChannels = plan.fileChannels;
    const int outChannels = plan.OutputChannels();
    const int passThrough = plan.PassThrough();
    const size_t block = size_t(kBlockSize);
    std::vector<float> interleavedIn(block * size_t(std::max(fileChannels, 1)));
    std::vector<float> pluginIn(block * size_t(std::max(plan.pluginInputs, 1)), 0.0f);
    std::vector<float> pluginOut(block * size_t(std::max(plan.pluginOutputs, 1)), 0.0f);
    std::vector<float*> inPointers(size_t(plan.pluginInputs)), outPointers(size_t(plan.pluginOutputs));
    for (size_t c = 0; c < inPointers.size(); ++c)
        inPointers[c] = pluginIn.data() + c * block;
    for (size_t c = 0; c < outPointers.size(); ++c)
        outPointers[c] = pluginOut.data() + c * block;
    CChannelViews inViews(plan.pluginInputs), outViews(plan.pluginOutputs);
    // Passed-through channels wait as long as the plug-in's output does.
    const size_t ringFrames = size_t(latency) + block + 1;
    std::vector<float> ring(ringFrames * size_t(std::max(passThrough, 1)), 0.0f);
    std::vector<float> interleavedOut(block * size_t(outChannels));
    Velk::Audio::MIDI::CBufferMIDITarget events(1024);
    size_t nextMessage = 0;
    CLevelStats stats(outChannels);

    int64_t fed = 0;       // frames given to the plug-in
    int64_t inputEnd = -1; // frames of input, once known
    int64_t written = 0;
    for (;;) {
        // The input's frames for this block, zeros past its end: every block is full.
        int got = 0;
        if (inputEnd < 0) {
            if (VelkHost::CAudioSource* source = input.GetSource()) {
                got = source->Read(interleavedIn.data(), kBlockSize);
                if (got < kBlockSize)
                    inputEnd = fed + got;
            } else {
                got = int(std::min<int64_t>(kBlockSize, std::max<int64_t>(midi.frames - fed, 0)));
                if (got < kBlockSize)
                    inputEnd = fed + got;
            }
        }
        for (int c = 0; c < plan.pluginInputs; ++c) {
            float* to = inPointers[size_t(c)];
            for (int i = 0; i < kBlockSize; ++i)
                to[i] = c < fileChannels && i < got ? interleavedIn[size_t(i) * size_t(fileChannels) + size_t(c)] : 0.0f;
        }
        for (int c = 0; c < passThrough; ++c)
            for (int i = 0; i < kBlockSize; ++i)
                ring[(size_t(fed + i) % ringFrames) * size_t(passThrough) + size_t(c)] =
                    i < got ? interleavedIn[size_t(i) * size_t(fileChannels) + size_t(plan.pluginInputs + c)] : 0.0f;

        events.Clear();
        for (; nextMessage < midi.messages.size() && midi.messages[nextMessage].frame < fed + kBlockSize; ++nextMessage) {
            const SMidiMessage& m = midi.messages[nextMessage];
            events.ReceiveEvent(Velk::Audio::MIDI::CMIDIEvent(m.bytes[0], m.bytes[1], m.bytes[2],
                                                              double(std::max<int64_t>(m.frame - fed, 0)), m.size));
        }

        Velk::Audio::Plugin::CProcessBlock b;
        b.inputs = &inViews.Point(inPointers.data(), 0, kBlockSize);
        b.outputs = &outViews.Point(outPointers.data(), 0, kBlockSize);
        b.samplesCount = kBlockSize;
        b.midiInput = events.GetCount() > 0 ? &events.GetEvents() : nullptr;
        b.reserved = 1; // offline
        processor.Process(b);
        // Channels the plug-in leaves silent by flag hold zeros in the file.
        for (int c = 0; c < plan.pluginOutputs; ++c)
            if (b.outputs->GetAt(c)->IsSilent())
                std::fill(outPointers[size_t(c)], outPointers[size_t(c)] + kBlockSize, 0.0f);

        // The frames of this block that belong to the output.
        const int64_t wanted = inputEnd < 0 ? -1 : inputEnd + tail;
        int n = 0;
        int first = -1;
        for (int i = 0; i < kBlockSize; ++i) {
            const int64_t k = fed + i - latency;
            if (k < 0 || (wanted >= 0 && k >= wanted))
                continue;
            if (first < 0)
                first = i;
            float* frame = interleavedOut.data() + size_t(n) * size_t(outChannels);
            for (int c = 0; c < plan.pluginOutputs; ++c)
                frame[c] = outPointers[size_t(c)][i];
            for (int c = 0; c < passThrough; ++c)
                frame[plan.pluginOutputs + c] =
                    k < (inputEnd < 0 ? INT64_MAX : inputEnd) ? ring[(size_t(k) % ringFrames) * size_t(passThrough) + size_t(c)]
                                                              : 0.0f;
            ++n;
        }
        fed += kBlockSize;
        if (n > 0) {
            for (size_t s = 0; s < size_t(n) * size_t(outChannels); ++s) {
                if (!std::isfinite(interleavedOut[s]) && !arguments.allowNonFinite)
                    throw CFailure("the plug-in's output holds a sample that is not a finite number (frame " +
                                   std::to_string(written + int64_t(s / size_t(outChannels))) + ", channel " +
                                   std::to_string(s % size_t(outChannels) + 1) +
                                   "); nothing was written (--allow-nonfinite keeps such output)");
            }
            if (!target.IsOpen()) {
                const int64_t total = input.GetFrames() >= 0 ? input.GetFrames() + tail : -1;
                target.Open(outChannels, rate, total,
                            outChannels == fileChannels && plan.pluginInputs == plan.pluginOutputs ? input.GetChannelMap()
                                                                                                   : std::vector<int>());
            }
            stats.Add(interleavedOut.data(), n);
            target.Write(interleavedOut.data(), n);
            written += n;
            reporter.Progress(written, input.GetFrames() >= 0 ? input.GetFrames() + tail : -1, rate);
        }
        if (wanted >= 0 && written >= wanted)
            break;
        if (first < 0 && wanted >= 0 && fed - latency >= wanted)
            break;
    }
    reporter.EndProgress();
    processor.Stop();
    if (written == 0)
        throw CFailure(input.HasAudio() ? "input " + input.GetName() + " holds no audio; nothing was written"
                                        : "the MIDI file holds no events and no --tail was given; nothing was written");
    if (VelkHost::CAudioSource* source = input.GetSource()) {
        const std::string shortfall = source->GetShortfall();
        if (!shortfall.empty())
            reporter.Warning("input " + source->GetName() + " is truncated (" + shortfall + ")");
    }
    if (stats.GetNonFinite() > 0)
        reporter.Warning(std::to_string(stats.GetNonFinite()) + " output samples are not finite numbers (kept as asked)");
    target.Commit();

    char description[200];
    std::snprintf(description, sizeof description, "%d channel%s, %lld frames (%.3f s) at %.0f Hz", outChannels,
                  outChannels == 1 ? "" : "s", static_cast<long long>(written), double(written) / rate, rate);
    reporter.Line("%s (%s, latency %lld samples compensated%s): %s, %s -> %s", plugin->GetProductInfo().GetName(),
                  vst3 ? "VST3" : "VST2", static_cast<long long>(latency),
                  tail > 0 ? (", tail " + Number(arguments.tail) + " s").c_str() : "", description,
                  input.GetName().c_str(), target.GetName().c_str());
    reporter.Line("  %s", plan.Describe().c_str());
    if (!arguments.midi.empty())
        reporter.Line("  MIDI: %zu messages from '%s'", midi.messages.size(), arguments.midi.c_str());
    for (int c = 0; c < outChannels; ++c)
        reporter.Line("  channel %d: peak %s, RMS %s", c + 1, FormatDbfs(stats.GetPeak(c)).c_str(),
                      FormatDbfs(stats.GetRms(c)).c_str());
    return kExitSuccess;
}

} // namespace

namespace VelkHost {

void RegisterPluginCommand(CLI::App& tool)
{
    auto arguments = std::make_shared<SPluginArguments>();
    CCommand& command = AddCommand(
        tool, "plugin",
        "Run the input through a hosted VST2 module (.so) or VST3 bundle (.vst3) and write the result as a float WAV "
        "file. Channels: the plug-in gets exactly its declared inputs, the input's channels in order and silence "
        "for the rest; the output takes the plug-in's outputs, followed by the input's channels beyond the "
        "plug-in's inputs passed through unchanged (the summary says which is which). The plug-in's latency is "
        "compensated (the output lines up with the input), the last block is filled to full size with silence, "
        "and --tail renders what rings on after the input. An instrument needs --midi; with --midi alone the "
        "render is as long as the MIDI file at 48000 Hz. A sample that is not a finite number fails the run and "
        "leaves an existing output untouched, unless --allow-nonfinite.");
    command.add_option("module", arguments->module, "the plug-in module or bundle")->required()->check(CLI::ExistingPath);
    command.add_option("--id", arguments->id,
                       "the plug-in inside the module: a VST2 identifier (a number, or four characters as `plugins` "
                       "lists it), or a VST3 class identifier (32 hexadecimal digits; default: the first audio class)");
    command.add_option("--param", arguments->params,
                       "a parameter value as index=value, within the parameter's range (repeatable; "
                       "see --list-params)");
    command.add_option("--preset", arguments->preset, "a preset to load first (.fxp, .fxb or .vstpreset)")
        ->check(CLI::ExistingFile);
    command.add_option("--midi", arguments->midi,
                       "a Standard MIDI File (.mid) whose channel messages drive the plug-in, in time with the audio")
        ->check(CLI::ExistingFile);
    AddNumber(command, "--tail", arguments->tail, "seconds rendered after the end of the input (default 0)", 0.0,
              kMaxTailSeconds, "s");
    command.add_flag("--list-params", arguments->listParams,
                     "print the parameters (index, identifier, name, minimum, maximum, default, flags: hidden, "
                     "read-only) and nothing else");
    command.add_flag("--allow-nonfinite", arguments->allowNonFinite,
                     "write the output even when it holds samples that are not finite numbers (NaN, infinity)");
    AddAudioArguments(command, arguments->audio);
    // The output is not needed to list the parameters.
    if (CLI::Option* output = command.get_option("output"))
        output->required(false);
    command.SetRun([arguments] { return RunPlugin(*arguments); });
}

} // namespace VelkHost
