// Pads: the scratch pad's relative drag, wheel and keys over three
// parameters, the click pad's jump, the XY pad's pointer positions, the zoom
// selector's rectangle and the zooms and offsets it writes, the joystick's
// thumb and drag ranges.
#include "widgets/joystick/CGUIImageParamJoystick.h"
#include "widgets/pads/CGUIParamMouseCoordinates.h"
#include "widgets/pads/CParamScratchPad.h"
#include "tests/gui/LightTestWidgets.h"
#include "tests/widgets/ModelWidgetsTestSupport.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velk::DataModel::GUIWidgets;
using namespace VelkWidgetsTest;
using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;
using Velk::DataModel::Objects::CCaptureParam;

namespace {

using ParamPtr = std::unique_ptr<CCaptureParam>;

ParamPtr Continuous(double value = 0.0, double defaultValue = 0.0)
{
    return MakeParam(2, 0.0, 1.0, defaultValue, value);
}

class ScratchPadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pad = std::make_unique<CParamScratchPad>(x.get(), y.get(), z.get(), &timers);
        for (auto* control : {&pad->GetXControl(), &pad->GetYControl(), &pad->GetZControl()})
            control->SetPositionsCount(-1);
        pad->SetSize(C2DSize(50, 50));
        pad->SetPosition(C2DPoint(30, 40));
        pad->SetHost(nullptr, &manager);
        zCaptures.Watch(z->GetBeginCaptureEventProvider(), "begin");
        zCaptures.Watch(z->GetEndCaptureEventProvider(), "end");
        xCaptures.Watch(x->GetBeginCaptureEventProvider(), "begin");
        xCaptures.Watch(x->GetEndCaptureEventProvider(), "end");
    }
    void TearDown() override { pad->SetHost(nullptr, nullptr); }
    Velk::GUI::IMouseTarget& Mouse() { return pad->GetUserMouseTarget(); }

    CManualTimers timers;
    Velk::Test::CStubInputManager manager;
    ParamPtr x = Continuous(0.5, 0.1), y = Continuous(0.5, 0.2), z = Continuous(0.5, 0.3);
    std::unique_ptr<CParamScratchPad> pad;
    CEventRecorder zCaptures;
    CEventRecorder xCaptures;
};

TEST_F(ScratchPadTest, DragIsRelativeOverEachAxisRange)
{
    EXPECT_EQ(pad->GetXPixelRange(), 40);
    Mouse().OnButtonDown(CTestMouseEvent(10, 10));
    EXPECT_EQ(pad->GetPushableState().GetValue(), PushableWidget::Pushed);
    Mouse().KeepsMouseDrag(CTestMouseEvent(20, 0));
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.75) << "10 right of 40";
    EXPECT_DOUBLE_EQ(y->GetValue(), 0.75) << "10 up of 40";
    Mouse().KeepsMouseDrag(CTestMouseEvent(20, 0, kShift));
    Mouse().KeepsMouseDrag(CTestMouseEvent(40, 0, kShift));
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.8) << "Shift: a tenth of the rate from where it was";
    Mouse().OnButtonUp(CTestMouseEvent(40, 0));
    EXPECT_EQ(xCaptures.Take(), (Events{"begin", "end"}));

    pad->SetXPixelRange(0);
    Mouse().OnButtonDown(CTestMouseEvent(10, 10));
    Mouse().KeepsMouseDrag(CTestMouseEvent(30, 10));
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.8) << "a zero range leaves its axis alone";
    Mouse().OnButtonUp(CTestMouseEvent(30, 10));
}

TEST_F(ScratchPadTest, ResetsWheelCapturesAndKeys)
{
    Mouse().OnButtonDown(CTestMouseEvent(10, 10, kAlt));
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.1);
    EXPECT_DOUBLE_EQ(y->GetValue(), 0.2);
    EXPECT_DOUBLE_EQ(z->GetValue(), 0.3);
    EXPECT_FALSE(pad->GetMouseControl().IsDragging());
    Mouse().OnButtonUp(CTestMouseEvent(10, 10));
    zCaptures.Take();

    z->SetValue(0.5);
    pad->GetZControl().SetPositionsCount(5);
    for (int i = 0; i < 3; ++i)
        Mouse().OnMouseWheel(CTestWheelEvent(-1));
    EXPECT_DOUBLE_EQ(z->GetValue(), 0.0) << "three notches of a quarter, clamped";
    Mouse().OnMouseWheel(CTestWheelEvent(1));
    EXPECT_DOUBLE_EQ(z->GetValue(), 0.25);
    EXPECT_EQ(zCaptures.Take(), (Events{"begin"}));
    timers.Tick();
    EXPECT_EQ(zCaptures.Take(), Events{}) << "wheel events came within the period";
    timers.Tick();
    EXPECT_EQ(zCaptures.Take(), (Events{"end"})) << "one capture for the series";
    EXPECT_TRUE(timers.timers.empty());

    pad->GetZControl().SetPositionsCount(1);
    Mouse().OnMouseWheel(CTestWheelEvent(1));
    EXPECT_DOUBLE_EQ(z->GetValue(), 0.0) << "a single position: no step, no division by zero";
    timers.Tick();
    timers.Tick();
    pad->GetZControl().SetPositionsCount(-1);

    Velk::GUI::IKeyboardTarget& keys = pad->GetUserKeyboardTarget();
    const CTestKeyEvent up(9, 0, 4);
    keys.OnKeyDown(up);
    keys.OnKeyUp(up);
    EXPECT_DOUBLE_EQ(y->GetValue(), 0.3) << "4 steps of 1/40 from the default";
    const CTestKeyEvent plus(0, '+', 2);
    keys.OnKeyDown(plus);
    keys.OnKeyUp(plus);
    EXPECT_DOUBLE_EQ(z->GetValue(), 0.05);
    zCaptures.Take();
    const CTestKeyEvent reset(0, 'd');
    keys.OnKeyDown(reset);
    keys.OnKeyUp(reset);
    EXPECT_DOUBLE_EQ(z->GetValue(), 0.3);
    EXPECT_DOUBLE_EQ(y->GetValue(), 0.2);
    EXPECT_EQ(zCaptures.Count("begin"), zCaptures.Count("end"));

    pad->EnableZ(false);
    keys.OnKeyDown(CTestKeyEvent(0, 'e'));
    EXPECT_FALSE(pad->GetKeyboardControl().GetDialog()) << "no z: no dialog";
}

TEST(ClickPadTest, JumpsToThePressThenDragsOverItsSize)
{
    Velk::Test::CStubInputManager manager;
    ParamPtr x = Continuous(), y = Continuous(), z = Continuous(0.5);
    CGUIInvisibleParamPad pad(x.get(), y.get(), nullptr);
    pad.GetXControl().SetPositionsCount(-1);
    pad.GetYControl().SetPositionsCount(-1);
    pad.GetZControl().Enable(false);
    pad.EnableZ(false);
    pad.SetSize(C2DSize(100, 50));
    pad.SetHost(nullptr, &manager);
    Velk::GUI::IMouseTarget& mouse = pad.GetUserMouseTarget();
    mouse.OnButtonDown(CTestMouseEvent(25, 10));
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(y->GetValue(), 0.8);
    mouse.KeepsMouseDrag(CTestMouseEvent(35, 15));
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.35) << "10 of 100";
    EXPECT_DOUBLE_EQ(y->GetValue(), 0.7) << "5 of 50";
    mouse.OnButtonUp(CTestMouseEvent(35, 15));
    mouse.OnMouseWheel(CTestWheelEvent(1));
    EXPECT_DOUBLE_EQ(z->GetValue(), 0.5);

    mouse.OnButtonDown(CTestMouseEvent(90, 40, kAlt));
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.0) << "the reset modifier resets instead of jumping";
    mouse.OnButtonUp(CTestMouseEvent(90, 40));
    pad.SetHost(nullptr, nullptr);
}

TEST(XYPadTest, PointerPositionsOverTheArea)
{
    ParamPtr x = Continuous(0.3), y = Continuous(0.3);
    CGUIParamMouseCoordinates pad(x.get(), y.get());
    pad.GetXControl().SetPositionsCount(-1);
    pad.GetYControl().SetPositionsCount(-1);
    pad.SetSize(C2DSize(101, 101));
    Velk::GUI::IMouseTarget& mouse = pad.GetUserMouseTarget();
    struct Case
    {
        int px, py;
        double x, y;
    };
    for (const Case& c : {Case{50, 50, 0.5, 0.5}, Case{100, 0, 1.0, 1.0}, Case{0, 100, 0.0, 0.0},
                          Case{101, 20, 0.0, 0.0}, Case{-1, 20, 0.0, 0.0}}) {
        mouse.OnMouseMove(CTestMouseEvent(c.px, c.py));
        EXPECT_DOUBLE_EQ(x->GetValue(), c.x) << c.px << "," << c.py;
        EXPECT_DOUBLE_EQ(y->GetValue(), c.y) << c.px << "," << c.py;
    }
    pad.SetSize(C2DSize(1, 101));
    x->SetValue(0.4);
    mouse.OnMouseMove(CTestMouseEvent(0, 0));
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.4) << "one pixel wide: x never changes";
    EXPECT_DOUBLE_EQ(y->GetValue(), 1.0);
}

class ZoomSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pad = std::make_unique<CGUIXYZoomSelector>(x.get(), y.get(), xZoom.get(), yZoom.get(), xOffset.get(),
                                                   yOffset.get());
        pad->SetSize(C2DSize(101, 101));
        for (auto* control : {&pad->GetXControl(), &pad->GetYControl()})
            control->SetPositionsCount(-1);
        captures.Watch(xZoom->GetBeginCaptureEventProvider(), "begin");
        captures.Watch(xZoom->GetEndCaptureEventProvider(), "end");
    }
    void Select(C2DPoint from, C2DPoint to)
    {
        Velk::GUI::IMouseTarget& mouse = pad->GetUserMouseTarget();
        mouse.OnButtonDown(CTestMouseEvent(from.x, from.y));
        mouse.KeepsMouseDrag(CTestMouseEvent(to.x, to.y));
        selection = pad->GetSelectorGraphics().GetSelection();
        mouse.OnButtonUp(CTestMouseEvent(to.x, to.y));
    }

    ParamPtr x = Continuous(), y = Continuous();
    ParamPtr xZoom = MakeParam(2, 1.0, 100.0, 1.0, 1.0), yZoom = MakeParam(2, 1.0, 100.0, 1.0, 1.0);
    ParamPtr xOffset = Continuous(), yOffset = Continuous();
    std::unique_ptr<CGUIXYZoomSelector> pad;
    C2DRectangle selection;
    CEventRecorder captures;
};

TEST_F(ZoomSelectorTest, SelectionsZoomAndCentreTheView)
{
    struct Case
    {
        C2DPoint from, to;
        C2DRectangle selection;
        double zoom, xOffset, yOffset;
    };
    const Case cases[] = {
        {C2DPoint(25, 25), C2DPoint(75, 75), C2DRectangle(25, 25, 51, 51), 101.0 / 51.0, 0.5101, 0.4899},
        {C2DPoint(75, 75), C2DPoint(25, 25), C2DRectangle(26, 26, 49, 49), 101.0 / 49.0, 0.5097, 0.4903},
    };
    for (const Case& c : cases) {
        xZoom->SetValue(1.0);
        yZoom->SetValue(1.0);
        xOffset->SetValue(0.0);
        yOffset->SetValue(0.0);
        CRedrawWatch watch(pad->GetSelectorGraphics());
        Select(c.from, c.to);
        EXPECT_EQ(selection, c.selection);
        EXPECT_NEAR(xZoom->GetValue(), c.zoom, 1e-9);
        EXPECT_NEAR(yZoom->GetValue(), c.zoom, 1e-9);
        EXPECT_NEAR(xOffset->GetValue(), c.xOffset, 1e-4);
        EXPECT_NEAR(yOffset->GetValue(), c.yOffset, 1e-4);
        EXPECT_EQ(pad->GetSelectorGraphics().GetSelection().width, 0) << "the outline goes on release";
        EXPECT_FALSE(watch.areas.empty());
    }
    EXPECT_NEAR(x->GetValue(), 0.25, 1e-12) << "the pointer's position follows the drag";
    EXPECT_EQ(captures.Take(), (Events{"begin", "end", "begin", "end"})) << "one capture per selection";

    pad->GetUserMouseTarget().OnRightButtonDown(CTestMouseEvent(5, 5));
    pad->GetUserMouseTarget().OnRightButtonUp(CTestMouseEvent(5, 5));
    EXPECT_DOUBLE_EQ(xZoom->GetValue(), 1.0) << "a right click restores the defaults";
    EXPECT_DOUBLE_EQ(yOffset->GetValue(), 0.0);
    EXPECT_EQ(captures.Take(), (Events{"begin", "end"}));

    xZoom->SetValue(3.0);
    pad->GetUserMouseTarget().OnButtonDown(CTestMouseEvent(5, 5, kAlt));
    EXPECT_DOUBLE_EQ(xZoom->GetValue(), 1.0) << "so does Alt with the left button";
    EXPECT_FALSE(pad->GetMouseControl().IsSelecting());
}

TEST_F(ZoomSelectorTest, AClickKeepsTheZoomAndCentresAZoomedAxis)
{
    pad->GetXControl().SetZoom(2.0);
    xZoom->SetValue(2.0);
    Select(C2DPoint(50, 50), C2DPoint(50, 50));
    EXPECT_DOUBLE_EQ(xZoom->GetValue(), 2.0);
    EXPECT_DOUBLE_EQ(yZoom->GetValue(), 1.0);
    // Centre (101 / 2 / 100) / 2 of the content: offset (2 c - 0.5) / (2 - 1).
    EXPECT_NEAR(xOffset->GetValue(), 0.005, 1e-9)
        << "centred on the clicked point of the zoomed content";
    EXPECT_DOUBLE_EQ(yOffset->GetValue(), 0.0) << "at zoom 1 no offset is written";
}

TEST(JoystickTest, ThumbPositionsRangesAndPictures)
{
    Velk::Test::CStubInputManager manager;
    ParamPtr x = Continuous(), y = Continuous();
    CGUIImageParamJoystick joystick(x.get(), y.get(), nullptr);
    joystick.GetXControl().SetPositionsCount(-1);
    joystick.GetYControl().SetPositionsCount(-1);
    joystick.EnableZ(false);
    CImageJoystickGraphics& graphics = joystick.GetJoystickGraphics();
    const std::pair<int32_t, uint32_t> thumbs[] = {{PushableWidget::Normal, 0x3050D0},
                                                   {PushableWidget::Pushed, 0xD05030},
                                                   {PushableWidget::Disabled, 0x606060}};
    for (auto [state, colour] : thumbs)
        graphics.SetThumbImage(state, new CFillImage(C2DSize(21, 21), colour));
    graphics.SetXMargin(10);
    graphics.SetYMargin(10);
    joystick.SetSize(C2DSize(100, 100));
    joystick.SetHost(nullptr, &manager);
    EXPECT_DOUBLE_EQ(joystick.GetMouseControl().GetXPixelRange(), 80.0);
    EXPECT_DOUBLE_EQ(joystick.GetMouseControl().GetYPixelRange(), 80.0);

    struct Case
    {
        double x, y;
        C2DPoint thumb;
    };
    for (const Case& c : {Case{0.0, 0.0, C2DPoint(0, 80)}, Case{1.0, 1.0, C2DPoint(80, 0)},
                          Case{0.5, 0.5, C2DPoint(40, 40)}}) {
        x->SetValue(c.x);
        y->SetValue(c.y);
        EXPECT_EQ(graphics.GetThumbPosition(), c.thumb) << c.x << "," << c.y;
    }
    CRedrawWatch watch(graphics);
    x->SetValue(0.75);
    EXPECT_EQ(watch.Take(), (std::vector<C2DRectangle>{C2DRectangle(40, 40, 21, 21), C2DRectangle(60, 40, 21, 21)}))
        << "the old and the new thumb";

    graphics.SetXMargin(20);
    EXPECT_DOUBLE_EQ(joystick.GetMouseControl().GetXPixelRange(), 60.0) << "a margin change at once";
    graphics.SetXMargin(10);

    Velk::GUI::IMouseTarget& mouse = joystick.GetUserMouseTarget();
    mouse.OnButtonDown(CTestMouseEvent(70, 50));
    mouse.KeepsMouseDrag(CTestMouseEvent(78, 50));
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.85) << "the thumb follows the pointer: 8 of 80";
    {
        const CDrawnPixels pixels(graphics);
        const C2DPoint thumb = graphics.GetThumbPosition();
        EXPECT_EQ(pixels.At(thumb.x + 10, thumb.y + 10), 0xD05030u) << "pushed picture while dragging";
        EXPECT_EQ(pixels.At(2, 2), 0u);
    }
    mouse.OnButtonUp(CTestMouseEvent(78, 50));
    const C2DPoint thumb = graphics.GetThumbPosition();
    EXPECT_TRUE(graphics.HitTest(C2DPoint(thumb.x + 20, thumb.y)));
    EXPECT_FALSE(graphics.HitTest(C2DPoint(thumb.x + 21, thumb.y)));
    graphics.SetThumbSize(5, 5);
    EXPECT_FALSE(graphics.HitTest(C2DPoint(thumb.x + 20, thumb.y))) << "a given thumb size decides the hit";
    graphics.SetThumbSize(-1, -1);
    joystick.Enable(false);
    const CDrawnPixels pixels(graphics);
    EXPECT_EQ(pixels.At(thumb.x + 10, thumb.y + 10), 0x606060u);
    joystick.SetHost(nullptr, nullptr);
}

} // namespace
