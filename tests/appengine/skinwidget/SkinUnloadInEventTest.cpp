// A skin taken down by one of its own events (a script run by a key that
// repeats): its objects go once the event has returned, so the
// widget, the publisher and the trigger on the stack stay alive meanwhile
// (ASan checks it); a load asked for from there is refused with its reason.
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "datamodel/actions/CAction.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "tests/appengine/skinwidget/SkinWidgetTestSupport.h"
#include "tests/appengine/skinwidget/SkinWidgetFrameTest.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Velk;
namespace StandIn = Velk::Platform::Test;

namespace {

class SkinUnloadInEventTest : public ::SkinWidgetTest::CSkinWidgetFrameTest
{
protected:

    // Loads the skin with the action "react" running what the test gives.
    void Load(const std::function<void()>& reaction)
    {
        auto* action = new DataModel::Objects::CAction(
            new ::SkinWidgetTest::CJournalCommand(journal, "react", reaction), true);
        widget->GetSkinData().GetModel().AddAction("react", action, nullptr, true);
        ASSERT_NE(widget->PreParseSkin(path.c_str()), nullptr);
        ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0));
        StandIn::PumpMessages();
        ASSERT_TRUE(widget->IsSkinActive());
    }

    VelkTest::CTemporaryFolder folder;
    const std::string path = folder / "keys.xml";
    std::vector<std::string> journal;
};

TEST_F(SkinUnloadInEventTest, AKeyThatRepeatsMayUnloadTheSkin)
{
    std::ofstream(path) << "<SKIN id=\"s\" width=\"100\" height=\"40\" handled_keys=\"all\" show_messages=\"false\">"
                           "<WIDGET id=\"pad\" width=\"100\" height=\"40\"/>"
                           "<ACTION_TRIGGER event_id=\"s.key_pressed\" action_id=\"react\"/>"
                           "</SKIN>";
    ASSERT_TRUE(frame.Create(nullptr));
    ASSERT_TRUE(widget->Create(frame.GetHandle()));
    const struct
    {
        const char* what;
        std::function<void()> input;
    } cases[] = {
        {"a key with three repeats", [&] {
             SetFocus(widget->GetHandle());
             StandIn::KeyDown('A', 3);
             StandIn::KeyUp('A');
         }},
        {"the same again after a reload", [&] {
             SetFocus(widget->GetHandle());
             StandIn::KeyDown('B', 5);
             StandIn::KeyUp('B');
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        bool unloaded = false, pendingInside = false;
        Load([&] {
            if (unloaded)
                return;
            unloaded = widget->UnloadSkin();
            pendingInside = widget->IsUnloadPending();
        });
        c.input();
        StandIn::PumpMessages();
        ASSERT_TRUE(unloaded) << "the event reached the action";
        EXPECT_TRUE(pendingInside) << "the objects wait for the event to return";
        EXPECT_FALSE(widget->IsUnloadPending());
        EXPECT_FALSE(widget->IsSkinActive());
        // The action went with the model.
        EXPECT_EQ(journal.back(), "~react");
    }
}

TEST_F(SkinUnloadInEventTest, ALoadFromTheEventOfTheSkinItReplacesIsRefused)
{
    std::ofstream(path) << "<SKIN id=\"s\" width=\"100\" height=\"40\" handled_keys=\"all\" show_messages=\"false\">"
                           "<ACTION_TRIGGER event_id=\"s.key_pressed\" action_id=\"react\"/></SKIN>";
    ASSERT_TRUE(frame.Create(nullptr));
    ASSERT_TRUE(widget->Create(frame.GetHandle()));
    bool reloaded = true;
    bool ran = false;
    Load([&] {
        if (ran)
            return;
        ran = true;
        widget->UnloadSkin();
        reloaded = widget->LoadSkin(path.c_str(), 1.0);
    });
    SetFocus(widget->GetHandle());
    StandIn::PressKey('A');
    StandIn::PumpMessages();
    ASSERT_TRUE(ran);
    EXPECT_FALSE(reloaded);
    EXPECT_NE(Messages().find("The skin cannot be loaded from one of the events of the skin it replaces."),
              std::string::npos)
        << Messages();
    EXPECT_FALSE(widget->IsSkinActive());
    // Once the event is over, loading works again.
    journal.clear();
    Load([] {});
}

} // namespace
