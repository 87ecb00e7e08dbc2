// velk-host plugin: runs an audio file (and a MIDI file) through a hosted VST2
// or VST3 plug-in, optionally with parameter values and a preset, into a float
// WAV file; or lists the plug-in's parameters.
#include "AudioCommand.h"
#include "ChildProcess.h"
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
#include "audio/pluginhost/vst2/CVSTHostParamsAdapter.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "audio/pluginhost/vst2/CVSTPresetFile.h"
#include "audio/pluginhost/vst3/VST3Host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace PH = Velk::Audio::PluginHost;
using Velk::Audio::Plugin::IAudioPlugin;

namespace {

constexpr double kMidiOnlyRate = 48000.0;
constexpr double kMaxTailSeconds = 3600.0;
constexpr int32_t kInstrumentCategory = 1;
// Blocks run before the latency is asked again and the output placed.
constexpr int kLatencyProbeBlocks = 8;
// After the last note of a render driven by MIDI alone: silence this long
// ends it; it never runs on longer than the bound.
constexpr double kSilenceToEndSeconds = 0.1;
constexpr double kMaxAutoTailSeconds = 30.0;
// The most MIDI messages one block hands the plug-in (a VST2 event list's own limit).
constexpr int kMaxBlockEvents = 32000;
// A note the MIDI file never releases sounds at least this long.
constexpr double kHeldNoteSeconds = 1.0;
constexpr float kSilence = 1e-6f; // -120 dBFS
// libsndfile's limit on the channels of a file.
constexpr int kMaxOutputChannels = 1024;

struct SPluginArguments
{
    std::string module;
    std::string id;
    std::vector<std::string> params;
    std::string preset;
    std::string midi;
    double tail = 0.0;
    bool tailGiven = false;
    bool listParams = false;
    bool allowNonFinite = false;
    VelkHost::SAudioArguments audio;
};

bool IsVST3(const std::string& path)
{
    return std::filesystem::path(path).extension() == ".vst3";
}

// A path into a VST3 bundle ("X.vst3/", "X.vst3/.", its Contents or the
// module inside), relative (from inside the bundle: ".", "Contents/...") or
// through links (a link to the bundle, to its module), names the bundle, by
// its real path; any other path stays as given.
std::string BundleOf(const std::string& module)
{
    return Velk::Audio::VST3Host::VST3BundleOf(module.c_str());
}

std::string LoadFailure(const char* format, const std::string& module)
{
    const std::string why = PH::GetPluginModuleError();
    // A bundle is named with the module file inside it that was looked for.
    const std::string file = IsVST3(module) ? Velk::Audio::VST3Host::ResolveVST3ModulePath(module.c_str()) : module;
    return std::string("could not load the ") + format + " plug-in from '" + module + "'" +
           (file != module ? " (its module '" + file + "')" : "") + (why.empty() ? "" : ": " + why);
}

std::unique_ptr<IAudioPlugin> LoadPlugin(const SPluginArguments& a)
{
    if (IsVST3(a.module)) {
        Velk::Audio::VST3Host::CVST3ClassId id;
        if (!a.id.empty() && !Velk::Audio::VST3Host::CVST3ClassId::FromString(a.id.c_str(), id))
            throw VelkHost::CUsageError("--id: a VST3 class identifier is 32 hexadecimal digits");
        // The look-up keeps the module loaded until the plug-in holds it: it
        // is mapped and set up once, not once for each.
        Velk::Audio::VST3Host::CVST3ShellIterator classes(a.module.c_str());
        if (!a.id.empty()) {
            bool found = false;
            std::string held;
            for (classes.First(); !classes.IsDone() && !found; classes.Next()) {
                found = classes.GetCurrentClassId().ToString() == id.ToString();
                held += (held.empty() ? "" : ", ") + classes.GetCurrentClassId().ToString();
            }
            if (!found && !held.empty())
                throw VelkHost::CUsageError("--id " + a.id + ": '" + a.module + "' holds no such audio class (it has " +
                                            held + ")");
        } else {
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
    std::unique_ptr<Velk::Audio::VSTHost::CVSTPluginAdapter> plugin(
        Velk::Audio::VSTHost::LoadVSTPlugin(a.module.c_str(), shellId));
    if (!plugin)
        throw VelkHost::CFailure(LoadFailure("VST2", a.module));
    // A module of one plug-in makes it whatever --id asks for: it must be that one.
    if (!a.id.empty() && plugin->GetUniqueID() != shellId)
        throw VelkHost::CUsageError("--id " + a.id + ": '" + a.module + "' holds no such plug-in; it made '" +
                                    plugin->GetProductInfo().GetName() + "' (" +
                                    Velk::Audio::VSTHost::FormatVSTUniqueID(plugin->GetUniqueID()) +
                                    "); `velk-host plugins` lists what a module holds");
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
    std::string display; // the plug-in's text for the value it holds
    bool hidden = false;
    bool readOnly = false;
};

// Plug-ins pad their texts with spaces; a text of spaces says nothing.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string TakeText(char* text)
{
    std::unique_ptr<char[]> owned(text);
    return owned ? Trimmed(owned.get()) : std::string();
}

std::vector<SParam> DescribeParams(IAudioPlugin& plugin, bool vst3)
{
    std::vector<SParam> out;
    const Velk::Audio::Plugin::IPluginParams* list = plugin.GetProcessor()->GetParams();
    if (vst3) {
        const int32_t count = Velk::Audio::VST3Host::GetVST3ParamCount(&plugin);
        for (int32_t i = 0; i < count; ++i) {
            Velk::Audio::VST3Host::CVST3ParamFacts facts;
            if (!Velk::Audio::VST3Host::GetVST3ParamFacts(&plugin, i, facts))
                continue;
            const std::string display = list && i < list->GetCount() ? TakeText(list->GetAt(i)->GetValueAsText()) : "";
            out.push_back({std::to_string(facts.id), facts.name, facts.unit, facts.min, facts.max, facts.defaultValue,
                           display, facts.hidden, facts.readOnly});
        }
        return out;
    }
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        const Velk::Audio::Plugin::IPluginParam& param = *list->GetAt(i);
        const auto& info = param.GetInfo();
        // A VST 2.x parameter is known by its index; its value is 0 to 1. The
        // plug-in declares no default: the value it holds stands for one, and
        // its label is the unit.
        const auto* own = dynamic_cast<const Velk::Audio::VSTHost::CVSTHostParamAdapter*>(&param);
        out.push_back({std::to_string(i), info.GetName() ? info.GetName() : "",
                       Trimmed(own ? own->GetLabel() : (info.GetUnit() ? info.GetUnit() : "")), info.GetMin(), info.GetMax(),
                       param.GetValue(), TakeText(param.GetValueAsText()), false, false});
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
    FILE* out = VelkHost::OwnOutput();
    std::fprintf(out, "index\tidentifier\tname\tminimum\tmaximum\tdefault\tflags\tdisplay\n");
    for (size_t i = 0; i < params.size(); ++i) {
        const SParam& p = params[i];
        std::string flags;
        if (p.hidden)
            flags = "hidden";
        if (p.readOnly)
            flags += flags.empty() ? "read-only" : ",read-only";
        const std::string name = p.unit.empty() ? p.name : p.name + " (" + p.unit + ")";
        std::fprintf(out, "%zu\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", i, p.identifier.c_str(), name.c_str(),
                     Number(p.min).c_str(), Number(p.max).c_str(), Number(p.defaultValue).c_str(),
                     flags.empty() ? "-" : flags.c_str(), p.display.empty() ? "-" : p.display.c_str());
    }
    std::fflush(out);
    return VelkHost::kExitSuccess;
}

void ApplyParams(IAudioPlugin& plugin, bool vst3, const std::vector<std::string>& texts)
{
    if (texts.empty())
        return;
    const std::vector<SParam> params = DescribeParams(plugin, vst3);
    Velk::Audio::Plugin::IAudioProcessor& processor = *plugin.GetProcessor();
    std::vector<std::string> given(params.size());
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
        if (!given[size_t(index)].empty())
            throw VelkHost::CUsageError("--param " + text + ": " + named + " is already given (--param " +
                                        given[size_t(index)] + "); give each parameter once");
        given[size_t(index)] = text;
        const double low = std::min(p.min, p.max), high = std::max(p.min, p.max);
        if (!(value >= low && value <= high))
            throw VelkHost::CUsageError("--param " + text + ": " + named + " takes " + Number(low) + " to " +
                                        Number(high));
        processor.SetParamValue(int32_t(index), value);
    }
}

// A preset's value as --param would take it: not a finite number fails the
// run, one outside its parameter's range is refused. `where` places it in a bank.
void CheckPresetValue(const std::string& preset, const std::vector<SParam>& params, int32_t index, double value,
                      const std::string& where)
{
    if (!std::isfinite(value))
        throw VelkHost::CFailure("the preset '" + preset + "' gives parameter " + std::to_string(index) + where +
                                 " a value that is not a finite number");
    if (index < 0 || size_t(index) >= params.size())
        return;
    const SParam& p = params[size_t(index)];
    const double low = std::min(p.min, p.max), high = std::max(p.min, p.max);
    if (!(value >= low && value <= high))
        throw VelkHost::CUsageError("the preset '" + preset + "' gives parameter " + std::to_string(index) + " '" +
                                    p.name + "'" + where + " the value " + Number(value) + "; it takes " +
                                    Number(low) + " to " + Number(high));
}

// A VST2 plug-in identifier as its four characters where they are printable
// ('Zeq2'), with the number.
std::string DescribePluginID(uint32_t id)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((id >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E)
            return std::to_string(id);
        text += c;
    }
    return "'" + text + "' (" + std::to_string(id) + ")";
}

// Loads a preset held to the ranges --param keeps. The values of a VST2
// program or bank of parameters are checked as read, before any reaches the
// plug-in (plug-ins may report a value clamped and still process what they
// were given); an opaque preset (a VST2 chunk, a .vstpreset) can only be
// checked after loading, by the values the plug-in then reports.
void LoadPreset(IAudioPlugin& plugin, bool vst3, const std::string& preset)
{
    const std::vector<SParam> params = DescribeParams(plugin, vst3);
    const Velk::Audio::Plugin::IPluginParams* list = plugin.GetProcessor()->GetParams();
    std::vector<double> before;
    for (int32_t i = 0; list && i < list->GetCount(); ++i)
        before.push_back(list->GetAt(i)->GetValue());
    Velk::System::IFileLoader* loader = plugin.GetPresetLoader();
    if (!loader)
        throw VelkHost::CFailure("the preset '" + preset + "' could not be loaded: the plug-in takes no presets");
    using Velk::Audio::VSTHost::CVSTPresetFile;
    std::vector<uint8_t> bytes;
    if (!CVSTPresetFile::ReadFile(preset.c_str(), bytes))
        throw VelkHost::CFailure("the preset '" + preset + "' could not be read (empty, unreadable or over the size "
                                 "a preset may have)");
    // A preset of the other format is named as such, not as damaged.
    const bool vst2File = bytes.size() >= 4 && std::memcmp(bytes.data(), "CcnK", 4) == 0;
    const bool vst3File = bytes.size() >= 4 && std::memcmp(bytes.data(), "VST3", 4) == 0;
    if (vst3 && vst2File)
        throw VelkHost::CUsageError("the preset '" + preset + "' is a VST2 program or bank (.fxp, .fxb); a VST3 "
                                    "plug-in takes .vstpreset files");
    if (!vst3 && vst3File)
        throw VelkHost::CUsageError("the preset '" + preset + "' is a VST3 preset (.vstpreset); a VST2 plug-in "
                                    "takes .fxp and .fxb files");
    bool loaded = false;
    if (auto* file = vst3 ? nullptr : dynamic_cast<CVSTPresetFile*>(loader)) {
        std::vector<CVSTPresetFile::SValue> values;
        // A bank of parameters or of the plug-in's own chunk: programs past
        // the plug-in's count would be dropped unread, and none is nothing
        // to load.
        int64_t bankPrograms = 0;
        if (CVSTPresetFile::GetBankPrograms(bytes.data(), bytes.size(), bankPrograms)) {
            const auto programs = [](int64_t n) { return std::to_string(n) + (n == 1 ? " program" : " programs"); };
            if (bankPrograms < 0)
                throw VelkHost::CUsageError("the bank '" + preset + "' announces " + std::to_string(bankPrograms) +
                                            " programs, which no bank holds; it is damaged");
            if (bankPrograms == 0)
                throw VelkHost::CUsageError("the bank '" + preset + "' holds no programs; there is nothing to load");
            if (bankPrograms > file->GetPluginPrograms())
                throw VelkHost::CUsageError("the bank '" + preset + "' holds " + programs(bankPrograms) +
                                            "; the plug-in has " + std::to_string(file->GetPluginPrograms()) +
                                            ", and programs beyond them would not be loaded");
        }
        // The library applies a file whatever plug-in wrote it; a host run
        // from a script refuses one that cannot be this plug-in's.
        uint32_t fileID = 0;
        if (CVSTPresetFile::GetFileID(bytes.data(), bytes.size(), fileID) && fileID != 0 &&
            fileID != file->GetPluginID())
            throw VelkHost::CUsageError("the preset '" + preset + "' was saved by another plug-in (ID " +
                                        DescribePluginID(fileID) + "); this plug-in's ID is " +
                                        DescribePluginID(file->GetPluginID()));
        // A bank names the plug-in once, and each of its programs again: a
        // program of another plug-in is refused in a bank as alone.
        std::vector<uint32_t> programIDs;
        if (file->GetProgramIDs(bytes.data(), bytes.size(), programIDs))
            for (size_t i = 0; i < programIDs.size(); ++i)
                if (programIDs[i] != 0 && programIDs[i] != file->GetPluginID())
                    throw VelkHost::CUsageError("program " + std::to_string(i) + " of the preset '" + preset +
                                                "' was saved by another plug-in (ID " +
                                                DescribePluginID(programIDs[i]) + "); this plug-in's ID is " +
                                                DescribePluginID(file->GetPluginID()));
        uint64_t mostValues = 0;
        if (file->GetMostProgramValues(bytes.data(), bytes.size(), mostValues)) {
            const int32_t count = file->GetPluginParams();
            const auto values = [](uint64_t n) { return std::to_string(n) + (n == 1 ? " value" : " values"); };
            const auto parameters = [](int32_t n) {
                return std::to_string(n) + (n == 1 ? " parameter" : " parameters");
            };
            if (mostValues > uint64_t(count))
                throw VelkHost::CUsageError("the preset '" + preset + "' holds " + values(mostValues) +
                                            " in a program; the plug-in has " + parameters(count) +
                                            ", so it was saved for another plug-in");
            if (mostValues < uint64_t(count))
                std::fprintf(stderr,
                             "velk-host plugin: warning: the preset '%s' holds %s in a program; the plug-in has "
                             "%s, and the others keep their values\n",
                             preset.c_str(), values(mostValues).c_str(), parameters(count).c_str());
        }
        if (file->ReadValues(bytes.data(), bytes.size(), values)) {
            const bool bank = bytes.size() >= 12 && (std::memcmp(bytes.data() + 8, "FxBk", 4) == 0 ||
                                                     std::memcmp(bytes.data() + 8, "kBxF", 4) == 0);
            for (const auto& v : values)
                CheckPresetValue(preset, params, v.index, double(v.value),
                                 bank ? " in program " + std::to_string(v.program) + " of the bank" : std::string());
        }
        loaded = file->LoadData(bytes.data(), bytes.size());
        if (!loaded)
            throw VelkHost::CFailure("the preset '" + preset + "' could not be loaded: " +
                                     (vst2File ? "a record in it is cut short or damaged"
                                               : "it is no VST2 program or bank (.fxp, .fxb)"));
    } else {
        loaded = loader->LoadFile(preset.c_str());
    }
    if (!loaded)
        throw VelkHost::CFailure("the preset '" + preset + "' could not be loaded: " +
                                 (vst3File ? "the plug-in refused its state, or it is cut short or damaged"
                                           : "it is no VST3 preset (.vstpreset)"));
    // What the preset changed, as the plug-in now reports it.
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        const double value = list->GetAt(i)->GetValue();
        if (size_t(i) < before.size() && value == before[size_t(i)])
            continue;
        CheckPresetValue(preset, params, i, value, std::string());
    }
}

// Where each channel of the output comes from: the plug-in's outputs first,
// then the file's channels beyond the plug-in's inputs, unchanged.
struct SChannelPlan
{
    int fileChannels = 0;
    int pluginInputs = 0;
    int pluginOutputs = 0;
    // A VST3 plug-in's input buses when it takes more than its main one
    // (side-chains): their names and channel counts, in the order they are fed.
    std::vector<std::pair<std::string, int>> inputBuses;
    int PassThrough() const { return std::max(0, fileChannels - pluginInputs); }
    int OutputChannels() const { return pluginOutputs + PassThrough(); }

    std::string Describe() const
    {
        std::string text = "channels: input " + std::to_string(fileChannels) + ", plug-in " +
                           std::to_string(pluginInputs) + " in";
        if (inputBuses.size() > 1) {
            text += " (";
            int first = 1;
            for (size_t b = 0; b < inputBuses.size(); ++b) {
                const int last = first + inputBuses[b].second - 1;
                text += (b > 0 ? ", " : "") +
                        (last <= first ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last)) +
                        " bus '" + inputBuses[b].first + "'";
                first = last + 1;
            }
            text += ")";
        }
        text += " / " + std::to_string(pluginOutputs) + " out; output " + std::to_string(OutputChannels()) + " (";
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

// A VST3 plug-in's auxiliary input buses (side-chains) take the file's
// channels after its main bus's: when the file has such channels, the
// configuration with the most input buses that keeps the main input and the
// outputs as they are by default. -1 for the default configuration.
int AuxiliaryConfiguration(const Velk::Audio::DSP::IProcessInfo& info, int fileChannels)
{
    const auto& list = info.GetConfigurations();
    if (list.GetCount() < 2 || fileChannels <= list.GetAt(0)->GetInputs().GetCount())
        return -1;
    const Velk::Audio::DSP::IIOConfiguration& main = *list.GetAt(0);
    const auto sameBuses = [](const auto& a, const auto& b, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            if (a.GetAt(i)->GetChannelsCount() != b.GetAt(i)->GetChannelsCount())
                return false;
        return true;
    };
    int best = -1;
    int32_t bestBuses = main.GetInputBuses().GetCount();
    for (int32_t k = 1; k < list.GetCount(); ++k) {
        const Velk::Audio::DSP::IIOConfiguration& c = *list.GetAt(k);
        const int32_t mainBuses = main.GetInputBuses().GetCount();
        if (c.GetInputBuses().GetCount() <= bestBuses ||
            c.GetOutputBuses().GetCount() != main.GetOutputBuses().GetCount() ||
            c.GetOutputs().GetCount() != main.GetOutputs().GetCount() ||
            !sameBuses(c.GetOutputBuses(), main.GetOutputBuses(), main.GetOutputBuses().GetCount()) ||
            !sameBuses(c.GetInputBuses(), main.GetInputBuses(), mainBuses))
            continue;
        best = int(k);
        bestBuses = c.GetInputBuses().GetCount();
    }
    return best;
}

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
    int64_t GetExpectedFrames() const { return m_source ? m_source->GetExpectedFrames() : m_midiFrames; }
    std::vector<int> GetChannelMap() const { return m_source ? m_source->GetChannelMap() : std::vector<int>(); }
    VelkHost::CAudioSource* GetSource() { return m_source.get(); }
    void SetMidiFrames(int64_t frames) { m_midiFrames = frames; }

private:
    std::unique_ptr<VelkHost::CAudioSource> m_source;
    int64_t m_midiFrames = 0;
};

// Notes the file leaves on are released where it ends, but no sooner than a
// second after they began, so that a render driven by MIDI alone can end and
// a note left on at the end still sounds; returns how many.
size_t ReleaseHeldNotes(VelkHost::SMidiFile& midi, double rate)
{
    std::vector<int64_t> onAt(16 * 128, -1);
    for (const VelkHost::SMidiMessage& m : midi.messages) {
        const int kind = m.bytes[0] & 0xF0, channel = m.bytes[0] & 0x0F, key = m.bytes[1] & 0x7F;
        if (m.size < 3)
            continue;
        int64_t& on = onAt[size_t(channel * 128 + key)];
        if (kind == 0x90 && m.bytes[2] > 0)
            on = m.frame;
        else if (kind == 0x80 || kind == 0x90)
            on = -1;
    }
    const int64_t hold = std::llround(kHeldNoteSeconds * rate);
    size_t released = 0;
    for (size_t i = 0; i < onAt.size(); ++i) {
        if (onAt[i] < 0)
            continue;
        VelkHost::SMidiMessage off;
        off.frame = std::max(midi.frames, onAt[i] + hold);
        off.bytes[0] = uint8_t(0x80 | (i / 128));
        off.bytes[1] = uint8_t(i % 128);
        off.size = 3;
        midi.messages.push_back(off);
        midi.frames = std::max(midi.frames, off.frame);
        ++released;
    }
    std::stable_sort(midi.messages.begin(), midi.messages.end(),
                     [](const VelkHost::SMidiMessage& a, const VelkHost::SMidiMessage& b) { return a.frame < b.frame; });
    return released;
}

// Planar channels to interleaved frames and back; the usual stereo case with
// the count known, so that the loops run vectorised.
void Interleave(const float* const* from, int channels, float* to, size_t stride, int frames)
{
    if (channels == 2 && stride == 2) {
        const float* a = from[0];
        const float* b = from[1];
        for (int i = 0; i < frames; ++i) {
            to[2 * size_t(i)] = a[i];
            to[2 * size_t(i) + 1] = b[i];
        }
        return;
    }
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            to[size_t(i) * stride + size_t(c)] = from[c][i];
}

void Deinterleave(const float* from, size_t stride, int channels, float* const* to, int frames)
{
    if (channels == 2 && stride == 2) {
        float* a = to[0];
        float* b = to[1];
        for (int i = 0; i < frames; ++i) {
            a[i] = from[2 * size_t(i)];
            b[i] = from[2 * size_t(i) + 1];
        }
        return;
    }
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            to[c][i] = from[size_t(i) * stride + size_t(c)];
}

// On the bits, so that the loop runs vectorised: a float is not finite when
// its exponent bits are all set.
bool AllFinite(const float* samples, size_t count)
{
    uint32_t any = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, samples + i, sizeof bits);
        any |= uint32_t((bits & 0x7F800000u) == 0x7F800000u);
    }
    return any == 0;
}

// The latency as the output places it: refused when not believable.
int64_t CheckedLatency(int64_t latency, double rate)
{
    if (latency < 0)
        throw VelkHost::CFailure("the plug-in reports a latency of " + std::to_string(latency) +
                                 " samples, which cannot be (a latency is 0 samples or more); nothing was written");
    if (latency > PH::MaxLatencySamples(rate))
        throw VelkHost::CFailure("the plug-in reports a latency of " + std::to_string(latency) + " samples (" +
                                 Number(double(latency) / rate) + " s); this host compensates at most " +
                                 Number(PH::kMaxLatencySeconds) + " s (" +
                                 std::to_string(PH::MaxLatencySamples(rate)) + " samples at " + Number(rate) +
                                 " Hz); nothing was written");
    return latency;
}

int RunPlugin(const SPluginArguments& arguments)
{
    // Plug-ins' own memory stays out of the sanitizer build's leak report.
    if (VelkHost::IsLeakCheckedBuild())
        PH::KeepPluginModulesMapped(true);
    VelkHost::SetHostedModuleForLeakReports(PH::NormalizePath(arguments.module.c_str()));
    using namespace VelkHost;
    const bool vst3 = IsVST3(arguments.module);
    if (arguments.listParams) {
        // Nothing is rendered: what only a render uses would be dropped unsaid.
        std::string unused;
        for (const auto& [given, name] : {std::pair<bool, const char*>{!arguments.params.empty(), "--param"},
                                          {!arguments.preset.empty(), "--preset"},
                                          {!arguments.midi.empty(), "--midi"},
                                          {arguments.tailGiven, "--tail"},
                                          {arguments.audio.tone, "--tone"},
                                          {arguments.allowNonFinite, "--allow-nonfinite"},
                                          {!arguments.audio.output.empty(), "an output"},
                                          {!arguments.audio.input.empty(), "an input"}})
            if (given)
                unused += (unused.empty() ? "" : ", ") + std::string(name);
        if (!unused.empty())
            throw CUsageError("--list-params lists the parameters as the plug-in loads and renders nothing; " +
                              unused + " would not be used (give them without --list-params)");
        NoteLibrariesBeforePlugin();
        Velk::Audio::VST3Host::SetVST3ThreadRefreshes(false);
        std::unique_ptr<IAudioPlugin> plugin = LoadPlugin(arguments);
        const int code = ListParams(*plugin, vst3);
        ReportRunFinished();
        return code;
    }
    if (arguments.audio.output.empty())
        throw CUsageError("output is required (or --list-params)");

    CInput input(arguments.audio, !arguments.midi.empty());
    CAudioTarget target(arguments.audio.output);
    CReporter reporter("plugin", arguments.audio.quiet, arguments.audio.progress, target.IsStandardOutput());
    const double rate = input.GetSampleRate();

    // A VST2 plug-in is told the file's rate and the block size from its
    // first call to the host: many size their state while being created.
    Velk::Audio::VSTHost::SetVSTDefaultFormat(rate, kBlockSize);
    SMidiFile midi;
    const bool midiOnly = !arguments.midi.empty() && !input.HasAudio();
    // Without --tail, a render driven by MIDI alone goes on after the last
    // note's release until the plug-in falls silent.
    const bool untilSilent = midiOnly && !arguments.tailGiven;
    if (!arguments.midi.empty()) {
        midi = ReadMidiFile(arguments.midi, rate);
        if (midiOnly) {
            if (const size_t released = ReleaseHeldNotes(midi, rate))
                reporter.Warning(std::to_string(released) + " note" + (released == 1 ? " is" : "s are") +
                                 " never released in '" + arguments.midi + "'; released at its end, at least " +
                                 Number(kHeldNoteSeconds) + " s after the note began");
        }
        input.SetMidiFrames(midi.frames);
        if (midiOnly && midi.messages.empty() && !arguments.tailGiven)
            throw CFailure("the MIDI file holds no events and no --tail was given; nothing was written");
    }
    // The MIDI file is read first: what the plug-in loads after this is its own.
    NoteLibrariesBeforePlugin();
    // This thread renders and runs no message loop: nothing would take a
    // VST3 plug-in's changes handed to it.
    Velk::Audio::VST3Host::SetVST3ThreadRefreshes(false);
    std::unique_ptr<IAudioPlugin> plugin = LoadPlugin(arguments);
    const std::string pluginName = plugin->GetProductInfo().GetName();
    if (plugin->GetProductInfo().GetCategory() == kInstrumentCategory && arguments.midi.empty())
        throw CUsageError("'" + pluginName + "' is an instrument: give it notes with --midi FILE.mid");
    if (!arguments.preset.empty())
        LoadPreset(*plugin, vst3, arguments.preset);
    ApplyParams(*plugin, vst3, arguments.params);

    Velk::Audio::Plugin::IAudioProcessor& processor = *plugin->GetProcessor();
    SChannelPlan plan;
    plan.fileChannels = input.GetChannels();
    plan.pluginInputs = processor.GetProcessInfo().GetInputs().GetCount();
    plan.pluginOutputs = processor.GetProcessInfo().GetOutputs().GetCount();
    // A VST3 plug-in is set up as chosen here: its default buses, or with its
    // side-chains when the file has channels for them.
    const int auxiliary = vst3 ? AuxiliaryConfiguration(processor.GetProcessInfo(), plan.fileChannels) : -1;
    const int configuration =
        auxiliary >= 0 ? auxiliary : (vst3 && processor.GetProcessInfo().GetConfigurations().GetCount() > 0 ? 0 : -1);
    if (auxiliary >= 0) {
        const Velk::Audio::DSP::IIOConfiguration& chosen =
            *processor.GetProcessInfo().GetConfigurations().GetAt(configuration);
        plan.pluginInputs = chosen.GetInputs().GetCount();
        for (int32_t b = 0; b < chosen.GetInputBuses().GetCount(); ++b) {
            const Velk::Audio::DSP::IBusInfo& bus = *chosen.GetInputBuses().GetAt(b);
            plan.inputBuses.emplace_back(bus.GetName() ? bus.GetName() : "", bus.GetChannelsCount());
        }
    }
    if (plan.OutputChannels() == 0)
        throw CFailure("the plug-in has no audio outputs and the input no channels to pass: nothing to write");
    if (plan.OutputChannels() > kMaxOutputChannels)
        throw CFailure("the output would have " + std::to_string(plan.OutputChannels()) + " channels (" +
                       plan.Describe() + "); a WAV file here holds at most " + std::to_string(kMaxOutputChannels));
    if (plan.pluginOutputs == 0)
        reporter.Warning("the plug-in has no audio outputs; the output holds only the input's channels");

    Velk::Audio::Plugin::CProcessorSetup setup;
    setup.maxBlockSize = kBlockSize;
    setup.inputsCount = plan.pluginInputs;
    setup.outputsCount = plan.pluginOutputs;
    setup.ioConfigurationIndex = configuration;
    setup.offline = 1;
    processor.Initialize(rate, setup);
    processor.Start();
    // A latency beyond belief is refused before anything is sized for it.
    CheckedLatency(processor.GetLatency(), rate);
    const int64_t tail = std::llround(arguments.tail * rate);
    const int64_t silenceToEnd = std::llround(kSilenceToEndSeconds * rate);
    const int64_t maxAutoTail = std::llround(kMaxAutoTailSeconds * rate);

    const int fileChannels = plan.fileChannels;
    const int outChannels = plan.OutputChannels();
    const int passThrough = plan.PassThrough();
    const size_t block = size_t(kBlockSize);
    const size_t inFrame = size_t(std::max(fileChannels, 1));
    std::vector<float> interleavedIn(block * inFrame);
    std::vector<float> pluginIn(block * size_t(std::max(plan.pluginInputs, 1)), 0.0f);
    std::vector<float> pluginOut(block * size_t(std::max(plan.pluginOutputs, 1)), 0.0f);
    std::vector<float*> inPointers(size_t(plan.pluginInputs)), outPointers(size_t(plan.pluginOutputs));
    for (size_t c = 0; c < inPointers.size(); ++c)
        inPointers[c] = pluginIn.data() + c * block;
    for (size_t c = 0; c < outPointers.size(); ++c)
        outPointers[c] = pluginOut.data() + c * block;
    CChannelViews inViews(plan.pluginInputs), outViews(plan.pluginOutputs);
    // Many plug-ins tell their latency only once running: the first blocks are
    // held until it is asked again, then placed.
    const size_t heldOutFrame = size_t(std::max(plan.pluginOutputs, 1));
    std::vector<float> heldIn(size_t(kLatencyProbeBlocks) * block * inFrame);
    std::vector<float> heldOut(size_t(kLatencyProbeBlocks) * block * heldOutFrame);
    std::vector<int> heldGot(size_t(kLatencyProbeBlocks), 0);
    int heldBlocks = 0;
    int64_t latency = -1; // placed output follows it once decided
    std::vector<float> ring;
    size_t ringFrames = 1;
    std::vector<float> interleavedOut(block * size_t(outChannels));
    // One block's MIDI, as much as a plug-in's event list takes; more in one
    // block is left out and counted. A block never holds more than the file
    // has: without MIDI the buffer is not made at all.
    Velk::Audio::MIDI::CBufferMIDITarget events(int(std::min<size_t>(size_t(kMaxBlockEvents), midi.messages.size())));
    events.growable = false;
    size_t nextMessage = 0;
    CLevelStats stats(outChannels);

    int64_t fed = 0;       // frames given to the plug-in
    int64_t inputEnd = -1; // frames of input (or of MIDI), once known
    int64_t written = 0;
    int64_t lastSound = -1; // the last output frame that was not silent
    bool silentEnd = false; // ended by the silence that follows the last note
    bool autoTailCut = false;
    int64_t laterLatency = -1;
    const auto wantedEnd = [&]() -> int64_t {
        if (inputEnd < 0)
            return -1;
        if (!untilSilent)
            return inputEnd + tail;
        return -1;
    };
    // Places one block of the plug-in's output (outs, planar) that began at
    // frame `start`, with the input it was fed (for the passed channels).
    const auto place = [&](const float* in, int got, const float* const* outs, int64_t start) {
        for (int c = 0; c < passThrough; ++c)
            for (int i = 0; i < kBlockSize; ++i)
                ring[(size_t(start + i) % ringFrames) * size_t(passThrough) + size_t(c)] =
                    i < got ? in[size_t(i) * size_t(fileChannels) + size_t(plan.pluginInputs + c)] : 0.0f;
        if (silentEnd)
            return;
        // The block's frames that belong to the output: one run [first, last).
        const int64_t wanted = wantedEnd();
        const int first = int(std::clamp<int64_t>(latency - start, 0, kBlockSize));
        int last = wanted >= 0 ? int(std::clamp<int64_t>(wanted + latency - start, first, kBlockSize)) : kBlockSize;
        if (untilSilent && inputEnd >= 0) {
            // After the last note: ends once silent long enough, or at the bound.
            for (int i = first; i < last; ++i) {
                const int64_t k = start + i - latency;
                for (int c = 0; c < plan.pluginOutputs; ++c)
                    if (!(std::fabs(outs[c][i]) < kSilence))
                        lastSound = k;
                if (k < inputEnd)
                    continue;
                if (k - std::max(lastSound, inputEnd - 1) >= silenceToEnd)
                    silentEnd = true;
                else if (k - inputEnd + 1 >= maxAutoTail)
                    silentEnd = autoTailCut = true;
                if (silentEnd) {
                    last = i + 1;
                    break;
                }
            }
        }
        const int n = last - first;
        if (n <= 0)
            return;
        const size_t stride = size_t(outChannels);
        const float* from[kMaxOutputChannels];
        for (int c = 0; c < plan.pluginOutputs; ++c)
            from[c] = outs[c] + first;
        Interleave(from, plan.pluginOutputs, interleavedOut.data(), stride, n);
        for (int c = 0; c < passThrough; ++c) {
            float* to = interleavedOut.data() + size_t(plan.pluginOutputs + c);
            for (int i = 0; i < n; ++i) {
                const int64_t k = start + first + i - latency;
                to[size_t(i) * stride] =
                    inputEnd < 0 || k < inputEnd ? ring[(size_t(k) % ringFrames) * size_t(passThrough) + size_t(c)] : 0.0f;
            }
        }
        // Levels are measured only for the summary; a quiet run checks finiteness alone.
        bool nonFinite = false;
        if (!arguments.audio.quiet) {
            const int64_t before = stats.GetNonFinite();
            stats.Add(interleavedOut.data(), n);
            nonFinite = stats.GetNonFinite() > before;
        } else if (!arguments.allowNonFinite) {
            nonFinite = !AllFinite(interleavedOut.data(), size_t(n) * stride);
        }
        if (nonFinite && !arguments.allowNonFinite) {
            for (size_t s = 0; s < size_t(n) * stride; ++s)
                if (!std::isfinite(interleavedOut[s]))
                    throw CFailure("the plug-in's output holds a sample that is not a finite number (frame " +
                                   std::to_string(written + int64_t(s / stride)) + ", channel " +
                                   std::to_string(s % stride + 1) + "); " + target.DescribeLoss() +
                                   " (--allow-nonfinite keeps such output)");
        }
        if (!target.IsOpen()) {
            const int64_t total = !untilSilent && input.GetFrames() >= 0 ? input.GetFrames() + tail : -1;
            const int64_t expected =
                !untilSilent && input.GetExpectedFrames() >= 0 ? input.GetExpectedFrames() + tail : -1;
            target.Open(outChannels, rate, total,
                        outChannels == fileChannels && plan.pluginInputs == plan.pluginOutputs ? input.GetChannelMap()
                                                                                               : std::vector<int>(),
                        expected);
        }
        target.Write(interleavedOut.data(), n);
        written += n;
        reporter.Progress(written, !untilSilent && input.GetFrames() >= 0 ? input.GetFrames() + tail : -1, rate);
    };
    const auto decideLatency = [&]() {
        latency = CheckedLatency(processor.GetLatency(), rate);
        // Passed-through channels wait as long as the plug-in's output does.
        ringFrames = size_t(latency) + block + 1;
        ring.assign(ringFrames * size_t(std::max(passThrough, 1)), 0.0f);
        std::vector<const float*> outs(size_t(plan.pluginOutputs));
        for (int b = 0; b < heldBlocks; ++b) {
            for (int c = 0; c < plan.pluginOutputs; ++c)
                outs[size_t(c)] = heldOut.data() + (size_t(b) * heldOutFrame + size_t(c)) * block;
            place(heldIn.data() + size_t(b) * block * inFrame, heldGot[size_t(b)], outs.data(),
                  int64_t(b) * kBlockSize);
        }
    };

    // A failure once audio has gone to standard output says it is cut short.
    try {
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
            const int filled = std::min(fileChannels, plan.pluginInputs);
            Deinterleave(interleavedIn.data(), size_t(fileChannels), filled, inPointers.data(), got);
            for (int c = 0; c < plan.pluginInputs; ++c)
                std::fill(inPointers[size_t(c)] + (c < filled ? got : 0), inPointers[size_t(c)] + kBlockSize, 0.0f);

            events.Clear();
            // MIDI past the end of the audio input is not played (counted below).
            const int64_t midiLimit = input.HasAudio() && inputEnd >= 0 ? std::min(fed + kBlockSize, inputEnd) : fed + kBlockSize;
            for (; nextMessage < midi.messages.size() && midi.messages[nextMessage].frame < midiLimit; ++nextMessage) {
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

            if (latency < 0) {
                float* in = heldIn.data() + size_t(heldBlocks) * block * inFrame;
                std::copy(interleavedIn.begin(), interleavedIn.begin() + std::ptrdiff_t(size_t(got) * size_t(fileChannels)), in);
                for (int c = 0; c < plan.pluginOutputs; ++c)
                    std::copy(outPointers[size_t(c)], outPointers[size_t(c)] + kBlockSize,
                              heldOut.data() + (size_t(heldBlocks) * heldOutFrame + size_t(c)) * block);
                heldGot[size_t(heldBlocks)] = got;
                ++heldBlocks;
                if (heldBlocks == kLatencyProbeBlocks)
                    decideLatency();
            } else {
                place(interleavedIn.data(), got, outPointers.data(), fed);
                const int64_t now = processor.GetLatency();
                if (now != latency && laterLatency < 0)
                    laterLatency = now;
            }
            fed += kBlockSize;
            if (latency < 0)
                continue;
            const int64_t wanted = wantedEnd();
            if (silentEnd || (wanted >= 0 && (written >= wanted || fed - latency >= wanted)))
                break;
        }
        reporter.EndProgress();
        processor.Stop();
        // All of the plug-in's code runs before the output is placed: however
        // its release ends, a failed run leaves the output as it was.
        plugin.reset();
        if (written == 0)
            throw CFailure(input.HasAudio() ? "input " + input.GetName() + " holds no audio; nothing was written"
                                            : "the MIDI file holds no events and no --tail was given; nothing was written");
        if (VelkHost::CAudioSource* source = input.GetSource()) {
            const std::string shortfall = source->GetShortfall();
            if (!shortfall.empty())
                reporter.Warning("input " + source->GetName() + " is truncated (" + shortfall + ")");
        }
        if (nextMessage < midi.messages.size())
            reporter.Warning(std::to_string(midi.messages.size() - nextMessage) + " MIDI message" +
                             (midi.messages.size() - nextMessage == 1 ? "" : "s") + " after the end of the input (" +
                             Number(double(inputEnd) / rate) + " s) not played; the MIDI file runs to " +
                             Number(double(midi.frames) / rate) + " s");
        if (events.GetDroppedCount() > 0)
            reporter.Warning(std::to_string(events.GetDroppedCount()) + " MIDI message" +
                             (events.GetDroppedCount() == 1 ? "" : "s") + " beyond " +
                             std::to_string(kMaxBlockEvents) + " in one block of " + std::to_string(kBlockSize) +
                             " frames not played");
        if (laterLatency >= 0)
            reporter.Warning("the plug-in changed its latency to " + std::to_string(laterLatency) +
                             " samples after the output began; the output keeps the " + std::to_string(latency) +
                             " it reported first");
        if (autoTailCut)
            reporter.Warning("the plug-in was still sounding " + Number(kMaxAutoTailSeconds) +
                             " s after the last note; the render stops there (--tail sets the length)");
        if (stats.GetNonFinite() > 0)
            reporter.Warning(std::to_string(stats.GetNonFinite()) + " output samples are not finite numbers (kept as asked)");
        // In the sanitizer build a leak in the plug-in's process fails the run
        // before its output is placed.
        ReportLeakCheck([] { CheckLeaksNow(); });
        target.Commit();
    } catch (const CFailure& failure) {
        const std::string what = failure.what();
        if (target.HasSent() && what.find(target.DescribeLoss()) == std::string::npos)
            throw CFailure(what + "; " + target.DescribeLoss());
        throw;
    }
    ReportRunFinished();

    char description[200];
    std::snprintf(description, sizeof description, "%d channel%s, %lld frames (%.3f s) at %.0f Hz", outChannels,
                  outChannels == 1 ? "" : "s", static_cast<long long>(written), double(written) / rate, rate);
    reporter.Line("%s (%s, latency %lld samples compensated%s): %s, %s -> %s", pluginName.c_str(),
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
        "plug-in's inputs passed through unchanged (the summary says which is which). A VST3 plug-in's auxiliary "
        "input buses (side-chains) are used when the input has more channels than its main input bus: they take "
        "the channels after the main bus's, bus after bus (silence for channels the input lacks); otherwise they "
        "stay off. A VST2 plug-in is told the input's sample rate and the block size (512) from its first call "
        "to the host, while it is being made. The plug-in's latency is "
        "compensated (the output lines up with the input): it is asked again after the first 8 blocks of 512 "
        "frames, so a plug-in that tells it only once running (or through its I/O-changed call) is aligned too; "
        "a later change is reported and not followed. A latency above 10 s at the rate fails the run before "
        "anything is sized for it. The last block is filled to full size with silence, and --tail renders what "
        "rings on after the input. An instrument needs --midi. With --midi alone the render is at 48000 Hz and "
        "lasts until every note has been released (notes the file leaves on are released at its end but at "
        "least 1 s after they began, with a warning) and then --tail, or without --tail until the plug-in has been silent for 0.1 s (at most 30 s). "
        "With an audio input the output is as long as the input: MIDI events after its end are not played and "
        "a warning counts them. A sample that is not a finite number fails the run and leaves an existing output "
        "untouched, unless --allow-nonfinite. The plug-in runs in a process of its own: when it crashes, aborts "
        "or ends the process in any way (even with exit status 0, 1 or 2) before the output is complete, the run "
        "fails (exit 1) with one line naming how it ended and its status, and no temporary file is left; with - as "
        "the output, a failure after audio was sent says the output is cut short. That process ends with "
        "velk-host however velk-host ends (killed too, whatever the plug-in does with SIGTERM) and then places no "
        "output; the output has no name until it is complete. It leads a process group of its own: velk-host waits "
        "for that process to end (not for its pipes) and ends the group, and a warden process ends the group when "
        "velk-host ends however it ends (SIGKILL too), so a helper the plug-in forks neither holds velk-host nor "
        "outlives the run (one that calls setsid may run on, holding nothing of the caller's); the warden also "
        "stops the group while velk-host is stopped (Ctrl-Z) and continues it after. The process inherits no "
        "descriptor velk-host did not open for it. What it has for standard output (the audio with -, the "
        "summary) and what the plug-in prints go through velk-host, which writes them to standard output and "
        "standard error: once velk-host has gone nothing more reaches them, and bytes the plug-in writes into "
        "velk-host's pipes fail the run. When the output is in place but its summary cannot be printed "
        "(standard output closed or full), the run succeeds with a warning. A path into a .vst3 bundle (its Contents, its "
        "module), also relative from inside it or through links to it or to its module, names the bundle; a "
        "bundle without its module is refused naming the file looked for. A library that is no plug-in, or a plug-in declaring more than "
        "1024 channels each way, is refused with the reason.");
    command.add_option("module", arguments->module, "the plug-in module or bundle")->required()->check(CLI::ExistingPath);
    command.add_option("--id", arguments->id,
                       "the plug-in inside the module: a VST2 identifier (a number, or four characters as `plugins` "
                       "lists it), or a VST3 class identifier (32 hexadecimal digits; default: the first audio "
                       "class); one the module does not hold is refused (exit 2), also for a module of one plug-in");
    command.add_option("--param", arguments->params,
                       "a parameter value as index=value, within the parameter's range: 0 to 1 for VST2, the "
                       "parameter's own units for VST3 (repeatable, each parameter once; --list-params gives the "
                       "indexes and ranges)");
    command.add_option("--preset", arguments->preset,
                       "a preset to load first (.fxp, .fxb or .vstpreset); one that gives a parameter a value "
                       "outside its range (as --param takes it) is refused (exit 2, naming the parameter and the "
                       "value), one that gives a value that is not a finite number fails the run (exit 1). The "
                       "values of a program or bank of parameters (.fxp, .fxb) are checked as read, before the "
                       "plug-in gets any, and a bank (of parameters or of the plug-in's chunk) with no programs, a "
                       "negative count or more programs than the plug-in has is refused (exit 2), as is a preset of "
                       "the other format (.fxp/.fxb for VST3, .vstpreset for VST2); an opaque preset (a plug-in's own chunk in .fxp or .fxb, or a .vstpreset) can only be "
                       "checked after loading, by the values the plug-in then reports")
        ->check(CLI::ExistingFile);
    command.add_option("--midi", arguments->midi,
                       "a Standard MIDI File (.mid) whose channel messages drive the plug-in, in time with the audio "
                       "(files of up to 64 MiB, 1048576 events and 1024 tracks; up to 32000 messages in one block "
                       "of 512 frames, more are counted in a warning and not played)")
        ->check(CLI::ExistingFile);
    CLI::Option* tail =
        AddNumber(command, "--tail", arguments->tail,
                  "seconds rendered after the end of the input (default 0); with --midi alone, after the last "
                  "note's release (default: until the plug-in has been silent for 0.1 s, at most 30 s)",
                  0.0, kMaxTailSeconds, "s");
    command.add_flag("--list-params", arguments->listParams,
                     "print the parameters (index, identifier, name with its unit, minimum, maximum, default, "
                     "flags: hidden, read-only, and the plug-in's display text of the value it holds) and nothing "
                     "else. A VST2 parameter's unit is the plug-in's label and its default the value it holds "
                     "when loaded (VST2 declares none). It renders nothing: given with --param, --preset, --midi, "
                     "--tail, an input or an output it is refused (exit 2)");
    command.add_flag("--allow-nonfinite", arguments->allowNonFinite,
                     "write the output even when it holds samples that are not finite numbers (NaN, infinity)");
    AddAudioArguments(command, arguments->audio);
    // The output is not needed to list the parameters.
    if (CLI::Option* output = command.get_option("output"))
        output->required(false);
    command.SetRun([arguments, tail] {
        arguments->tailGiven = tail->count() > 0;
        arguments->module = BundleOf(arguments->module);
        // The plug-in runs in a process of its own: however it ends that
        // process, no temporary file stays and no run looks successful.
        return RunWatched("plugin", [arguments] { return RunPlugin(*arguments); }, arguments->audio.input == "-");
    });
}

} // namespace VelkHost
