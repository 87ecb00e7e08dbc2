// Colour, file, folder and message-box actions over the stand-in's scripted
// system dialogs.
#include "tests/appengine/actions/GuiActionsTestSupport.h"

#include "appengine/actions/CLaunchColorDialogAction.h"
#include "appengine/actions/CLaunchFileDialogAction.h"
#include "appengine/actions/CLaunchFolderSelectDialogAction.h"
#include "appengine/actions/CShowMessageBoxAction.h"
#include "platform/win32/UserActivation.h"

using namespace ModelActionsTest;
using namespace Velk::AppEngine::GUIActions;

namespace {
using DialogActionsTest = CGuiActionFixture;
} // namespace

TEST_F(DialogActionsTest, ColourDialogEditsTheThreeParametersAndCancelRestores)
{
    bool connected = true;
    Make(&CreateColorDialogActionFactory, {}, &connected)->Execute();
    EXPECT_FALSE(connected) << "an empty colour identifier";

    auto action = Make(&CreateColorDialogActionFactory, {{"color_id", "col"}}, &connected);
    EXPECT_TRUE(connected);
    Set("col.r", 0.5);
    Set("col.g", 0.25);
    Set("col.b", 1.0);
    StandIn::ColorDialogRequest request;
    StandIn::SetColorDialogResponder([&](const StandIn::ColorDialogRequest& r) {
        request = r;
        return StandIn::ColorDialogAnswer{{RGB(10, 20, 30), RGB(255, 0, 128)}, true};
    });
    action->Execute();
    EXPECT_EQ(request.initial, RGB(128, 64, 255));
    EXPECT_EQ(Value("col.r"), 1.0);
    EXPECT_EQ(Value("col.g"), 0.0);
    EXPECT_NEAR(Value("col.b"), 0.501960813999176, 1e-15);

    // Cancel: the initial colour is written back.
    StandIn::SetColorDialogResponder([&](const StandIn::ColorDialogRequest& r) {
        request = r;
        return StandIn::ColorDialogAnswer{{RGB(1, 2, 3)}, false};
    });
    action->Execute();
    EXPECT_EQ(request.initial, RGB(255, 0, 128));
    EXPECT_EQ(Value("col.r"), 1.0);
    EXPECT_EQ(Value("col.g"), 0.0);
    EXPECT_NEAR(Value("col.b"), 0.501960813999176, 1e-15);

    EXPECT_EQ(CLaunchColorDialogAction::ToByte(1.5), 255);
    EXPECT_EQ(CLaunchColorDialogAction::ToByte(-0.2), 0);
    EXPECT_EQ(CLaunchColorDialogAction::ToByte(0.25), 64);
}

TEST_F(DialogActionsTest, FileDialogsResolveAgainstTheRootFolders)
{
    const std::string a = temp / "A", b = temp / "B";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b + "/sub");
    StringOf(model, "path")->SetValue("sub/x.preset");
    auto open = Make(&CreateFileOpenDialogActionFactory,
                     {{"file_path_string_id", "path"}, {"file_name_string_id", "name"}, {"result_param_id", "result"},
                      {"root_path_index_param_id", "root"}, {"root_path", a + ";" + b}, {"file_types", "*.preset"}});
    StandIn::FileDialogRequest request;
    StandIn::FileDialogAnswer answer{StandIn::FileDialogAnswer::EKind::Choose, Wide(b + "/sub/y.preset"), 0};
    StandIn::SetFileDialogResponder([&](const StandIn::FileDialogRequest& r) {
        request = r;
        return answer;
    });
    open->Execute();
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.file, Wide(b + "/sub/x.preset"));
    EXPECT_EQ(request.filter, (std::vector<std::u16string>{u"*.preset", u"*.preset"}));
    EXPECT_EQ(Text("path"), "sub/y.preset");
    EXPECT_EQ(Text("name"), "y");
    EXPECT_EQ(Value("root"), 1.0);
    EXPECT_EQ(Value("result"), 1.0);

    // Outside every root: the absolute path and -1. The user chose it, so
    // the skin's window may read it from now on (never write it); what was
    // never chosen stays out.
    answer.path = Wide(temp / "elsewhere/z.preset");
    open->Execute();
    EXPECT_EQ(Text("path"), temp / "elsewhere/z.preset");
    EXPECT_EQ(Value("root"), -1.0);
    EXPECT_TRUE(authority->MayReadChosen(temp / "elsewhere/z.preset"));
    EXPECT_FALSE(authority->MayWriteChosen(temp / "elsewhere/z.preset"));
    EXPECT_FALSE(authority->MayReadChosen(temp / "elsewhere/other.preset"));

    // Cancel: 0, nothing else changes.
    answer = StandIn::FileDialogAnswer{};
    open->Execute();
    EXPECT_EQ(Value("result"), 0.0);
    EXPECT_EQ(Text("path"), temp / "elsewhere/z.preset");

    // The save dialog's default extension comes from the first file type.
    auto save = Make(&CreateFileSaveDialogActionFactory, {{"file_types", "*.preset;*.txt"}});
    save->Execute();
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.defaultExtension, u"preset");
}

TEST_F(DialogActionsTest, FolderDialogStartsUnderTheRootThatHoldsTheFolder)
{
    const std::string a = temp / "A", b = temp / "B";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b + "/only");
    StringOf(model, "path")->SetValue("only");
    auto action = Make(&CreateFolderSelectDialogActionFactory, {{"file_path_string_id", "path"}, {"root_path", a + ";" + b}});
    StandIn::FolderBrowserRequest request;
    StandIn::FolderBrowserAnswer answer{StandIn::FolderBrowserAnswer::EKind::Choose, Wide(b + "/only/inner")};
    StandIn::SetFolderBrowserResponder([&](const StandIn::FolderBrowserRequest& r) {
        request = r;
        return answer;
    });
    action->Execute();
    EXPECT_EQ(Text("path"), "only/inner");
    EXPECT_TRUE(authority->MayReadChosen(b + "/only/inner/file.preset")) << "below a chosen folder";
    EXPECT_FALSE(authority->MayWriteChosen(b + "/only/inner/file.preset"));
    answer = StandIn::FolderBrowserAnswer{};
    action->Execute();
    EXPECT_EQ(Text("path"), "only/inner");
}

TEST_F(DialogActionsTest, MessageBoxButtonsStopAtTheFirstAbsentOneAndCloseRunsTheCloseButton)
{
    bool connected = false;
    auto box = Make(&CreateMessageBoxActionFactory,
                    {{"button0", "Yes"}, {"button1", "No"}, {"button3", "Later"}, {"button0_action_id", "yes"},
                     {"button1_action_id", "no"}, {"button3_action_id", "missing"}, {"close_button", "button1"},
                     {"result_param_id", "result"}, {"style", "Warning"}, {"timeout", "x"}},
                    &connected);
    EXPECT_TRUE(connected) << "button 3 is never resolved";
    EXPECT_EQ(log.Count(0), 0);
    const auto& settings = dynamic_cast<CShowMessageBoxAction*>(box.get())->GetSettings();
    EXPECT_EQ(settings.buttonCount, 2);
    EXPECT_EQ(settings.style, 1);
    EXPECT_EQ(settings.timeout, -1);

    // Each run answers a click: a box opens only then.
    StandIn::AddModalStep([] { StandIn::PressKey(VK_ESCAPE); }, "Escape");
    {
        const Velk::Platform::CUserInputScope click(Velk::Platform::EUserInput::Start);
        box->Execute();
    }
    EXPECT_EQ(Value("result"), 1.0);
    EXPECT_EQ(noCommand.runs, 1);
    EXPECT_EQ(yesCommand.runs, 0);

    StandIn::AddModalStep([] { StandIn::PressKey(VK_RETURN); }, "Enter");
    {
        const Velk::Platform::CUserInputScope click(Velk::Platform::EUserInput::Start);
        box->Execute();
    }
    EXPECT_EQ(yesCommand.runs + noCommand.runs, 2);

    Velk::Containers::CNamedAttributes named;
    named.SetValue("timeout", "true");
    named.SetValue("style", "error");
    EXPECT_EQ(CShowMessageBoxActionFactory::ReadSettings(named).timeout, 1);
    EXPECT_EQ(CShowMessageBoxActionFactory::ReadSettings(named).style, 2);
    EXPECT_EQ(CShowMessageBoxActionFactory::ReadSettings(named).closeButton, -1);
}
