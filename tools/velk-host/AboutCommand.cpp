// velk-host about: the product's about box drawn by a skin, as the product
// window opens it, written to a PNG file.
#include "CommandLine.h"
#include "Commands.h"

#include "appengine/skinwidget/CGUISkinAboutDialog.h"
#include "datamodel/values/CProductInfo.h"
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
    std::string product = "Velk";
    std::string version = "1.0";
    std::string copyright;
    std::string comment;
    double zoom = 1.0;
};

int RunAbout(const SAboutOptions& options)
{
    VelkHost::CheckOutputIsNotInput(options.file, options.output);
    const std::string path = VelkHost::AbsolutePath(options.file);
    const Velk::DataModel::Objects::CProductInfo product("", options.product.c_str(), options.version.c_str(),
                                                         options.copyright.c_str(), options.comment.c_str());
    AE::CGUISkinAboutDialog dialog(path.c_str(), options.zoom);
    // The report boxes are answered by the stand-in; the log is printed.
    dialog.GetSkinWidget().GetSkinHost().SetShowMessages(false);
    dialog.SetProductInfo(product);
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
        "$SOFTWARE_VERSION$, $SOFTWARE_COPYRIGHT$ and $SOFTWARE_COMMENT$ and can close the box with the action "
        "CloseWindow. Prints the load log and writes the box as a PNG file; exit 1 when the skin did not load.");
    command.add_option("file", options->file, "the about skin file")->required()->type_name("SKIN")->check(ReadableInput());
    command.add_option("output", options->output, "the PNG file to write")
        ->required()
        ->type_name("OUT.png")
        ->check(WritableOutput());
    command.add_option("--product", options->product, "the product name (default Velk)")->type_name("NAME");
    command.add_option("--version", options->version, "the product version (default 1.0)")->type_name("V");
    command.add_option("--copyright", options->copyright, "the copyright line")->type_name("TEXT");
    command.add_option("--comment", options->comment, "the product comment")->type_name("TEXT");
    AddNumber(command, "--zoom", options->zoom, "the zoom the skin is built at (default 1)", 0.1, 8, "");
    command.SetRun([options] { return RunAbout(*options); });
}

} // namespace VelkHost
