// velk-host plugin: runs an audio file through a hosted VST2 or VST3 plug-in,
// optionally with parameter values and a preset, into a float WAV file.
#include "AudioCommand.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DrivenFilter.h"

#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "audio/pluginhost/vst3/VST3Host.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace PH = Velk::Audio::PluginHost;
using Velk::Audio::Plugin::IAudioPlugin;

namespace {

struct SPluginArguments
{
    std::string module;
    std::string id;
    std::vector<std::string> params;
    std::string preset;
    VelkHost::SAudioArguments audio;
};

bool IsVST3(const std::string& path)
{
    return std::filesystem::path(path).extension() == ".vst3";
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
            if (classes.IsDone())
                throw VelkHost::CFailure("'" + a.module + "' holds no VST3 audio class");
            id = classes.GetCurrentClassId();
        }
        std::unique_ptr<IAudioPlugin> plugin(Velk::Audio::VST3Host::LoadVST3Plugin(a.module.c_str(), id));
        if (!plugin)
            throw VelkHost::CFailure("could not load the VST3 plug-in from '" + a.module + "'");
        return plugin;
    }
    int32_t shellId = 0;
    if (!a.id.empty()) {
        char* end = nullptr;
        const long value = std::strtol(a.id.c_str(), &end, 0);
        if (!end || *end != '\0')
            throw VelkHost::CUsageError("--id: a VST2 shell identifier is a whole number");
        shellId = int32_t(value);
    }
    std::unique_ptr<IAudioPlugin> plugin(Velk::Audio::VSTHost::LoadVSTPlugin(a.module.c_str(), shellId));
    if (!plugin)
        throw VelkHost::CFailure("could not load the VST2 plug-in from '" + a.module + "'");
    return plugin;
}

void ApplyParams(IAudioPlugin& plugin, const std::vector<std::string>& params)
{
    Velk::Audio::Plugin::IAudioProcessor& processor = *plugin.GetProcessor();
    const Velk::Audio::Plugin::IPluginParams* list = processor.GetParams();
    const int32_t count = list ? list->GetCount() : 0;
    for (const std::string& text : params) {
        const size_t eq = text.find('=');
        double index = 0.0, value = 0.0;
        std::string why;
        if (eq == std::string::npos || !VelkHost::ParseNumber(text.substr(0, eq), index, why) ||
            !VelkHost::ParseNumber(text.substr(eq + 1), value, why) || index < 0 || index != double(int32_t(index)))
            throw VelkHost::CUsageError("--param takes index=value, e.g. 0=0.5 (got '" + text + "')");
        if (int32_t(index) >= count)
            throw VelkHost::CUsageError("--param " + text + ": the plug-in has " + std::to_string(count) +
                                        " parameters");
        processor.SetParamValue(int32_t(index), value);
    }
}

int RunPlugin(const SPluginArguments& arguments)
{
    VelkHost::CAudioRun run("plugin", arguments.audio);
    std::unique_ptr<IAudioPlugin> plugin = LoadPlugin(arguments);
    if (!arguments.preset.empty()) {
        Velk::System::IFileLoader* loader = plugin->GetPresetLoader();
        if (!loader || !loader->LoadFile(arguments.preset.c_str()))
            throw VelkHost::CFailure("the preset '" + arguments.preset + "' could not be loaded");
    }
    ApplyParams(*plugin, arguments.params);
    Velk::Audio::Plugin::IAudioProcessor& processor = *plugin->GetProcessor();
    const int channels = run.GetChannels();
    Velk::Audio::Plugin::CProcessorSetup setup;
    setup.maxBlockSize = VelkHost::kBlockSize;
    setup.inputsCount = channels;
    setup.outputsCount = channels;
    setup.offline = 1;
    processor.Initialize(run.GetSampleRate(), setup);

    VelkHost::CChannelViews inViews(channels), outViews(channels);
    run.Stream(VelkHost::kBlockSize, [&](const VelkHost::SAudioBlock& block) {
        Velk::Audio::Plugin::CProcessBlock b;
        b.inputs = &inViews.Point(block.inputs, 0, block.frames);
        b.outputs = &outViews.Point(block.outputs, 0, block.frames);
        b.samplesCount = block.frames;
        b.reserved = 1; // offline
        processor.Process(b);
        // Channels the plug-in leaves silent by flag hold zeros in the file.
        for (int c = 0; c < channels; ++c)
            if (b.outputs->GetAt(c)->IsSilent())
                std::fill(block.outputs[c], block.outputs[c] + block.frames, 0.0f);
    });
    processor.Stop();
    run.Commit();
    run.GetReporter().Line("%s (%s, latency %d samples): %s", plugin->GetProductInfo().GetName(),
                           IsVST3(arguments.module) ? "VST3" : "VST2", processor.GetLatency(), run.DescribeRun().c_str());
    run.PrintLevels([](int) { return std::string(); });
    return VelkHost::kExitSuccess;
}

} // namespace

namespace VelkHost {

void RegisterPluginCommand(CLI::App& tool)
{
    auto arguments = std::make_shared<SPluginArguments>();
    CCommand& command = AddCommand(tool, "plugin",
                                   "Run the input through a hosted VST2 module (.so) or VST3 bundle (.vst3) and write "
                                   "the result as a float WAV file with the input's channels.");
    command.add_option("module", arguments->module, "the plug-in module or bundle")->required()->check(CLI::ExistingPath);
    command.add_option("--id", arguments->id,
                       "the plug-in inside the module: a VST2 shell identifier, or a VST3 class identifier "
                       "(32 hexadecimal digits; default: the first audio class)");
    command.add_option("--param", arguments->params, "a parameter value as index=value (repeatable)");
    command.add_option("--preset", arguments->preset, "a preset to load first (.fxp, .fxb or .vstpreset)")
        ->check(CLI::ExistingFile);
    AddAudioArguments(command, arguments->audio);
    command.SetRun([arguments] { return RunPlugin(*arguments); });
}

} // namespace VelkHost
