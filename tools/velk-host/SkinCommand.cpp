// velk-host skin: loads a skin file into a skin widget in a stand-in window,
// as the product's window does, sets values of its model, prints the load log
// and the values asked for, and writes the window to a PNG file.
#include "CommandLine.h"
#include "Commands.h"
#include "InputSteps.h"
#include "ModelValues.h"
#include "SkinMenuInput.h"
#include "SkinDragDropOptions.h"
#include "SkinWindowOptions.h"
#include "SkinExecOptions.h"
#include "SampleCustomWidget.h"

#include "appengine/factory/ModelLookups.h"
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "core/files/ConfinedFiles.h"
#include "gui/windows/Win32Windows.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/ImageLimits.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>

namespace AE = Velk::AppEngine;
namespace StandIn = Velk::Platform::Test;

namespace {

struct SSkinOptions
{
    std::string file;
    std::string output;
    double zoom = 1.0;
    double scale = 1.0;
    std::vector<std::string> assignments;
    std::vector<std::string> gets;
    std::vector<std::string> inputs;
    VelkHost::SSkinDragDropOptions dragDrop;
    VelkHost::SSkinWindowOptions windows;
    std::vector<std::string> execs;
    std::vector<std::string> answers;
};

// False (with the line to print) when the skin has no such object.
std::string UnknownLine(const std::string& id)
{
    return "error: " + id + ": Unknown identifier (object does not exist).\n";
}

bool SetValue(const AE::IAppObjectsDictionary& objects, const std::string& assignment, std::string& error)
{
    std::string id;
    if (VelkHost::SetModelValue(objects, assignment, id))
        return true;
    error = UnknownLine(id);
    return false;
}

std::string GetValue(const AE::IAppObjectsDictionary& objects, const std::string& id)
{
    const std::string line = VelkHost::ModelValueLine(objects, id);
    return line.empty() ? UnknownLine(id) : line;
}

// One scripted input step: "click X,Y", "drag X,Y DX,DY", "wheel X,Y N",
// "key NAME", "type TEXT", "menu N" or "hover X,Y".
using VelkHost::KeyCode;
using VelkHost::ParsePair;
using VelkHost::SInputStep;

// An empty error when the step reads.
std::string ParseInputStep(const std::string& text, SInputStep& step)
{
    const size_t space = text.find(' ');
    step.verb = text.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : text.substr(space + 1);
    const size_t second = rest.find(' ');
    const std::string first = rest.substr(0, second);
    const std::string tail = second == std::string::npos ? std::string() : rest.substr(second + 1);
    const auto number = [](const std::string& t, int& value) {
        const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
        return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
    };
    if ((step.verb == "click" || step.verb == "hover") && ParsePair(rest, step.x, step.y))
        return std::string();
    if (step.verb == "drag" && ParsePair(first, step.x, step.y) && ParsePair(tail, step.dx, step.dy))
        return std::string();
    if (step.verb == "wheel" && ParsePair(first, step.x, step.y) && number(tail, step.count) &&
        step.count >= -100 && step.count <= 100)
        return std::string();
    if (step.verb == "key" && KeyCode(rest) != 0) {
        step.count = KeyCode(rest);
        return std::string();
    }
    if (step.verb == "type" && !rest.empty() && rest.size() <= 4096) {
        step.text = rest;
        return std::string();
    }
    std::vector<int> path;
    if (step.verb == "menu" && VelkHost::ParseMenuStep(text, path))
        return std::string();
    return "'" + text + "' is not click X,Y, drag X,Y DX,DY, wheel X,Y N, key NAME, type TEXT, menu N or hover X,Y";
}

// Plays the steps on the window as a user would; timers run on so that
// gestures that end by time (the wheel) end before the next step. Gives back
// a line per hover: the tooltip it shows.
std::string PlayInput(HWND window, HWND skin, const std::vector<std::string>& steps)
{
    std::string lines;
    VelkHost::CMenuAnswers answers;
    for (const std::string& text : steps) {
        SInputStep step;
        if (!ParseInputStep(text, step).empty())
            continue;
        if (step.verb == "menu") {
            std::vector<int> path;
            VelkHost::ParseMenuStep(text, path);
            answers.Add(path);
        } else {
            // Keys go to the skin unless a control of it has the focus.
            const HWND focus = GetFocus();
            if ((step.verb == "key" || step.verb == "type") && focus != skin && !IsChild(skin, focus))
                SetFocus(skin);
            VelkHost::PlayInputStep(window, step);
        }
        if (step.verb == "hover") {
            const std::vector<std::string> tips = VelkHost::ShownTooltips(window);
            lines += text + ": ";
            if (tips.empty())
                lines += "no tooltip";
            for (size_t i = 0; i < tips.size(); ++i)
                lines += (i ? ", tooltip \"" : "tooltip \"") + tips[i] + "\"";
            lines += "\n";
            // The mouse stays: the next step starts from here.
            continue;
        }
        StandIn::PumpMessages();
        StandIn::AdvanceTime(1000);
        StandIn::PumpMessages();
    }
    return lines;
}

// Which command a skin is made for, read from what it names: the product's
// window and the slot demo publish objects and actions that `skin` does not
// have, an about skin reads the product's texts. "" when it looks like a
// skin of its own.
std::string CommandForSkin(const std::string& path)
{
    std::string text;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0 || !Velk::System::ReadWholeFile(file, text, size_t(16) << 20))
        return std::string();
    const auto names = [&](std::initializer_list<const char*> markers) {
        for (const char* marker : markers)
            if (text.find(marker) != std::string::npos)
                return true;
        return false;
    };
    if (names({"$SOFTWARE_NAME$", "$SOFTWARE_VERSION$", "$SKIN_NAME$", "$SKIN_ENGINE_VERSION$"}))
        return "velk-host about " + path + " OUT.png (the product's about box)";
    if (names({"LOAD_AUDIO_PLUGIN", "plugin_property_id", "$PLUGIN_INPUT_PARAMS_COUNT$"}))
        return "velk-host gui OUT.png --slot --skin " + path + " (the slot demo)";
    if (names({"\"dsp.", "\"midi.", "current_preset.", "OpenPresetsMenu", "$PLUGIN_NAME$"}))
        return "velk-host gui OUT.png --skin " + path + " (the product's window)";
    return std::string();
}

int RunSkin(const SSkinOptions& options)
{
    VelkHost::CheckOutputIsNotInput(options.file, options.output);
    const std::string path = VelkHost::AbsolutePath(options.file);
    Velk::GUI::CFrameWindow frame;
    frame.SetTitle("Velk skin");
    if (!frame.Create(nullptr))
        throw VelkHost::CFailure("the window could not be created");
    bool loaded = false;
    bool valuesFound = true;
    std::string values;
    bool written = false;
    bool empty = false;
    // Why no picture was made, when it is known.
    std::string refusal;
    {
        AE::CGUISkinWidget widget;
        // The report boxes are answered by the stand-in; the log is printed.
        widget.GetSkinHost().SetShowMessages(false);
        VelkHost::RegisterSampleCustomWidgets(widget.GetLoader());
        if (!widget.Create(frame.GetHandle()))
            throw VelkHost::CFailure("the skin widget could not be created");
        // What the command line names is in use, as if the skin referred to it.
        const AE::ISkinModelExposure* used = widget.PreParseSkin(path.c_str());
        VelkHost::PrintMessages(widget.GetLastLoadMessages());
        if (used) {
            AE::ISkinModelExposure& required = widget.GetSkinData().GetModel().GetRequiredIdSet();
            for (const std::string& assignment : options.assignments)
                required.AddIdentifier(assignment.substr(0, assignment.find('=')).c_str());
            for (const std::string& id : options.gets)
                required.AddIdentifier(id.c_str());
            for (const std::string& id : options.execs)
                required.AddIdentifier(id.c_str());
            widget.SetSystemScaleFactor(options.scale);
            loaded = widget.LoadSkin(path.c_str(), options.zoom);
            VelkHost::PrintMessages(widget.GetLastLoadMessages());
        }
        StandIn::PumpMessages();
        if (loaded)
            valuesFound = VelkHost::RunSkinWindowOptions(options.windows, widget, VelkHost::ESkinStep::AfterLoad,
                                                         values) && valuesFound;

        const AE::IAppObjectsDictionary& objects = widget.GetSkinData().GetModel().GetObjectsDictionary();
        for (const std::string& assignment : options.assignments) {
            std::string error;
            if (!SetValue(objects, assignment, error)) {
                values += error;
                valuesFound = false;
            }
        }
        StandIn::PumpMessages();
        if (!options.inputs.empty()) {
            // The window's client area takes the skin's size first, so that
            // points land where the picture shows them (the frame's own size
            // counts its borders: the far edges of the skin would lie outside).
            Velk::Core::C2DSize size;
            widget.GetSize(size);
            if (size.width > 0 && size.height > 0)
                Velk::GUI::Win32::SetSize(frame.GetHandle(), size);
            StandIn::PumpMessages();
            values += PlayInput(frame.GetHandle(), widget.GetHandle(), options.inputs);
        }
        VelkHost::PlaySkinDragDrop(frame.GetHandle(), widget, options.dragDrop);
        values += VelkHost::RunSkinActions(objects, options.execs, options.answers, valuesFound);
        for (const std::string& id : options.gets) {
            const std::string line = GetValue(objects, id);
            valuesFound = valuesFound && line.rfind("error: ", 0) != 0;
            values += line;
        }
        if (loaded)
            valuesFound = VelkHost::RunSkinWindowOptions(options.windows, widget, VelkHost::ESkinStep::BeforeCapture,
                                                         values) && valuesFound;

        // The window takes the skin's size.
        Velk::Core::C2DSize size;
        widget.GetSize(size);
        if (size.width > 0 && size.height > 0)
            Velk::GUI::Win32::SetSize(frame.GetHandle(), size);
        StandIn::PumpMessages();
        // A skin that failed is taken down: a window without size has no picture.
        empty = size.width <= 0 || size.height <= 0;
        if (!empty && !Velk::Platform::IsImageSizeAllowed(size.width, size.height))
            refusal = "the window is " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                      " pixels, larger than a picture may be (" + std::to_string(Velk::Platform::kMaxImageSide) +
                      " pixels a side, " + std::to_string(Velk::Platform::kMaxImagePixels) +
                      " in all): no picture written to " + options.output;
        written = !empty && refusal.empty() && StandIn::CaptureWindow(frame.GetHandle(), options.output.c_str());
        // Unloaded first: the counts in all of what the skin's scripts
        // repeated come as it goes.
        widget.UnloadSkin();
        // What the skin logged while the steps ran (a refusal, a script's
        // message), before the values, as the model command prints its log.
        VelkHost::PrintMessages(widget.TakeRunMessages());
        std::fputs(values.c_str(), stdout);
        if (written)
            std::printf("skin %s: %dx%d written to %s\n", loaded ? "loaded" : "failed", size.width, size.height,
                        options.output.c_str());
    }
    frame.DestroySystemObject();
    StandIn::PumpMessages();
    const std::string other = loaded ? std::string() : CommandForSkin(path);
    if (!other.empty())
        std::printf("note: this skin is made for another command: %s\n", other.c_str());
    if (empty && !loaded)
        throw VelkHost::CFailure("the skin did not load: no picture written" +
                                 (other.empty() ? std::string() : "; it is made for " + other));
    if (!written)
        throw VelkHost::CFailure(refusal.empty() ? "the window could not be written to " + options.output : refusal);
    return loaded && valuesFound ? VelkHost::kExitSuccess : VelkHost::kExitFailure;
}

} // namespace

namespace VelkHost {

void RegisterSkinCommand(CLI::App& tool)
{
    auto options = std::make_shared<SSkinOptions>();
    CCommand& command = AddCommand(
        tool, "skin",
        "Load a skin file (root element SKIN) into a skin widget in a headless window as the product does, set "
        "values of its model, print the load log, what the skin logs while the steps run (before the values) and "
        "each value asked for as \"ID = value (text)\", and write the window as a PNG file. Exit 1 when the load failed (the failed skin is taken down) or a value "
        "named does not exist.");
    command.add_option("file", options->file, "the skin file")->required()->type_name("FILE")->check(ReadableInput());
    command.add_option("output", options->output, "the PNG file to write")
        ->required()
        ->type_name("OUT.png")
        ->check(WritableOutput());
    AddNumber(command, "--zoom", options->zoom, "the zoom the skin is built at (default 1)", 0.1, 8, "");
    AddNumber(command, "--scale", options->scale, "the screen scale factor, DPI / 96 (default 1)", 0.5, 4, "");
    command.add_option("--set", options->assignments,
                       "after the load, set a parameter (a number, or one of its value texts) or a string; the "
                       "skin lays itself out again before the window is written")
        ->type_name("ID=VALUE")
        ->check(Assignment("ID=VALUE", "identifier"));
    command.add_option("--get", options->gets, "print this parameter or string after the sets")->type_name("ID");
    command
        .add_option("--input", options->inputs,
                    "after the sets, play a user's input on the window, in order: 'click X,Y', 'drag X,Y DX,DY', "
                    "'wheel X,Y N' (N notches, negative towards the user), 'key NAME' (up, down, left, right, "
                    "enter, escape, tab, space, home, end, pageup, pagedown, delete, backspace, a letter or a "
                    "digit), 'type TEXT', 'menu N' (the next menu that opens chooses its N-th item, counted "
                    "from 1 with separators; 'N,M' goes on into sub-menu N; 0 dismisses it) or 'hover X,Y' (the "
                    "mouse rests there past the tooltip delay; prints \"hover X,Y: tooltip \"TEXT\"\" or "
                    "\"hover X,Y: no tooltip\" before the values); points are window pixels")
        ->type_name("STEP")
        ->check(CLI::Validator(
            [](std::string& text) {
                SInputStep step;
                return ParseInputStep(text, step);
            },
            std::string()));
    VelkHost::AddSkinDragDropOptions(command, options->dragDrop);
    VelkHost::AddSkinWindowOptions(command, options->windows);
    command
        .add_option("--exec", options->execs,
                    "after the input, run this action of the skin's model, in order, and wait until the work it "
                    "started has completed (at most 60 s; messages that keep coming once no action runs, as from a "
                    "worker model's timers, are not waited for beyond 2 s, and a note says so), then let a second "
                    "pass; prints \"ran ID\" before the values")
        ->type_name("ID");
    command
        .add_option("--answer", options->answers,
                    "answer the next dialog an action opens, in order: a path (file and folder dialogs), R,G,B "
                    "(colour dialog, 0..255), a button index (message box) or \"cancel\"; dialogs without an "
                    "answer are cancelled")
        ->type_name("TEXT")
        ->check(CLI::Validator([](std::string& text) { return VelkHost::CheckSkinAnswer(text); }, std::string()));
    command.SetRun([options] { return RunSkin(*options); });
}

} // namespace VelkHost
