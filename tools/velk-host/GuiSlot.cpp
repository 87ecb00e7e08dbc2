// velk-host gui --slot: the demo plug-in (the product's core around a filter
// that runs the plug-in held in its input custom property) in a window whose
// skin holds one plug-in slot.
#include "GuiSlot.h"
#include "GuiAnswers.h"
#include "GuiAudio.h"
#include "GuiShow.h"

#include "CommandLine.h"
#include "GuiMidiSteps.h"
#include "GuiModalSteps.h"
#include "ModelValues.h"
#include "WindowShot.h"
#include "SanitizerDefaults.h"
#include "StepReport.h"

#include "appengine/actions/CCustomActionWrapper.h"
#include "appengine/factory/ModelLookups.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/core/CAudioPluginModel.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CPluginHostFrame.h"
#include "audio/pluginhost/core/HostingInterfaces.h"
#include "audio/pluginhost/maps/CProcessorIOMap.h"
#include "audio/pluginhost/demo/CHostedPluginFilter.h"
#include "audio/pluginhost/demo/CSlotDemoCore.h"
#include "audio/pluginhost/demo/SlotValues.h"
#include "audio/pluginhost/gui/CLoadAudioPluginAction.h"
#include "audio/plugin/hosting/IAudioPlugin.h"
#include "audio/plugin/hosting/IAudioProcessor.h"
#include "audio/pluginhost/maps/HostingTables.h"
#include "audio/pluginhost/module/PluginModule.h"
#include "core/ownership/IRefCountItem.h"
#include "core/system/CMutexThreadInvoker.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinMenus.h"
#include "platform/win32/WinUser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace AE = Velk::AppEngine;
namespace Plugin = Velk::Audio::Plugin;
namespace PH = Velk::Audio::PluginHost;
namespace StandIn = Velk::Platform::Test;

namespace VelkHost {
namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
// Ids of the sample skin printed after the script.
constexpr const char* kPrinted[] = {"plugin.name", "plugin.loaded", "plugin.bypass", "plugin.show_editor",
                                    "map0_name", "map0",        "map1_name",   "map1",
                                    "plugin.message"};

// A window opened modally by a step runs its own loop; when that loop has
// nothing left to do, the window gets the script's next "modal" answer (a
// picture, then closing) or is closed, so no script waits for a user.
void AnswerModalWindows(HWND host, CGuiAnswers& answers, bool& ok, int ticksLeft = 6000)
{
    StandIn::AddModalStep(
        [host, &answers, &ok, ticksLeft] {
            const HWND active = GetActiveWindow();
            if (!active || active == host || !IsWindowVisible(active)) {
                if (ticksLeft > 0) {
                    StandIn::AdvanceTime(10);
                    AnswerModalWindows(host, answers, ok, ticksLeft - 1);
                }
                return;
            }
            std::string answer = "close";
            if (!answers.modals.empty()) {
                answer = answers.modals.front();
                answers.modals.pop_front();
            }
            if (answer != "close")
                ok = ShotStep(active, answer) && ok;
            std::printf("modal window \"%s\" closed\n", WindowTitle(active).c_str());
            PostMessageW(active, WM_CLOSE, 0, 0);
            AnswerModalWindows(host, answers, ok, ticksLeft);
        },
        "answer a modal window");
}

bool PrintValue(Plugin::CAudioPluginSkinGUI& gui, const std::string& id)
{
    const AE::IAppObjectsDictionary& objects = gui.GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary();
    const std::string line = ModelValueLine(objects, id);
    if (line.empty()) {
        std::printf("error: %s: Unknown identifier (object does not exist).\n", id.c_str());
        return false;
    }
    std::fputs(line.c_str(), stdout);
    return true;
}

// The slot's hosted parameter `index`, null when nothing runs there.
Plugin::IPluginParam* HostedParam(PH::CSlotDemoCore& demo, int index)
{
    PH::CSlotPluginHolder* holder = PH::SlotPluginHolder(demo.GetSlot().GetValue());
    Plugin::IAudioPlugin* plugin = holder ? holder->GetItem() : nullptr;
    Plugin::IAudioProcessor* processor = plugin ? plugin->GetProcessor() : nullptr;
    Plugin::IPluginParams* params = processor ? processor->GetParams() : nullptr;
    return params && index >= 0 && index < params->GetCount() ? params->GetAt(index) : nullptr;
}

Velk::DataModel::ModelFaces::ICustom* ParamsMap(Plugin::CAudioPluginSkinGUI& gui)
{
    const AE::IAppObjectsDictionary& objects = gui.GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary();
    return AE::FindTypedObject<Velk::DataModel::ModelFaces::ICustom>(objects, "plugin.params_map", false);
}

// "hosted N VALUE": the hosted parameter moved in one gesture, as its editor would.
bool SetHosted(PH::CSlotDemoCore& demo, const std::string& text)
{
    std::istringstream in(text);
    int index = -1;
    double value = 0;
    std::string rest;
    Plugin::IPluginParam* param = nullptr;
    if (!(in >> index >> value) || (in >> rest) || !std::isfinite(value) || !(param = HostedParam(demo, index))) {
        std::printf("error: hosted %s: no such hosted parameter or value\n", text.c_str());
        return false;
    }
    param->BeginCapture();
    param->SetValue(value);
    param->EndCapture();
    std::printf("hosted parameter %d (%s) moved to %.4f\n", index, param->GetInfo().GetName(), param->GetValue());
    return true;
}

// "range N MIN MAX": the range that control N drives its hosted parameters over.
bool SetRange(Plugin::CAudioPluginSkinGUI& gui, const std::string& text)
{
    std::istringstream in(text);
    int control = -1;
    double low = 0, high = 0;
    std::string rest;
    Velk::DataModel::ModelFaces::ICustom* property = ParamsMap(gui);
    const auto* table = property ? dynamic_cast<const PH::CParamsMappingTable*>(&property->GetValue()) : nullptr;
    if (!(in >> control >> low >> high) || (in >> rest) || !table || control < 0 ||
        size_t(control) >= table->GetMap().size() || table->GetMap()[size_t(control)].entries.empty() ||
        !(low >= 0 && low <= 1 && high >= 0 && high <= 1)) {
        std::printf("error: range %s: no mapped control or a range outside 0..1\n", text.c_str());
        return false;
    }
    // A copy changed and set back in one capture, as the action's commands do.
    PH::CParamsMappingTable copy(*table);
    for (auto& entry : copy.GetMap()[size_t(control)].entries) {
        entry.min = low;
        entry.max = high;
    }
    property->BeginCapture();
    property->SetValue(copy);
    property->EndCapture();
    std::printf("control %d drives its parameters over %.2f..%.2f\n", control, low, high);
    return true;
}

// "print mapping": each control, its value and the hosted parameters it drives.
void PrintMapping(Plugin::CAudioPluginSkinGUI& gui, PH::CSlotDemoCore& demo)
{
    const AE::IAppObjectsDictionary& objects = gui.GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary();
    Velk::DataModel::ModelFaces::ICustom* property = ParamsMap(gui);
    const auto* table = property ? dynamic_cast<const PH::CParamsMappingTable*>(&property->GetValue()) : nullptr;
    std::printf("mapping:%s\n", table && !table->GetMap().empty() ? "" : " none");
    for (size_t c = 0; table && c < table->GetMap().size(); ++c) {
        const std::string id = "map" + std::to_string(c);
        const auto* control = AE::FindTypedObject<Velk::DataModel::ModelFaces::IParam>(objects, id.c_str(), false);
        std::printf("  control %zu (%s = %.4f):", c, control ? control->GetInfo().GetName() : id.c_str(),
                    control ? control->GetValue() : 0.0);
        if (table->GetMap()[c].entries.empty())
            std::printf(" not mapped");
        for (const auto& entry : table->GetMap()[c].entries) {
            const Plugin::IPluginParam* param = HostedParam(demo, entry.paramIndex);
            std::printf(" plug-in %d parameter %d (%s = %.4f) over %.2f..%.2f", entry.pluginPropIndex,
                        entry.paramIndex, param ? param->GetInfo().GetName() : "?", param ? param->GetValue() : 0.0,
                        entry.min, entry.max);
        }
        std::printf("\n");
    }
}

// "state save FILE" / "state load FILE": the core's whole state (the slot
// with its module, state, I/O map and options, beside the skin's).
bool RunState(Plugin::CAudioPluginInternalsBase& core, PH::CSlotDemoCore& demo, const std::string& text)
{
    const bool save = text.rfind("save ", 0) == 0;
    if (!save && text.rfind("load ", 0) != 0) {
        std::printf("error: state %s: not 'save FILE' or 'load FILE'\n", text.c_str());
        return false;
    }
    const std::string path = AbsolutePath(text.substr(5));
    const bool done = save ? core.SaveStateFile(path.c_str(), nullptr) : core.LoadStateFile(path.c_str(), nullptr);
    std::printf("state %s %s: %s\n", save ? "saved to" : "loaded from", path.c_str(), done ? "done" : "failed");
    if (done && !save)
        std::printf("plug-in after the load: %s\n",
                    demo.GetPluginName().empty() ? "(none)" : demo.GetPluginName().c_str());
    return done;
}

// The values an input step may change: the slot's (as printed after the
// script, its name and colour) and the hosted plug-in's parameters.
// The slot's MIDI routing in the words of its menu, one line each way:
// "MIDI Input = Keys (All Channels), Sequencer (Channel 3)", "MIDI Output =
// Out A" ("None" when nothing is routed).
std::vector<std::string> RoutingLines(Plugin::CAudioPluginSkinGUI& gui, PH::CSlotDemoCore& demo)
{
    const AE::IAppObjectsDictionary& objects = gui.GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary();
    // The skin's slot action, when the skin names it as the sample skin does:
    // the model holds it inside the wrapper of a skin's custom action.
    const auto* wrapper = dynamic_cast<const AE::CCustomActionWrapper*>(
        AE::FindTypedObject<Velk::DataModel::Objects::IConstAction>(objects, "slot", false));
    const auto* action =
        wrapper ? dynamic_cast<const PH::CLoadAudioPluginAction*>(wrapper->GetCustomAction()) : nullptr;
    const int32_t slot = action ? action->GetMappingIndex() : 0;
    const auto portName = [&](bool input, int32_t port) {
        const auto* names = action ? (input ? &action->GetMidiInputPorts() : &action->GetMidiOutputPorts()) : nullptr;
        if (names && port >= 0 && size_t(port) < names->size())
            return std::string((*names)[size_t(port)].GetString());
        return std::string(input ? "input " : "output ") + std::to_string(port + 1);
    };
    // Per port, in port order: the channels routed (0: all).
    std::map<int32_t, std::vector<int32_t>> inputs;
    std::vector<int32_t> outputs;
    if (const auto* table = dynamic_cast<const PH::CMIDIRoutingTable*>(&demo.GetMIDIRouting().GetValue())) {
        for (const auto& connection : table->GetConnections()) {
            if (connection.destinationType == 1 && connection.destinationIndex == slot)
                inputs[connection.sourceIndex].push_back(connection.channel);
            if (connection.sourceType == 1 && connection.sourceIndex == slot)
                outputs.push_back(connection.destinationIndex);
        }
    }
    std::string in;
    for (auto& [port, channels] : inputs) {
        std::sort(channels.begin(), channels.end());
        std::string which;
        for (const int32_t channel : channels)
            which += (which.empty() ? "" : ", ") +
                     (channel == 0 ? std::string("All Channels") : "Channel " + std::to_string(channel));
        in += (in.empty() ? "" : ", ") + portName(true, port) + " (" + which + ")";
    }
    std::sort(outputs.begin(), outputs.end());
    std::string out;
    for (const int32_t port : outputs)
        out += (out.empty() ? "" : ", ") + portName(false, port);
    return {"MIDI Input = " + (in.empty() ? std::string("None") : in) + "\n",
            "MIDI Output = " + (out.empty() ? std::string("None") : out) + "\n"};
}

// The slot's audio routing in the words of its Audio I/O window: "Audio
// Inputs = Automatic", "Audio Outputs = 2 (01. Channel 2, 02. None)", and
// whether unused channels are muted.
std::vector<std::string> AudioRoutingLines(PH::CSlotDemoCore& demo)
{
    const auto* value = dynamic_cast<const PH::IAudioPluginPropertyValue*>(&demo.GetSlot().GetValue());
    if (!value)
        return {};
    const auto& map = value->GetIOMap();
    const auto side = [&](bool input) {
        const int32_t count = input ? map.GetInputsCount() : map.GetOutputsCount();
        std::string line = std::string(input ? "Audio Inputs = " : "Audio Outputs = ");
        if (count < 0)
            return line + "Automatic\n";
        line += std::to_string(count);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t channel = input ? map.GetInputChannel(i) : map.GetOutputChannel(i);
            char row[48];
            std::snprintf(row, sizeof row, "%s%02d. ", i == 0 ? " (" : ", ", int(i + 1));
            line += row + (channel < 0 ? std::string("None") : "Channel " + std::to_string(channel + 1));
        }
        return line + (count > 0 ? ")\n" : "\n");
    };
    return {side(true), side(false),
            std::string("Mute unused channels = ") + (map.GetMuteUnusedChannels() ? "on" : "off") + "\n"};
}

std::vector<std::string> StepValues(Plugin::CAudioPluginSkinGUI& gui, PH::CSlotDemoCore& demo)
{
    std::vector<std::string> values = RoutingLines(gui, demo);
    for (std::string& line : AudioRoutingLines(demo))
        values.push_back(std::move(line));
    const AE::IAppObjectsDictionary& objects = gui.GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary();
    for (const char* id : kPrinted)
        values.push_back(ModelValueLine(objects, id));
    for (const char* id : {"plugin.custom_name", "plugin.color.r", "plugin.color.g", "plugin.color.b"})
        values.push_back(ModelValueLine(objects, id));
    const std::vector<std::string> names = demo.GetParameterNames();
    for (size_t i = 0; i < names.size(); ++i) {
        const Plugin::IPluginParam* param = HostedParam(demo, int(i));
        char line[64];
        std::snprintf(line, sizeof line, " = %.4f\n", param ? param->GetValue() : 0.0);
        values.push_back("hosted parameter " + std::to_string(i) + " (" + names[i] + ")" + line);
    }
    return values;
}

std::string DefaultPlugin()
{
#ifdef VELK_TEST_PLUGIN_DIR
    return std::string(VELK_TEST_PLUGIN_DIR) + "/vst/VelkTestEffect.so";
#else
    return std::string();
#endif
}

std::string DefaultSkin()
{
#ifdef VELK_SAMPLES_DIR
    return std::string(VELK_SAMPLES_DIR) + "/skin/Slot.xml";
#else
    return "tools/samples/skin/Slot.xml";
#endif
}

} // namespace

int RunGuiSlot(const SGuiSlotOptions& options)
{
    const std::string plugin = AbsolutePath(options.plugin.empty() ? DefaultPlugin() : options.plugin);
    if (!std::filesystem::exists(plugin))
        throw CFailure("the plug-in '" + plugin + "' does not exist" +
                       (options.plugin.empty() ? " (build the target VelkTestEffect, or give --plugin MODULE)" : ""));
    const std::string skin = AbsolutePath(options.skin.empty() ? DefaultSkin() : options.skin);
    // States load modules only from the plug-in folders: without VST_PATH the
    // folder is the plug-in's own, so that the tour's state round trip reloads it.
    const char* folders = std::getenv("VST_PATH");
    if (!folders || !*folders)
        ::setenv("VST_PATH", std::filesystem::path(plugin).parent_path().c_str(), 1);
    std::printf("plug-in folders: %s\n", std::getenv("VST_PATH"));
    // Plug-ins' own memory (and their editors' libraries) stays out of the
    // sanitizer build's leak report.
    if (IsLeakCheckedBuild())
        PH::KeepPluginModulesMapped(true);
    SetHostedModuleForLeakReports(plugin);
    CGuiAnswers::SOptions answerOptions;
    answerOptions.printMenuTree = true;
    // Live, a person answers every menu and dialog, from before the slot's
    // window can be seen.
    answerOptions.answerColourDialogs = true;
    answerOptions.person = options.live != nullptr;
    answerOptions.plugin = plugin;
    CGuiAnswers answers(answerOptions);
    Velk::GUI::CFrameWindow clock;
    if (!clock.Create(nullptr))
        throw CFailure("the window could not be created");
    Velk::System::CMutexThreadInvoker modelThread;
    bool ok = true;
    std::string lost;
    {
        PH::CSlotDemoCore demo(options.live ? options.live->GetRate() : kRate, kBlock);
        Plugin::CAudioPluginInternalsBase& core = demo.GetCore();
        core.GetPluginModel()->SetThreads(clock.GetTimerProvider(), &modelThread);
        core.GetDefaultSettings().SetSkinFile(skin.c_str());
        auto& gui = dynamic_cast<Plugin::CAudioPluginSkinGUI&>(*core.CreatePluginGUI());
        gui.GetSkinWidget().GetSkinHost().SetShowMessages(false);
        gui.SetHostZoom(options.zoom / 100.0);
        CGuiAudio audio(core, options.tone, kRate);
        Plugin::CPluginHostFrame host(gui);
        if (!host.Open("Plug-in Slot"))
            throw CFailure("the window could not be attached");
        audio.Run(0.2);

        AE::CGUISkinWidget& widget = gui.GetSkinWidget();
        const bool loaded = *widget.GetLoadedPath() != '\0';
        std::printf("skin %s: %s\n", loaded ? "loaded" : "failed", gui.GetSkinFilePath().c_str());
        for (const auto& [type, text] : widget.GetLastLoadMessages())
            std::printf("%s%s\n", type == 0 ? "error: " : type == 1 ? "warning: " : "", text.c_str());
        ok = loaded;
        if (options.live && ok) {
            lost = ShowSlotLive(*options.live, demo, gui, host.GetHandle(), plugin);
        }
        const CStepReport report(host.GetHandle(), [&] { return StepValues(gui, demo); },
                                 {core.GetDataPath().GetUserSettingsFolder(),
                                  core.GetDataPath().GetUserDocumentsFolder()});
        for (const SInputStep& step : options.steps) {
            if (!ok)
                break;
            if (step.verb == "menu") {
                answers.menus.push_back(step.text);
            } else if (step.verb == "file") {
                answers.files.push_back(step.text);
            } else if (step.verb == "wait") {
                for (int left = step.count; left > 0; left -= 10) {
                    StandIn::AdvanceTime(uint32_t(std::min(left, 10)));
                    StandIn::PumpMessages();
                }
            } else if (step.verb == "audio") {
                audio.TakePeak();
                audio.Run(step.seconds);
                std::printf("audio %.2f s: output peak %.4f, %s\n", step.seconds, double(audio.TakePeak()),
                            demo.GetFilter().IsRunningPlugin() ? "through the plug-in" : "passed through");
            } else if (step.verb == "shot") {
                ok = ShotStep(host.GetHandle(), step.text) && ok;
            } else if (step.verb == "print" && step.text == "mapping") {
                PrintMapping(gui, demo);
            } else if (step.verb == "print") {
                ok = PrintValue(gui, step.text) && ok;
            } else if (step.verb == "hosted") {
                ok = SetHosted(demo, step.text) && ok;
                // The action hears the move on this thread's next turn.
                StandIn::PumpMessages();
                audio.Run(0.1);
            } else if (step.verb == "range") {
                ok = SetRange(gui, step.text) && ok;
                audio.Run(0.1);
            } else if (step.verb == "state") {
                ok = RunState(core, demo, step.text) && ok;
                StandIn::PumpMessages();
                audio.Run(0.1);
            } else if (IsGuiMidiEventVerb(step.verb)) {
                // With the next audio block, through the slot's MIDI routing.
                audio.QueueMIDI(MIDIEventOf(step));
            } else if (step.verb == "modal") {
                answers.modals.push_back(step.text);
            } else if (step.verb == "action") {
                ok = RunWindowAction(gui, step.text) && ok;
                StandIn::PumpMessages();
                audio.Run(0.1);
            } else {
                const CStepReport::SSnapshot before = report.Take();
                AnswerModalWindows(host.GetHandle(), answers, ok);
                PlayInputStep(host.GetHandle(), step);
                StandIn::PumpMessages();
                StandIn::ClearModalScript();
                audio.Run(0.1);
                if (!options.live)
                    report.Tell(before);
            }
        }
        audio.Run(0.2);
        std::printf("plug-in: %s\n", demo.GetPluginName().empty() ? "(none)" : demo.GetPluginName().c_str());
        const std::vector<std::string> names = demo.GetParameterNames();
        for (size_t i = 0; i < names.size(); ++i) {
            const Plugin::IPluginParam* param = HostedParam(demo, int(i));
            std::printf("  parameter %zu: %s = %.4f\n", i, names[i].c_str(), param ? param->GetValue() : 0.0);
        }
        std::printf("latency: %d samples\n", core.GetConnections().GetLatency()->GetValue());
        for (const char* id : kPrinted)
            PrintValue(gui, id);
        ok = answers.problems.empty() && ok;
        if (!options.output.empty() && !ShotStep(host.GetHandle(), options.output))
            ok = false;
        // The other windows still shown (the plug-in's editor) go beside it.
        const std::filesystem::path out(options.output);
        int written = 0;
        for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window && !options.output.empty(); window = GetWindow(window, GW_HWNDNEXT)) {
            if (window == host.GetHandle() || window == clock.GetHandle() || !IsWindowVisible(window))
                continue;
            const std::string name = (out.parent_path() / out.stem()).string() +
                                     (written == 0 ? "-editor" : "-window" + std::to_string(written)) + ".png";
            std::printf("window \"%s\":\n", WindowTitle(window).c_str());
            ok = ShotStep(window, name) && ok;
            ++written;
        }
        host.Close();
    }
    clock.DestroySystemObject();
    StandIn::PumpMessages();
    if (!lost.empty())
        throw CFailure(lost);
    return ok ? kExitSuccess : kExitFailure;
}

} // namespace VelkHost
