#include "appengine/access/ContentFolders.h"
#include "appengine/actions/ContentAccess.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "core/serialization/CMemDataObject.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "tests/appengine/skinwidget/SkinWidgetTestSupport.h"
#include "tests/appengine/skinwidget/SkinWidgetFrameTest.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"
#include "widgets/buttons/ModalLoopGuard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Velk;
using AppEngine::CGUISkinWidget;
namespace StandIn = Velk::Platform::Test;

namespace {

class SkinWidgetTest : public ::SkinWidgetTest::CSkinWidgetFrameTest
{
protected:

    std::string Write(const char* name, const std::string& text)
    {
        const std::string path = folder / name;
        std::ofstream(path) << text;
        return path;
    }
    bool HasError() const
    {
        for (const auto& [type, text] : widget->GetLastLoadMessages())
            if (type == 0)
                return true;
        return false;
    }
    DataModel::ModelFaces::IParam* Param(const char* id)
    {
        return AppEngine::FindTypedObject<DataModel::ModelFaces::IParam>(
            widget->GetSkinData().GetModel().GetObjectsDictionary(), id, false);
    }

    std::vector<std::string> journal;
    VelkTest::CTemporaryFolder folder;
};

const char* const kPlainSkin = "<SKIN width=\"120\" height=\"80\" background_color=\"#204080\" show_messages=\"false\">"
                               "<PARAM id=\"level\" persistent=\"true\" max=\"1\" default=\"0.25\"/></SKIN>";

TEST_F(SkinWidgetTest, LoadsActivatesWithTheWindowAndKnowsItsSkinExactly)
{
    const std::string path = Write("plain.xml", kPlainSkin);
    ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.5)) << Messages();
    EXPECT_FALSE(HasError());
    EXPECT_FALSE(widget->IsSkinActive()) << "no window yet";
    Open();
    EXPECT_TRUE(widget->IsSkinActive());
    EXPECT_STREQ(widget->GetEngineVersion(), "2.7.4");

    EXPECT_TRUE(widget->IsSameSkin(path.c_str(), 1.5));
    EXPECT_FALSE(widget->IsSameSkin(path.c_str(), 1.5000001));
    EXPECT_FALSE(widget->IsSameSkin((folder.Path() + "/./plain.xml").c_str(), 1.5)) << "bytes, not files";
    ASSERT_TRUE(widget->UnloadSkin());
    EXPECT_FALSE(widget->IsSkinActive());
    EXPECT_FALSE(widget->IsSameSkin(path.c_str(), 1.5));
    EXPECT_STREQ(widget->GetLoadedPath(), "");
    EXPECT_EQ(widget->GetLoadedZoom(), 0);

    // Loaded with the window present: active at once.
    ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0)) << Messages();
    EXPECT_TRUE(widget->IsSkinActive());
}

// A load that fails tears everything down, whether the loader failed (no
// file, bad XML) or an element logged an error (an action that does not
// exist): no path, no zoom, no timer, nothing active.
TEST_F(SkinWidgetTest, FailedLoadLeavesNothingRunning)
{
    Open();
    const std::string broken = Write("broken.xml", "<SKIN refresh_priority=\"high\"><PARAM id=\"a\"</SKIN>");
    const std::string unknown =
        Write("unknown.xml", "<SKIN refresh_priority=\"high\" right_click_action=\"no_such_action\" show_messages=\"false\"/>");
    for (const std::string& path : {folder / "missing.xml", broken, unknown}) {
        SCOPED_TRACE(path);
        widget->GetSkinHost().SetShowMessages(false);
        EXPECT_FALSE(widget->LoadSkin(path.c_str(), 2.0));
        EXPECT_TRUE(HasError());
        EXPECT_STREQ(widget->GetLoadedPath(), "");
        EXPECT_EQ(widget->GetLoadedZoom(), 0);
        EXPECT_FALSE(widget->GetThreadedTimer().IsEnabled());
        EXPECT_FALSE(widget->GetModelTimer().IsEnabled());
        EXPECT_FALSE(widget->IsSkinActive());
        EXPECT_FALSE(widget->IsSameSkin(path.c_str(), 2.0));
    }
}

TEST_F(SkinWidgetTest, OpacityZeroStillShowsTheWindowAndEqualValuesNotifyOnce)
{
    struct CCount : Core::ICommand
    {
        void Execute() override { ++count; }
        int count = 0;
    } changes;
    widget->GetSkinOpacityChangedEvent().AddListener(&changes);
    widget->SetSkinOpacity(0.5); // no window: stored, nothing raised
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(widget->GetSkinOpacity(), 0.5);

    Open();
    EXPECT_EQ(widget->GetSkinOpacity(), 1.0) << "a new window starts opaque";
    EXPECT_NEAR(CGUISkinWidget::WindowOpacityFor(0), 0.139, 0.0005);
    EXPECT_GT(CGUISkinWidget::WindowOpacityFor(1), 1.0f);
    widget->SetSkinOpacity(0);
    widget->SetSkinOpacity(0);
    EXPECT_EQ(changes.count, 1);
    BYTE alpha = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(frame.GetHandle(), nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, BYTE(CGUISkinWidget::WindowOpacityFor(0) * 255));
    EXPECT_EQ(widget->GetSkinOpacity(), 0.0);
    widget->GetSkinHost().SetOpacity(1);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(widget->GetSkinHost().GetOpacity(), 1.0);
}

// "normal" and "high" tick on the threaded timer, anything else on the
// window's; the priority outlives UnloadSkin.
TEST_F(SkinWidgetTest, RefreshPriorityChoosesTheTickSourceAndOutlivesUnloading)
{
    struct SCase
    {
        const char* attribute;
        int priority;
    };
    const SCase cases[] = {{"normal", 1}, {"high", 2}, {"fast", 0}};
    Open();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.attribute);
        const std::string path =
            Write("priority.xml", std::string("<SKIN refresh_priority=\"") + c.attribute + "\"/>");
        ASSERT_TRUE(widget->UnloadSkin());
        ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0)) << Messages();
        EXPECT_EQ(widget->GetSkinData().GetRefreshPriority(), c.priority);
        EXPECT_EQ(widget->GetThreadedTimer().IsEnabled(), c.priority != 0);
        EXPECT_TRUE(widget->GetModelTimer().IsEnabled());
    }
    const std::string high = Write("high.xml", "<SKIN refresh_priority=\"high\"/>");
    const std::string none = Write("none.xml", "<SKIN/>");
    ASSERT_TRUE(widget->UnloadSkin());
    ASSERT_TRUE(widget->LoadSkin(high.c_str(), 1.0));
    ASSERT_TRUE(widget->UnloadSkin());
    EXPECT_FALSE(widget->GetThreadedTimer().IsEnabled());
    EXPECT_EQ(widget->GetSkinData().GetRefreshPriority(), 2);
    ASSERT_TRUE(widget->LoadSkin(none.c_str(), 1.0));
    EXPECT_EQ(widget->GetSkinData().GetRefreshPriority(), 2);
    EXPECT_TRUE(widget->GetThreadedTimer().IsEnabled());
}

TEST_F(SkinWidgetTest, ModelValuesSurviveReloadsAndTheWidgetState)
{
    const std::string path = Write("plain.xml", kPlainSkin);
    Open();
    ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0)) << Messages();
    ASSERT_NE(Param("level"), nullptr);
    Param("level")->SetValue(0.75);
    ASSERT_TRUE(widget->UnloadSkin());
    ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0)) << Messages();
    EXPECT_DOUBLE_EQ(Param("level")->GetValue(), 0.75);

    Serialization::CMemDataObject written;
    ASSERT_TRUE(widget->SerializeTo(written));
    int version = 0;
    EXPECT_TRUE(written.ReadInt("version", version));
    EXPECT_EQ(version, 2);
    Param("level")->SetValue(0.1);
    ASSERT_TRUE(widget->DeSerializeFrom(written));
    EXPECT_DOUBLE_EQ(Param("level")->GetValue(), 0.75);

    // A persistent value that changes tells the owner (the plug-in state).
    struct CCount : Core::ICommand
    {
        void Execute() override { ++count; }
        int count = 0;
    } changes;
    widget->GetStateChangedEvent().AddListener(&changes);
    Param("level")->SetValue(0.5);
    EXPECT_EQ(changes.count, 1);
    widget->GetStateChangedEvent().RemoveListener(&changes);

    // A complete stream without "state" empties the saved state: defaults.
    Serialization::CMemDataObject empty;
    ASSERT_TRUE(widget->DeSerializeFrom(empty));
    EXPECT_DOUBLE_EQ(Param("level")->GetValue(), 0.25);
}

// A skin names its log file: in the skin's data folder only, written whole.
TEST_F(SkinWidgetTest, TheSkinsLogFileStaysInTheSkinsDataFolder)
{
    struct SCase
    {
        std::string attribute;
        bool accepted;
    };
    const TestSupport::CScopedEnv documents("XDG_DOCUMENTS_DIR", folder / "Documents");
    const TestSupport::CScopedEnv data("XDG_DATA_HOME", folder / "Data");
    const std::filesystem::path skin = AppEngine::GetContentWritableFolders().back() + "/skin";
    const std::filesystem::path skinData = AppEngine::GUIActions::SkinDataFolderFor(skin.string());
    const std::string outside = folder / "outside.txt";
    const SCase cases[] = {{"../load.log", false}, {outside, false}, {"sub/../load.log", false}, {"load.log", true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.attribute);
        std::filesystem::create_directories(skin);
        std::filesystem::remove_all(skinData);
        const std::string path = skin / "log.xml";
        std::ofstream(path) << "<SKIN show_messages=\"false\" show_info=\"true\" log_file_path=\"" + c.attribute +
                                   "\"/>";
        widget = std::make_unique<CGUISkinWidget>();
        EXPECT_EQ(widget->LoadSkin(path.c_str(), 1.0), c.accepted) << Messages();
        EXPECT_EQ(std::filesystem::exists(skinData / "load.log"), c.accepted);
        EXPECT_FALSE(std::filesystem::exists(skin / "load.log"));
        EXPECT_FALSE(std::filesystem::exists(skinData.parent_path() / "load.log"));
        EXPECT_FALSE(std::filesystem::exists(outside));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(skin), std::filesystem::directory_iterator()), 1);
        if (c.accepted) {
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(skinData), std::filesystem::directory_iterator()),
                      1)
                << "no partial file is left";
        }
    }
    ASSERT_TRUE(widget->UnloadSkin());
    ASSERT_TRUE(widget->LoadSkin((skin / "log.xml").c_str(), 1.0)) << Messages();
    const std::string written = VelkTest::ReadWholeFile(skinData / "load.log");
    EXPECT_NE(written.find("Skin loading successful"), std::string::npos) << written;
}

// The skin's widgets report their mouse state through publishers that the
// model owns and that keep raw widget pointers: input arriving while the
// skin is taken down reaches only live objects (ASan checks it).
TEST_F(SkinWidgetTest, MouseInputDuringUnloadReachesOnlyLiveObjects)
{
    const std::string path = Write("pad.xml", "<SKIN width=\"100\" height=\"60\" show_messages=\"false\">"
                                              "<WIDGET id=\"pad\" width=\"60\" height=\"40\" "
                                              "background_color=\"#808080\"/></SKIN>");
    Open();
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(widget->PreParseSkin(path.c_str()), nullptr) << Messages();
        widget->GetSkinData().GetModel().GetRequiredIdSet().AddIdentifier("pad.mouse_down");
        ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0)) << Messages();
        auto* buttons = AppEngine::FindTypedObject<DataModel::ModelFaces::IConstParam>(
            widget->GetSkinData().GetModel().GetObjectsDictionary(), "pad.mouse_down", false);
        ASSERT_NE(buttons, nullptr);
        std::unique_ptr<GUI::LightWidgetIterator> children(widget->GetSkinHost().GetContentWidget()->CreateChildrenIterator());
        ASSERT_TRUE(children);
        children->First();
        ASSERT_FALSE(children->IsDone());
        GUI::ILightWidget* pad = children->GetValue();
        const ::SkinWidgetTest::CMouseEvent press;
        StandIn::MouseMoveTo(widget->GetHandle(), 10, 10);
        StandIn::PumpMessages();
        pad->GetMouseTarget().OnButtonDown(press);
        EXPECT_NE(buttons->GetValue(), 0) << "the pad reports its button";
        ::SkinWidgetTest::CJournalCommand close(journal, "close", [&] { pad->GetMouseTarget().OnButtonDown(press); });
        widget->GetSkinData().AddCloseCommand(&close);
        widget->GetSkinData().AddDisconnectCommand(
            new ::SkinWidgetTest::CJournalCommand(journal, "disconnect", [&] { pad->GetMouseTarget().OnButtonDown(press); }));
        ASSERT_TRUE(widget->UnloadSkin());
        widget->GetSkinData().RemoveCloseCommand(&close);
        StandIn::PumpMessages();
    }
    // Closed and disconnected once each time.
    EXPECT_EQ(journal, (std::vector<std::string>{"close", "disconnect", "~disconnect", "~close", "close", "disconnect",
                                                 "~disconnect", "~close"}));
}

TEST_F(SkinWidgetTest, UnloadingIsRefusedWhileAModalMenuRuns)
{
    const std::string path = Write("plain.xml", kPlainSkin);
    Open();
    ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0)) << Messages();
    {
        DataModel::GUIWidgets::CModalLoopGuard menu;
        EXPECT_FALSE(widget->UnloadSkin());
        EXPECT_TRUE(widget->IsSkinActive());
    }
    EXPECT_TRUE(widget->UnloadSkin());
}

} // namespace
