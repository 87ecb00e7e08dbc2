// What every model-bound widget is made of: the pushable and inactive
// states folded from the light widget's own state, the multi-image drawer,
// and the pushable image graphics that show one image per state.
#include "widgets/composition/CInactiveWidgetState.h"
#include "widgets/composition/CPushableImageWidgetGraphics.h"
#include "tests/gui/LightTestWidgets.h"
#include "tests/widgets/ModelWidgetsTestSupport.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

using namespace Velk::DataModel::GUIWidgets;
using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;
using Velk::Graphics::CMultiImageDrawer;
using VelkWidgetsTest::CDrawnPixels;
using VelkWidgetsTest::CEventRecorder;
using VelkWidgetsTest::CFillImage;
using VelkWidgetsTest::CRedrawWatch;

namespace {

// The smallest pushable image widget: a state and the graphics on it.
class CPushableTestWidget : public Velk::GUI::CLightWidget
{
public:
    CPushableTestWidget() : state(*this), graphics(state) { ConnectGraphics(); }
    ~CPushableTestWidget() override { DisconnectGraphics(); }
    Velk::Graphics::I2DGraphics* GetGraphics() override { return &graphics; }

    CPushableWidgetState state;
    CPushableImageWidgetGraphics graphics;
};

class CInactiveTestWidget : public Velk::GUI::LightWidgets::CGraphicsLightWidget
{
public:
    CInactiveTestWidget() : CGraphicsLightWidget(new Velk::Graphics::CColorDrawer({1, 2, 3}, true), true), state(*this)
    {
    }
    CInactiveWidgetState state;
};

class CompositionTest : public ::testing::Test
{
protected:
    void SetUp() override { widget.SetHost(nullptr, &manager); }
    void TearDown() override { widget.SetHost(nullptr, nullptr); }

    void SetOver(bool over)
    {
        if (over)
            widget.GetMouseTarget().OnMouseEnter(Velk::Test::MouseAt(1, 1));
        else
            widget.GetMouseTarget().OnMouseLeave(Velk::Test::MouseAt(1, 1));
    }
    void SetFocused(bool focused) { manager.SetFocus(focused ? &widget : nullptr); }

    Velk::Test::CStubInputManager manager;
    CPushableTestWidget widget;
};

struct StateCase
{
    bool enabled, pushed, over, focused;
    PushableWidget::EStateValue expected;
};

TEST_F(CompositionTest, PushableStateFollowsItsPriorities)
{
    using namespace PushableWidget;
    const StateCase cases[] = {
        {true, false, false, false, Normal},   {true, false, false, true, Focused},
        {true, false, true, false, MouseOver}, {true, false, true, true, MouseOver},
        {true, true, false, false, Pushed},    {true, true, true, true, Pushed},
        {false, false, false, false, Disabled}, {false, true, true, true, Disabled},
        {false, false, true, false, Disabled}, {false, false, false, true, Disabled},
    };
    for (const StateCase& c : cases) {
        widget.Enable(c.enabled);
        widget.state.SetPushed(c.pushed);
        SetOver(c.over);
        SetFocused(c.focused);
        EXPECT_EQ(widget.state.GetValue(), c.expected)
            << "enabled " << c.enabled << " pushed " << c.pushed << " over " << c.over << " focused " << c.focused;
    }
}

TEST_F(CompositionTest, PushableStateTellsOnlyRealChanges)
{
    CEventRecorder events;
    events.Watch(widget.state.GetValueChangedEventProvider(), "state");
    events.Watch(widget.state.GetPushedChangedEvent(), "pushed");

    SetFocused(true);
    EXPECT_EQ(widget.state.GetValue(), PushableWidget::Focused);
    SetOver(true);
    EXPECT_EQ(widget.state.GetValue(), PushableWidget::MouseOver) << "focused to mouse over";
    SetOver(false);
    EXPECT_EQ(widget.state.GetValue(), PushableWidget::Focused) << "leaving returns to focused";
    EXPECT_EQ(events.Take(), (VelkWidgetsTest::Events{"state", "state", "state"}));

    widget.state.SetPushed(true);
    widget.state.SetPushed(true);
    EXPECT_EQ(events.Take(), (VelkWidgetsTest::Events{"state", "pushed"})) << "the state is updated before the event";

    // Disabled wins at once, and pushing again while disabled changes no state.
    widget.Enable(false);
    EXPECT_EQ(widget.state.GetValue(), PushableWidget::Disabled);
    widget.state.SetPushed(false);
    EXPECT_EQ(events.Take(), (VelkWidgetsTest::Events{"state", "pushed"}));
    widget.state.Update();
    EXPECT_TRUE(events.Take().empty()) << "an update that finds the same state tells nothing";
}

TEST_F(CompositionTest, InactiveStateFollowsTheEnabledFlag)
{
    CInactiveTestWidget meter;
    CEventRecorder events;
    events.Watch(meter.state.GetValueChangedEventProvider(), "state");
    EXPECT_EQ(meter.state.GetValue(), InactiveWidget::Active);
    meter.Enable(false);
    EXPECT_EQ(meter.state.GetValue(), InactiveWidget::Inactive);
    meter.Enable(false);
    meter.Enable(true);
    EXPECT_EQ(meter.state.GetValue(), InactiveWidget::Active);
    EXPECT_EQ(events.Count("state"), 2);
}

TEST(MultiImageDrawerTest, ShowsOneImageAndFitsTheLargest)
{
    CMultiImageDrawer drawer;
    drawer.GetCatalog().SetElementCount(3);
    drawer.GetCatalog().SetElement(0, new CFillImage(C2DSize(10, 40), 0xFF0000), nullptr);
    drawer.GetCatalog().SetElement(1, new CFillImage(C2DSize(30, 20), 0x00FF00), nullptr);
    drawer.GetCatalog().SetElement(5, new CFillImage(C2DSize(90, 90), 0x0000FF), nullptr);
    drawer.FitSizeToImages();
    C2DSize size;
    drawer.GetSize(size);
    EXPECT_EQ(size, C2DSize(30, 40)) << "an index beyond the catalog sets nothing";

    CRedrawWatch watch(drawer);
    drawer.SetImageIndex(0);
    EXPECT_EQ(watch.Count(), 0u) << "the same index asks for no redraw";
    drawer.SetImageIndex(1);
    ASSERT_EQ(watch.Count(), 1u);
    EXPECT_EQ(watch.areas[0], C2DRectangle(0, 0, 30, 40));
    EXPECT_EQ(CDrawnPixels(drawer).At(5, 5), 0x00FF00u);
    EXPECT_TRUE(drawer.HitTest(C2DPoint(29, 19)));
    EXPECT_FALSE(drawer.HitTest(C2DPoint(5, 30))) << "below the shown image";

    // An empty element, and an index outside the catalog, draw nothing.
    for (int index : {2, 7, -1}) {
        drawer.SetImageIndex(index);
        EXPECT_EQ(CDrawnPixels(drawer).Alpha(5, 5), 0u) << index;
        EXPECT_FALSE(drawer.HitTest(C2DPoint(5, 5))) << index;
        EXPECT_TRUE(drawer.IsTransparent()) << index;
        EXPECT_TRUE(drawer.SetOpacity(0.5)) << index;
    }

    CMultiImageDrawer empty;
    empty.FitSizeToImages();
    empty.GetSize(size);
    EXPECT_EQ(size, C2DSize(0, 0));
}

TEST_F(CompositionTest, PushableImageGraphicsShowTheStateImage)
{
    using namespace PushableWidget;
    widget.graphics.SetImage(Normal, new CFillImage(C2DSize(20, 10), 0x102030));
    widget.graphics.SetImage(Pushed, new CFillImage(C2DSize(16, 12), 0xA0B0C0));
    widget.graphics.SetImage(Focused, new CFillImage(C2DSize(20, 10), 0x405060));
    widget.graphics.SetImage(9, new CFillImage(C2DSize(99, 99), 0xFFFFFF));
    widget.graphics.FitSizeToImages();
    C2DSize size;
    widget.GetSize(size);
    EXPECT_EQ(size, C2DSize(20, 12)) << "the widget's size is its graphics'";

    CRedrawWatch watch(*widget.GetWidgetGraphics());
    EXPECT_EQ(CDrawnPixels(widget.graphics).At(2, 2), 0x102030u);
    widget.state.SetPushed(true);
    EXPECT_EQ(CDrawnPixels(widget.graphics).At(2, 2), 0xA0B0C0u);
    EXPECT_EQ(watch.Take(), std::vector<C2DRectangle>{C2DRectangle(0, 0, 20, 12)})
        << "the state change reaches the widget as one redraw of its area";
    widget.state.SetPushed(false);
    SetOver(true);
    EXPECT_EQ(widget.state.GetValue(), MouseOver);
    EXPECT_EQ(CDrawnPixels(widget.graphics).Alpha(2, 2), 0u) << "no hover image: nothing drawn under the mouse";
    EXPECT_TRUE(widget.graphics.IsTransparent());
}

} // namespace
