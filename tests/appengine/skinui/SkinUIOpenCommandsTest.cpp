#include "core/attributes/CNamedAttributes.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"
#include "gui/windows/WindowClasses.h"
#include "tests/appengine/skinui/SkinUITestSupport.h"

#include <gtest/gtest.h>

using namespace SkinUITest;
using Velk::AppEngine::CSkinUIElementsHandler;
using Velk::Containers::CNamedAttributes;

namespace {

class OpenCommandsTest : public ::testing::Test
{
protected:
    OpenCommandsTest() : parser(&log), host(&log), handler(&log, &parser, &host.ui, nullptr, nullptr)
    {
        EXPECT_TRUE(frame.Create(nullptr));
        CSkinUIElementsHandler::CHandlerState state;
        state.window = &frame;
        handler.SetHandlerState(state);
    }
    ~OpenCommandsTest() override
    {
        // The skin's teardown order: windows closed, then everything let go.
        host.ui.CloseAll();
        frame.DestroySystemObject();
        host.ui.Disconnect();
        host.ui.Clear();
    }

    // A native widget placed in the window, opened by the skin.
    Velk::GUI::CLightWidgetAdapter* Place()
    {
        auto* widget = new Velk::GUI::CLightWidgetAdapter(
            new Velk::GUI::LightWidgets::CGraphicsLightWidget(CSkinUIElementsHandler::CreateEmptyGraphics(true, true),
                                                              true),
            true);
        EXPECT_TRUE(handler.AttachWindowWidget(widget, CNamedAttributes(), true, true, true, true, true));
        handler.EndWidget();
        return widget;
    }

    CRecordingLog log;
    Velk::AppEngine::CSkinParser parser;
    CFakeSkinWidget host;
    CSkinUIElementsHandler handler;
    Velk::GUI::CFrameWindow frame;
};

TEST_F(OpenCommandsTest, WidgetsOpenWhenTheSkinBuildsItsWidgetsInOrder)
{
    Velk::GUI::CLightWidgetAdapter* first = Place();
    EXPECT_EQ(first, handler.GetLastCreated().lastWidget);
    Velk::GUI::CLightWidgetAdapter* second = Place();
    EXPECT_EQ(nullptr, first->GetHandle());
    host.ui.BuildWidgets(nullptr);
    ASSERT_NE(nullptr, first->GetHandle());
    ASSERT_NE(nullptr, second->GetHandle());
    EXPECT_EQ(frame.GetHandle(), ::GetParent(first->GetHandle()));
    // The later sibling goes above the earlier one.
    EXPECT_EQ(second->GetHandle(), ::GetWindow(first->GetHandle(), GW_HWNDPREV));
}

TEST_F(OpenCommandsTest, ThePrototypeOfACollectionQueuesNothing)
{
    handler.GetModelFactory().SetPrototypeBuild(true);
    Velk::GUI::CLightWidgetAdapter* widget = Place();
    handler.GetModelFactory().SetPrototypeBuild(false);
    host.ui.BuildWidgets(nullptr);
    EXPECT_EQ(nullptr, widget->GetHandle());
}

} // namespace
