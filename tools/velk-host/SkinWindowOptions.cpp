// velk-host skin: a skin window shown and written to PNG, and the skin
// widget's state (sub-skin content included) read from and written to a file.
#include "SkinWindowOptions.h"

#include "appengine/model/ISkinModel.h"
#include "appengine/skinui/CWindowController.h"
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "appengine/state/CModelState.h"
#include "core/serialization/CXmlDataObject.h"
#include "gui/windows/IWindow.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"

#include <cstdio>

namespace AE = Velk::AppEngine;
namespace StandIn = Velk::Platform::Test;

namespace VelkHost {

void AddSkinWindowOptions(CLI::App& command, SSkinWindowOptions& options)
{
    command.add_option("--window", options.window, "after the sets, show the skin window ID and write it as a PNG file")
        ->expected(2)
        ->type_name("ID OUT.png");
    command.add_option("--state-in", options.stateIn, "after the load, restore the skin's state from this file")
        ->type_name("FILE")
        ->check(ReadableInput());
    command.add_option("--state-out", options.stateOut,
                       "before the picture, write the skin's state (sub-skin content included) to this file")
        ->type_name("FILE")
        ->check(WritableOutput());
}

namespace {

// A state that cannot be read whole is not applied, and the command fails
// saying why.
bool RestoreState(AE::CGUISkinWidget& widget, const std::string& path, std::string& report)
{
    Velk::Serialization::CXmlDataObject data("Root", 0);
    AE::CModelState check;
    std::string why;
    if (!data.LoadFile(path.c_str()))
        why = data.WasReadRefused() ? ": " + data.GetReadError() : ": it is not a state file";
    else if (!data.ReadObject("state", check))
        why = check.GetReadFailure().empty() ? std::string(": it holds no skin state")
                                             : ", " + check.GetReadFailure();
    if (!why.empty() || !widget.DeSerializeFrom(data)) {
        report += "error: " + path + ": cannot read the skin state" + why + ".\n";
        return false;
    }
    StandIn::PumpMessages();
    return true;
}

// Written beside the destination first: a failed write keeps the old file.
bool SaveState(AE::CGUISkinWidget& widget, const std::string& path, std::string& report)
{
    Velk::Serialization::CXmlDataObject data("Root", 0);
    const std::string temporary = path + ".tmp";
    const bool serialized = widget.SerializeTo(data);
    if (!serialized || !data.SaveFile(temporary.c_str()) || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        const std::string& why = serialized ? std::string() : widget.GetStateWriteFailure();
        report += "error: " + path + ": cannot write the skin state" + (why.empty() ? std::string() : ", " + why) +
                  ".\n";
        return false;
    }
    report += "state written to " + path + "\n";
    return true;
}

bool WriteWindow(AE::CGUISkinWidget& widget, const std::string& id, const std::string& output, std::string& report)
{
    AE::CWindowController* controller = AE::CWindowController::Find(&widget.GetSkinData().GetModel(), id.c_str());
    if (!controller || !controller->GetWindow()) {
        report += "error: " + id + ": no such skin window.\n";
        return false;
    }
    controller->SetVisible(true);
    StandIn::PumpMessages();
    HWND window = controller->GetWindow()->GetHandle();
    RECT client{};
    if (!window || !GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0 ||
        !StandIn::CaptureWindow(window, output.c_str())) {
        report += "error: " + id + ": the window could not be written to " + output + ".\n";
        return false;
    }
    report += "window " + id + ": " + std::to_string(client.right) + "x" + std::to_string(client.bottom) +
              " written to " + output + "\n";
    return true;
}

} // namespace

bool RunSkinWindowOptions(const SSkinWindowOptions& options, AE::CGUISkinWidget& widget, ESkinStep step,
                          std::string& report)
{
    if (step == ESkinStep::AfterLoad)
        return options.stateIn.empty() || RestoreState(widget, options.stateIn, report);
    bool result = true;
    if (options.window.size() == 2)
        result = WriteWindow(widget, options.window[0], options.window[1], report);
    if (!options.stateOut.empty())
        result = SaveState(widget, options.stateOut, report) && result;
    return result;
}

} // namespace VelkHost
