// velk-host about: the product's about box drawn by a skin, as the product
// window opens it (the product's texts, its window skin's name, author and
// engine version), written to a PNG file.
#include "CommandLine.h"
#include "Commands.h"

#include "appengine/skinwidget/CGUISkinAboutDialog.h"
#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/aggregate/ProductShapedChain.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CPluginHostFrame.h"
#include "audio/plugin/gui/PluginAboutValues.h"
#include "core/system/CMutexThreadInvoker.h"
#include "datamodel/objects/IConstProductInfo.h"
#include "datamodel/values/CProductInfo.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"

#include <cstdio>
#include <memory>
#include <string>

namespace AE = Velk::AppEngine;
namespace StandIn = Velk::Platform::Test;

namespace {

struct SAboutOptions
{
    std::string file;
    std::string output;
    // Empty: the product's own.
    std::string product;
    std::string version;
    std::string copyright;
    std::string comment;
    std::string skin;
    double zoom = 1.0;
};

std::string Either(const std::string& given, const char* own)
{
    return !given.empty() ? given : own ? own : "";
}

int RunAbout(const SAboutOptions& options)
{
    VelkHost::CheckOutputIsNotInput(options.file, options.output);
    const std::string path = VelkHost::AbsolutePath(options.file);
    // The product's window, headless, gives the skin values as the product's
    // menu would: its own texts and the window skin's.
    Velk::GUI::CFrameWindow clock;
    if (!clock.Create(nullptr))
        throw VelkHost::CFailure("the window could not be created");
    Velk::System::CMutexThreadInvoker modelThread;
    auto* chain = new Velk::Audio::DSP::CFilterChain(5);
    Velk::Audio::DSP::BuildProductShapedChain(*chain, 2);
    Velk::Audio::Plugin::CAudioPluginInternalsBase core(chain, 48000.0, 512);
    core.LoadPluginModel(clock.GetTimerProvider(), &modelThread);
    if (!options.skin.empty())
        core.GetDefaultSettings().SetSkinFile(VelkHost::AbsolutePath(options.skin).c_str());
    auto& gui = dynamic_cast<Velk::Audio::Plugin::CAudioPluginSkinGUI&>(*core.CreatePluginGUI());
    gui.GetSkinWidget().GetSkinHost().SetShowMessages(false);
    Velk::Audio::Plugin::CPluginHostFrame host(gui);
    if (!host.Open("About"))
        throw VelkHost::CFailure("the window could not be attached");
    StandIn::PumpMessages();
    std::printf("window skin: %s\n", gui.GetSkinFilePath().c_str());
    const Velk::DataModel::Objects::IConstProductInfo* own = gui.GetConnections().GetProductInfo();
    const Velk::DataModel::Objects::CProductInfo product(
        own ? own->GetMakerName() : "", Either(options.product, own ? own->GetName() : nullptr).c_str(),
        Either(options.version, own ? own->GetVersion() : nullptr).c_str(),
        Either(options.copyright, own ? own->GetNotice() : nullptr).c_str(),
        Either(options.comment, own ? own->GetComment() : nullptr).c_str());
    AE::CGUISkinAboutDialog dialog(path.c_str(), options.zoom);
    // The report boxes are answered by the stand-in; the log is printed.
    dialog.GetSkinWidget().GetSkinHost().SetShowMessages(false);
    Velk::Audio::Plugin::FillAboutValues(dialog, product, gui.GetSkinWidget());
    const bool created = dialog.Create(nullptr);
    for (const auto& [type, text] : dialog.GetSkinWidget().GetLastLoadMessages())
        std::printf("%s%s\n", type == 0 ? "error: " : type == 1 ? "warning: " : "", text.c_str());
    if (!created)
        throw VelkHost::CFailure("the about skin did not load: no picture written");
    dialog.Show(true);
    StandIn::PumpMessages();
    const Velk::Core::C2DSize size = dialog.GetClientSize();
    const bool written =
        size.width > 0 && size.height > 0 && StandIn::CaptureWindow(dialog.GetHandle(), options.output.c_str());
    const std::string title = dialog.GetTitle();
    dialog.DestroySystemObject();
    host.Close();
    clock.DestroySystemObject();
    StandIn::PumpMessages();
    if (!written)
        throw VelkHost::CFailure("the window could not be written to " + options.output);
    std::printf("\"%s\": %dx%d written to %s\n", title.c_str(), size.width, size.height, options.output.c_str());
    return VelkHost::kExitSuccess;
}

} // namespace

namespace VelkHost {

void RegisterAboutCommand(CLI::App& tool)
{
    auto options = std::make_shared<SAboutOptions>();
    CCommand& command = AddCommand(
        tool, "about",
        "Open the about box with an about skin (root element SKIN) as the product does: the window is titled "
        "\"About \" and the product name, the skin reads the product's texts as $SOFTWARE_NAME$, "
        "$SOFTWARE_VERSION$, $SOFTWARE_COPYRIGHT$ and $SOFTWARE_COMMENT$, the product window's skin as $SKIN_NAME$, "
        "$SKIN_AUTHOR$ and $SKIN_ENGINE_VERSION$, and can close the box with the action CloseWindow. Prints the "
        "load log and writes the box as a PNG file; exit 1 when the skin did not load.");
    command.add_option("file", options->file, "the about skin file")->required()->type_name("SKIN")->check(ReadableInput());
    command.add_option("output", options->output, "the PNG file to write")
        ->required()
        ->type_name("OUT.png")
        ->check(WritableOutput());
    command.add_option("--product", options->product, "the product name (default the product's)")->type_name("NAME");
    command.add_option("--version", options->version, "the product version (default the product's)")->type_name("V");
    command.add_option("--copyright", options->copyright, "the copyright line (default the product's)")->type_name("TEXT");
    command.add_option("--comment", options->comment, "the product comment (default the product's)")->type_name("TEXT");
    command.add_option("--skin", options->skin, "the product window's skin whose name and author the box shows "
                                                "(default the global skin)")
        ->type_name("FILE")
        ->check(ReadableInput());
    AddNumber(command, "--zoom", options->zoom, "the zoom the skin is built at (default 1)", 0.1, 8, "");
    command.SetRun([options] { return RunAbout(*options); });
}

} // namespace VelkHost
