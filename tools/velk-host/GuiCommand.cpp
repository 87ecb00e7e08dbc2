// velk-host gui: opens the product's window headless as a host does (the
// product core, its window attached to a frame, shown and sized), runs the
// audio so that meters move, plays a script of a user's input and writes the
// window as PNG files.
#include "CommandLine.h"
#include "Commands.h"
#include "GuiAnswers.h"
#include "GuiAudio.h"
#include "GuiMidiSteps.h"
#include "GuiModalSteps.h"
#include "GuiShow.h"
#include "GuiSlot.h"
#include "InputSteps.h"
#include "ModelValues.h"
#include "SkinExecOptions.h"
#include "StepReport.h"
#include "WindowShot.h"

#include "appengine/factory/ModelLookups.h"
#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/aggregate/ProductShapedChain.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CPluginHostFrame.h"
#include "core/events/INotify.h"
#include "core/system/CMutexThreadInvoker.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinMenus.h"
#include "platform/win32/WinUser.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace AE = Velk::AppEngine;
namespace Plugin = Velk::Audio::Plugin;
namespace StandIn = Velk::Platform::Test;

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kChannels = 2;

// Prints the report of each skin load the window says failed, as it fails:
// before the window tells the user and falls back to another skin.
class CFailedLoadPrinter : public Velk::Core::INotify
{
public:
    explicit CFailedLoadPrinter(Plugin::CAudioPluginSkinGUI& gui) : m_gui(gui)
    {
        m_gui.GetSkinLoadFailedEvent().AddListener(this);
    }
    ~CFailedLoadPrinter() override
    {
        Velk::Core::INotify* self = this;
        m_gui.GetSkinLoadFailedEvent().RemoveListener(self, false);
    }
    CFailedLoadPrinter(const CFailedLoadPrinter&) = delete;
    CFailedLoadPrinter& operator=(const CFailedLoadPrinter&) = delete;

    void Notify() override
    {
        const std::string path = m_gui.GetSkinFilePath();
        std::printf("skin failed: %s\nThere were errors while loading %s:\n", path.c_str(),
                    std::filesystem::path(path).filename().c_str());
        for (const auto& [type, text] : m_gui.GetSkinWidget().GetLastLoadMessages())
            std::printf("%s%s\n", type == 0 ? "error: " : type == 1 ? "warning: " : "", text.c_str());
    }

private:
    Plugin::CAudioPluginSkinGUI& m_gui;
};

struct SGuiOptions
{
    std::string output;
    bool tone = false;
    double zoom = 100;
    std::string preset;
    std::string skin;
    std::string script;
    bool show = false;
    std::string input;
    bool slot = false;
    std::string plugin;
};

// One line of a script.
using SStep = VelkHost::SInputStep;
using VelkHost::KeyCode;
using VelkHost::ParsePair;

bool ParseInt(const std::string& text, int& value)
{
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// False when the line is not a step; blank lines and '#' comments give an
// empty verb.
bool ParseStep(const std::string& line, SStep& step)
{
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') {
        step.verb.clear();
        return true;
    }
    std::string text = line.substr(start);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.pop_back();
    const size_t space = text.find(' ');
    step.verb = text.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : text.substr(space + 1);
    const size_t second = rest.find(' ');
    const std::string first = rest.substr(0, second);
    const std::string tail = second == std::string::npos ? std::string() : rest.substr(second + 1);
    if (step.verb == "click")
        return ParsePair(rest, step.x, step.y);
    if (step.verb == "rclick")
        return ParsePair(rest, step.x, step.y);
    if (step.verb == "drag")
        return ParsePair(first, step.x, step.y) && ParsePair(tail, step.dx, step.dy);
    if (step.verb == "wheel")
        return ParsePair(first, step.x, step.y) && ParseInt(tail, step.count) && step.count >= -100 &&
               step.count <= 100;
    if (step.verb == "key") {
        step.count = KeyCode(rest);
        return step.count != 0;
    }
    if (step.verb == "type" || step.verb == "menu" || step.verb == "file" || step.verb == "modal" ||
        step.verb == "shot" || step.verb == "print" || step.verb == "action" || step.verb == "hosted" ||
        step.verb == "range" || step.verb == "state") {
        step.text = rest;
        return !rest.empty() && rest.size() <= 4096;
    }
    if (step.verb == "wait")
        return ParseInt(rest, step.count) && step.count >= 0 && step.count <= 600000;
    if (step.verb == "audio") {
        char* end = nullptr;
        step.seconds = std::strtod(rest.c_str(), &end);
        return !rest.empty() && end && *end == '\0' && std::isfinite(step.seconds) && step.seconds >= 0 &&
               step.seconds <= 600;
    }
    if (VelkHost::IsGuiMidiVerb(step.verb))
        return VelkHost::ParseGuiMidiStep(rest, step);
    return false;
}

std::vector<SStep> ReadScript(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw VelkHost::CUsageError("--script: " + path + " cannot be read");
    std::vector<SStep> steps;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        SStep step;
        if (!ParseStep(line, step))
            throw VelkHost::CUsageError("--script: line " + std::to_string(number) + " '" + line +
                                        "' is not click X,Y, rclick X,Y, drag X,Y DX,DY, wheel X,Y N, key NAME, "
                                        "type TEXT, menu LABEL/LABEL..., file PATH|cancel, modal FILE|close, wait MS, "
                                        "audio SECONDS, action ID, "
                                        "cc CHANNEL NUMBER VALUE, note CHANNEL KEY VELOCITY, dialog shot FILE|close|key NAME|click X,Y, "
                                        "shot FILE, print ID or (with --slot) hosted N VALUE, range N MIN MAX, "
                                        "state save|load FILE");
        if (!step.verb.empty())
            steps.push_back(step);
    }
    return steps;
}

void Settle(VelkHost::CGuiAudio& audio)
{
    audio.Run(0.2);
    StandIn::PumpMessages();
}

void ApplyPreset(Plugin::CAudioPluginInternalsBase& core, const std::string& preset)
{
    Plugin::CPresetsManager& presets = core.GetPresetsManager();
    if (const Plugin::IPreset* factory = presets.FindFactoryPreset(preset.c_str())) {
        if (!presets.LoadPresetFile(factory->GetFilePath(), "Preset"))
            throw VelkHost::CFailure("the factory preset \"" + preset + "\" could not be read");
        return;
    }
    std::string names;
    const auto& list = presets.GetFactoryPresets();
    for (int i = 0; i < list.GetCount(); ++i)
        names += (names.empty() ? "\"" : ", \"") + std::string(list.GetAt(i)->GetName()) + "\"";
    throw VelkHost::CUsageError("--preset: no factory preset is named \"" + preset + "\" (factory presets: " + names +
                                ")");
}

bool PrintValue(Plugin::CAudioPluginSkinGUI& gui, const std::string& id)
{
    const AE::IAppObjectsDictionary& objects = gui.GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary();
    const std::string line = VelkHost::ModelValueLine(objects, id);
    if (line.empty()) {
        std::printf("error: %s: Unknown identifier (object does not exist).\n", id.c_str());
        return false;
    }
    std::fputs(line.c_str(), stdout);
    return true;
}

// The values an input step may change: the product's parameters as shown,
// the current preset and skin.
std::vector<std::string> StepValues(Plugin::CAudioPluginInternalsBase& core,
                                    const Plugin::CAudioPluginSkinGUI& gui)
{
    std::vector<std::string> values;
    for (int i = 0; i < core.GetInputParamsCount(); ++i) {
        const auto& param = core.GetInputParam(i);
        std::unique_ptr<char[]> text(param.GetValueAsText());
        values.push_back(std::string(param.GetInfo().GetName()) + " = " + (text ? text.get() : "") + "\n");
    }
    values.push_back(std::string("preset = ") + core.GetPresetsManager().GetCurrentPresetName() + "\n");
    values.push_back("skin = " + gui.GetSkinFilePath() + "\n");
    return values;
}

int RunGui(const SGuiOptions& options)
{
    // --show: the window on the display, the audio in real time.
    std::unique_ptr<VelkHost::CShowAudio> live;
    if (options.show)
        live = std::make_unique<VelkHost::CShowAudio>(options.tone, options.input, options.script);
    else if (options.output.empty() || !options.input.empty())
        throw VelkHost::CUsageError(options.output.empty() ? "output is required (the PNG file to write) unless --show is given"
                                                           : "--input plays only with --show");
    std::string lost;
    const std::vector<SStep> steps = options.script.empty() ? std::vector<SStep>() : ReadScript(options.script);
    if (options.slot)
        return VelkHost::RunGuiSlot({options.output, steps, options.plugin, options.skin, options.zoom, options.tone, live.get()});
    VelkHost::CGuiAnswers::SOptions answerOptions;
    answerOptions.listItemsOnMiss = true;
    answerOptions.printMenuTree = true;
    answerOptions.person = live != nullptr;
    VelkHost::CGuiAnswers answers(answerOptions);
    // A hidden window gives the plug-in model its clock.
    Velk::GUI::CFrameWindow clock;
    if (!clock.Create(nullptr))
        throw VelkHost::CFailure("the window could not be created");
    Velk::System::CMutexThreadInvoker modelThread;

    auto* chain = new Velk::Audio::DSP::CFilterChain(5);
    Velk::Audio::DSP::BuildProductShapedChain(*chain, kChannels);
    bool ok = true;
    {
        Plugin::CAudioPluginInternalsBase core(chain, live ? live->GetRate() : kRate, kBlock);
        if (!core.LoadPluginModel(clock.GetTimerProvider(), &modelThread))
            std::printf("warning: the product's model file did not load\n");
        if (!options.preset.empty())
            ApplyPreset(core, options.preset);
        if (!options.skin.empty())
            core.GetDefaultSettings().SetSkinFile(VelkHost::AbsolutePath(options.skin).c_str());
        auto& gui = dynamic_cast<Plugin::CAudioPluginSkinGUI&>(*core.CreatePluginGUI());
        gui.GetSkinWidget().GetSkinHost().SetShowMessages(false);
        const CFailedLoadPrinter failures(gui);
        gui.SetHostZoom(options.zoom / 100.0);
        VelkHost::CGuiAudio audio(core, options.tone, kRate);
        Plugin::CPluginHostFrame host(gui);
        // Live, the window shows once the loop takes the user's input.
        if (!host.Open("Corvanel's Vantrel", !live))
            throw VelkHost::CFailure("the window could not be attached");
        Settle(audio);

        AE::CGUISkinWidget& widget = gui.GetSkinWidget();
        const bool loaded = *widget.GetLoadedPath() != '\0';
        std::printf("skin %s: %s\n", loaded ? "loaded" : "failed", gui.GetSkinFilePath().c_str());
        std::printf("  name: %s\n  author: %s\n  engine version: %s\n", widget.GetName(), widget.GetAuthor(),
                    widget.GetEngineVersion());
        const auto printMessage = [](const std::pair<int, std::string>& message) {
            std::printf("%s%s\n", message.first == 0 ? "error: " : message.first == 1 ? "warning: " : "",
                        message.second.c_str());
        };
        for (const auto& message : widget.GetLastLoadMessages())
            printMessage(message);
        // What the skin logged while it ran (a picture its window's drawing
        // budget cut is told at the paint that cut it), once the run is over.
        const auto printLaterMessages = [&] {
            for (const auto& message : gui.GetSkinWidget().TakeRunMessages())
                printMessage(message);
        };
        for (const std::string& warning : gui.GetStateWarnings())
            std::printf("warning: %s\n", warning.c_str());
        // The window's own word on its loads: a box a skin opens on purpose
        // is no fall-back, whatever its title.
        const bool fellBack = gui.GetFailedSkinLoadCount() > 0;
        if (!loaded || fellBack) {
            std::printf("the skin did not load%s\n", fellBack ? " (fall-backs shown)" : "");
            ok = false;
        }

        if (ok) {
            if (live)
                lost = live->RunUntilClosed(core, host.GetHandle());
            else
                audio.Run(options.tone ? 0.5 : 0.1);
            // What the input started goes on before the next step: a Sequence
            // waiting for a request's answer runs its rest first.
            const auto awaitSequences = [&] {
                if (!VelkHost::WaitForWaitingSequences(
                        gui.GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary()))
                    std::printf("note: a sequence still waits for an answer after its time-out; not waited for.\n");
            };
            const VelkHost::CStepReport report(host.GetHandle(), [&] { return StepValues(core, gui); },
                                               {core.GetDataPath().GetUserSettingsFolder(),
                                                core.GetDataPath().GetUserDocumentsFolder()});
            // An input step (or an action) tells what it did besides its own lines.
            const auto reported = [&](const std::function<void()>& play) {
                const VelkHost::CStepReport::SSnapshot before = report.Take();
                play();
                if (!live)
                    report.Tell(before);
            };
            VelkHost::SModalStepHooks hooks;
            hooks.opensModal = [&](size_t i) {
                for (const char* verb : {"menu", "file", "modal", "wait", "audio", "shot", "print", "cc", "note", "dialog"})
                    if (steps[i].verb == verb)
                        return false;
                return true;
            };
            hooks.takeQueuedAnswer = [&](HWND modal) {
                if (answers.modals.empty())
                    return false;
                const std::string answer = answers.modals.front();
                answers.modals.pop_front();
                ok = VelkHost::CloseModalWindow(modal, answer) && ok;
                return true;
            };
            hooks.play = [&](size_t i, HWND window) {
                const SStep& step = steps[i];
                if (step.verb == "menu") {
                    answers.menus.push_back(step.text);
                } else if (step.verb == "file") {
                    answers.files.push_back(step.text);
                } else if (step.verb == "modal") {
                    if (window != host.GetHandle())
                        ok = VelkHost::CloseModalWindow(window, step.text) && ok;
                    else
                        answers.modals.push_back(step.text);
                } else if (step.verb == "wait") {
                    for (int left = step.count; left > 0; left -= 10) {
                        StandIn::AdvanceTime(uint32_t(std::min(left, 10)));
                        StandIn::PumpMessages();
                    }
                } else if (step.verb == "audio") {
                    audio.Run(step.seconds);
                } else if (step.verb == "shot") {
                    ok = VelkHost::ShotStep(window, step.text) && ok;
                } else if (step.verb == "print") {
                    ok = PrintValue(gui, step.text) && ok;
                } else if (step.verb == "action") {
                    reported([&] {
                        ok = VelkHost::RunWindowAction(gui, step.text) && ok;
                        Settle(audio);
                        awaitSequences();
                    });
                } else if (VelkHost::IsGuiMidiEventVerb(step.verb)) {
                    audio.QueueMIDI(VelkHost::MIDIEventOf(step));
                    // A learned controller takes effect a timer tick or two
                    // after its message: the next step must find it in place.
                    Settle(audio);
                } else if (step.verb == "dialog") {
                    ok = VelkHost::PlayDialogStep(host.GetHandle(), step) && ok;
                } else {
                    reported([&] {
                        VelkHost::PlayInputStep(window, step);
                        StandIn::PumpMessages();
                        Settle(audio);
                        awaitSequences();
                    });
                }
            };
            VelkHost::PlayGuiScript(host.GetHandle(), steps.size(), hooks);
            // Closed live, the window left the display: nothing more is drawn
            // (its pictures may cost seconds), the values are printed at once.
            if (!live)
                Settle(audio);
            printLaterMessages();
            for (int i = 0; i < core.GetInputParamsCount(); ++i) {
                const auto& param = core.GetInputParam(i);
                std::unique_ptr<char[]> text(param.GetValueAsText());
                std::printf("%s = %s\n", param.GetInfo().GetName(), text ? text.get() : "");
            }
        }
        ok = answers.problems.empty() && ok;
        const Velk::Core::C2DSize size = gui.GetSize();
        if (size.width > 0 && size.height > 0 &&
            (options.output.empty() || VelkHost::ShotStep(host.GetHandle(), options.output)))
            std::printf("window %dx%d\n", size.width, size.height);
        else
            ok = false;
        host.Close();
    }
    clock.DestroySystemObject();
    StandIn::PumpMessages();
    if (!lost.empty())
        throw VelkHost::CFailure(lost);
    return ok ? VelkHost::kExitSuccess : VelkHost::kExitFailure;
}

} // namespace

namespace VelkHost {

void RegisterGuiCommand(CLI::App& tool)
{
    auto options = std::make_shared<SGuiOptions>();
    CCommand& command = AddCommand(
        tool, "gui",
        "Open the product's window headless as a host does (the product core, its window attached to a frame, shown "
        "and sized), run the audio, play a script and write the window as a PNG file. Prints the skin loaded, its "
        "load report, the values printed and each input's text. Exit 1 when the skin failed or fell back, 2 on a bad "
        "script line. Every menu shown is printed as a tree before it is answered.");
    command.add_option("output", options->output, "the PNG file to write (optional with --show)")
        ->type_name("OUT.png")
        ->check(WritableOutput());
    command.add_flag("--tone", options->tone, "play a 440 Hz tone through the plug-in (silence otherwise)");
    AddNumber(command, "--zoom", options->zoom, "the host's zoom in percent (default 100)", 25, 400, "");
    command.add_option("--preset", options->preset, "a factory preset by name, applied before the window opens");
    command.add_option("--skin", options->skin, "the skin file to show instead of the global skin")
        ->type_name("FILE")
        ->check(ReadableInput());
    command
        .add_option("--script", options->script,
                    "a script, one step a line: click X,Y; rclick X,Y; drag X,Y DX,DY; wheel X,Y N; key NAME; type "
                    "TEXT; menu LABEL/LABEL... (the answer to the next menu); file PATH|cancel (the answer to the "
                    "next file dialog); modal FILE|close (the answer to the next modal window: written as a PNG, then "
                    "closed; a modal window without one is closed); wait MS; audio SECONDS; shot FILE; print ID; cc CHANNEL "
                    "NUMBER VALUE (a control change into the plug-in's MIDI input); note CHANNEL KEY VELOCITY (a "
                    "note-on there); dialog shot FILE|close|key "
                    "NAME|click X,Y (the set-up dialog the window opened); action ID (runs the window's action, e.g. "
                    "OpenPresetSettings). With --slot also: hosted N VALUE (the hosted plug-in's parameter N moved in one "
                    "gesture, as its editor would); range N MIN MAX (the range, 0..1, over which mapped control N "
                    "follows its parameters); state save FILE|load FILE (the slot core's whole state written or read "
                    "back); print mapping (the mapped controls, their ranges and values). Steps after one that opens a "
                    "modal window are played in that window (clicks "
                    "in its client pixels, shot writes it, 'modal close' or 'key escape' ends it) until it closes. '#' "
                    "starts a comment")
        ->type_name("FILE")
        ->check(ReadableInput());
    command.add_flag("--show", options->show,
                     "show the window on the X display ($DISPLAY) and play the audio in real time until the window "
                     "is closed, then print the values (and write the PNG file when given)");
    command.add_option("--input", options->input, "with --show: an audio file played in a loop (its rate is the core's)")
        ->type_name("FILE")
        ->check(ReadableInput());
    command.add_flag("--slot", options->slot,
                     "the demo plug-in whose skin holds one plug-in slot (the sample slot skin unless --skin); the "
                     "other windows still shown (the plug-in's editor) are written beside OUT.png");
    command.add_option("--plugin", options->plugin, "with --slot: the module that 'file $PLUGIN' answers (default: "
                                                    "the project's test VST2 effect)")
        ->type_name("MODULE");
    command.SetRun([options] { return RunGui(*options); });
}

} // namespace VelkHost
