// Colour, file, folder and message-box actions over the stand-in's scripted
// system dialogs.
#include "tests/appengine/actions/ModelActionsTestSupport.h"
#include "tests/gui/GuiFixture.h"

#include "appengine/actions/CLaunchColorDialogAction.h"
#include "appengine/actions/CLaunchFileDialogAction.h"
#include "appengine/actions/CLaunchFolderSelectDialogAction.h"
#include "appengine/actions/CShowMessageBoxAction.h"
#include "appengine/actions/GUIActionFactories.h"
#include "appengine/factory/CLinkAppModel.h"
#include "platform/win32/StandInControlsTest.h"

#include <memory>

using namespace ModelActionsTest;
using namespace Velk::AppEngine::GUIActions;
namespace StandIn = Velk::Platform::Test;

namespace {

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

class DialogActionsTest : public Velk::Test::GuiTest
{
protected:
    DialogActionsTest()
        : model(&timers, &invoker, nullptr, &log)
        , parser(&log)
        , factory(&log, &parser, &model)
    {
        const std::string body =
            "<MODEL id=\"m\"><PARAM id=\"col.r\" max=\"1\"/><PARAM id=\"col.g\" max=\"1\"/><PARAM id=\"col.b\" max=\"1\"/>"
            "<STRING id=\"path\"/><STRING id=\"name\"/><PARAM id=\"result\" min=\"-1\" max=\"10\" default=\"-1\"/>"
            "<PARAM id=\"root\" min=\"-1\" max=\"10\"/></MODEL>";
        factory.ParseModelString(body.c_str(), false);
        model.AddAction("yes", &yes, nullptr, false);
        model.AddAction("no", &no, nullptr, false);
    }
    ~DialogActionsTest() override
    {
        model.DisconnectAll();
        model.Clear();
    }
    void TearDown() override
    {
        StandIn::SetFileDialogResponder(nullptr);
        StandIn::SetColorDialogResponder(nullptr);
        StandIn::SetFolderBrowserResponder(nullptr);
        GuiTest::TearDown();
    }
    // An action of the type made by its factory, connected to the model.
    std::unique_ptr<Velk::AppEngine::ICustomAction>
    Make(Velk::AppEngine::ICustomActionFactory* (*create)(),
         std::initializer_list<std::pair<const char*, std::string>> attributes, bool* connected = nullptr)
    {
        std::unique_ptr<Velk::AppEngine::ICustomActionFactory> types(create());
        Velk::Containers::CNamedAttributes named;
        for (const auto& [name, value] : attributes)
            named.SetValue(name, value.c_str());
        std::unique_ptr<Velk::AppEngine::ICustomAction> action(types->CreateAction(named));
        action->SetMessageLog(&log);
        const bool ok = action->Connect(link);
        if (connected)
            *connected = ok;
        return action;
    }
    void Set(const char* id, double value) { ParamOf(model, id)->SetValue(value); }
    double Value(const char* id) { return ParamOf(model, id)->GetValue(); }
    std::string Text(const char* id) { return StringOf(model, id)->GetValue(); }

    CManualTimerProvider timers;
    VelkTestSupport::CQueuedInvoker invoker {true};
    CRecordingLog log;
    CSkinModel model;
    CSkinParser parser;
    CSkinModelFactory factory;
    Velk::AppEngine::CLinkAppModel link {factory};
    VelkTest::CTemporaryFolder temp;
    VelkTestSupport::CFunctionCommand yesCommand, noCommand;
    Velk::DataModel::Objects::CAction yes {&yesCommand, false}, no {&noCommand, false};
};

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

    // Outside every root: the absolute path and -1.
    answer.path = Wide(temp / "elsewhere/z.preset");
    open->Execute();
    EXPECT_EQ(Text("path"), temp / "elsewhere/z.preset");
    EXPECT_EQ(Value("root"), -1.0);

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

    StandIn::AddModalStep([] { StandIn::PressKey(VK_ESCAPE); }, "Escape");
    box->Execute();
    EXPECT_EQ(Value("result"), 1.0);
    EXPECT_EQ(noCommand.runs, 1);
    EXPECT_EQ(yesCommand.runs, 0);

    StandIn::AddModalStep([] { StandIn::PressKey(VK_RETURN); }, "Enter");
    box->Execute();
    EXPECT_EQ(yesCommand.runs + noCommand.runs, 2);

    Velk::Containers::CNamedAttributes named;
    named.SetValue("timeout", "true");
    named.SetValue("style", "error");
    EXPECT_EQ(CShowMessageBoxActionFactory::ReadSettings(named).timeout, 1);
    EXPECT_EQ(CShowMessageBoxActionFactory::ReadSettings(named).style, 2);
    EXPECT_EQ(CShowMessageBoxActionFactory::ReadSettings(named).closeButton, -1);
}
