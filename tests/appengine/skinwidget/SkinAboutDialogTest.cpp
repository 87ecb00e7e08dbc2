#include "appengine/factory/ModelLookups.h"
#include "appengine/skinwidget/CGUISkinAboutDialog.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/values/CProductInfo.h"
#include "gui/windows/Win32Windows.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace Velk;
using AppEngine::CGUISkinAboutDialog;
namespace StandIn = Velk::Platform::Test;

namespace {

// Shows the product's texts and the owner's constant as model strings, and
// closes itself with a button over its whole face.
const char* const kAboutSkin = R"(<SKIN width="160" height="90" background_color="#303030" show_messages="false">
  <STRING id="name" default="$SOFTWARE_NAME$"/>
  <STRING id="version" default="$SOFTWARE_VERSION$"/>
  <STRING id="copyright" default="$SOFTWARE_COPYRIGHT$"/>
  <STRING id="comment" default="$SOFTWARE_COMMENT$"/>
  <STRING id="skin" default="$SKIN_NAME$"/>
  <LAYER_STACK>
    <COLUMN><TEXT string_id="name"/><TEXT string_id="version"/><TEXT string_id="copyright"/>
      <TEXT string_id="comment"/><TEXT string_id="skin"/></COLUMN>
    <INVISIBLE_ACTION_BUTTON action_id="CloseWindow" width="160" height="90"/>
  </LAYER_STACK>
</SKIN>)";

class SkinAboutDialogTest : public Velk::Test::GuiTest
{
protected:
    // The caches that texts fill on first use exist before the leak check
    // counts.
    void SetUp() override
    {
        static bool warm = false;
        if (!warm) {
            warm = true;
            Make(Write("warm.xml", kAboutSkin));
            dialog->Create(nullptr);
            StandIn::PumpMessages();
            dialog.reset();
            StandIn::PumpMessages();
        }
        GuiTest::SetUp();
    }
    void TearDown() override
    {
        dialog.reset();
        GuiTest::TearDown();
    }

    std::string Write(const char* name, const std::string& text)
    {
        const std::string path = folder / name;
        std::ofstream(path) << text;
        return path;
    }
    void Make(const std::string& path)
    {
        dialog = std::make_unique<CGUISkinAboutDialog>(path.c_str(), 1.0);
        dialog->GetSkinWidget().GetSkinHost().SetShowMessages(false);
        dialog->SetProductInfo(product);
    }
    std::string String(const char* id)
    {
        auto* string = AppEngine::FindTypedObject<DataModel::ModelFaces::IConstString>(
            dialog->GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary(), id, false);
        return string && string->GetValue() ? string->GetValue() : "<none>";
    }
    DataModel::Objects::IConstAction* CloseAction()
    {
        return AppEngine::FindTypedObject<DataModel::Objects::IConstAction>(
            dialog->GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary(), "CloseWindow", false);
    }

    VelkTest::CTemporaryFolder folder;
    DataModel::Objects::CProductInfo product{"Maker", "Tonic", "1.2.3", "(c) 2026 Maker", "A tone shaper"};
    std::unique_ptr<CGUISkinAboutDialog> dialog;
};

TEST_F(SkinAboutDialogTest, TitlesItselfAndGivesTheSkinTheProductTextsAndTheOwnersConstants)
{
    Make(Write("about.xml", kAboutSkin));
    dialog->DeclareConstant("SKIN_NAME", "Night");
    ASSERT_TRUE(dialog->Create(nullptr));
    StandIn::PumpMessages();
    EXPECT_STREQ(dialog->GetTitle(), "About Tonic");
    EXPECT_EQ(String("name"), "Tonic");
    EXPECT_EQ(String("version"), "1.2.3");
    EXPECT_EQ(String("copyright"), "(c) 2026 Maker");
    EXPECT_EQ(String("comment"), "A tone shaper");
    EXPECT_EQ(String("skin"), "Night");
    EXPECT_TRUE(dialog->GetSkinWidget().IsSkinActive());
    EXPECT_EQ(dialog->GetClientSize(), Core::C2DSize(160, 90));

    // The window follows the skin widget's size.
    dialog->GetSkinWidget().SetSize(Core::C2DSize(200, 120));
    StandIn::PumpMessages();
    EXPECT_EQ(dialog->GetClientSize(), Core::C2DSize(200, 120));
}

TEST_F(SkinAboutDialogTest, CloseWindowDestroysTheWindowOnlyAfterTheActionReturned)
{
    Make(Write("about.xml", kAboutSkin));
    ASSERT_TRUE(dialog->Create(nullptr));
    dialog->Show(true);
    StandIn::PumpMessages();
    const HWND window = dialog->GetHandle();

    // A click on the skin's button runs the action.
    StandIn::Click(window, 80, 45);
    StandIn::PumpMessages();
    EXPECT_FALSE(dialog->IsCreated());
    EXPECT_FALSE(IsWindow(window));

    // Created again: the skin is loaded again with a new action; two runs
    // before the window goes post two destructions, the second finds nothing.
    ASSERT_TRUE(dialog->Create(nullptr));
    StandIn::PumpMessages();
    DataModel::Objects::IConstAction* close = CloseAction();
    ASSERT_NE(close, nullptr);
    close->Execute();
    close->Execute();
    EXPECT_TRUE(dialog->IsCreated()) << "the destruction is posted, not done";
    StandIn::PumpMessages();
    EXPECT_FALSE(dialog->IsCreated());

    // A close still posted when the dialog goes does nothing.
    ASSERT_TRUE(dialog->Create(nullptr));
    StandIn::PumpMessages();
    ASSERT_NE(CloseAction(), nullptr);
    CloseAction()->Execute();
    dialog.reset();
    StandIn::PumpMessages();
}

TEST_F(SkinAboutDialogTest, ASkinThatDoesNotLoadLeavesTheWindowUncreated)
{
    for (const std::string& path : {Write("broken.xml", "<SKIN><ROW></SKIN>"), folder / "missing.xml"}) {
        SCOPED_TRACE(path);
        Make(path);
        EXPECT_FALSE(dialog->Create(nullptr));
        EXPECT_FALSE(dialog->IsCreated());
        EXPECT_FALSE(dialog->GetSkinWidget().IsSkinActive());
        EXPECT_STREQ(dialog->GetTitle(), "About Tonic");
    }
}

} // namespace
