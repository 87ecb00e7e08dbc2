// The image param knob: the film-strip frame that follows the parameter,
// the drag, wheel and key gestures with their captures, resets, and the
// parts' order of going.
#include "widgets/knob/CGUIImageParamKnob.h"
#include "tests/gui/LightTestWidgets.h"
#include "tests/widgets/ModelWidgetsTestSupport.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velk::DataModel::GUIWidgets;
using namespace VelkWidgetsTest;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;

namespace {

class KnobTest : public ::testing::Test
{
protected:
    // A continuous parameter 0..1 at 0.25 with the default 0.5, the knob
    // placed away from its parent's origin.
    void SetUp() override
    {
        param = MakeParam(2, 0.0, 1.0, 0.5, 0.25);
        knob = std::make_unique<CGUIImageParamKnob>(param.get(), &timers);
        knob->GetParamControl().SetPositionsCount(-1);
        knob->SetPosition(C2DPoint(40, 30));
        knob->SetSize(C2DSize(24, 24));
        knob->SetHost(nullptr, &manager);
        captures.Watch(param->GetBeginCaptureEventProvider(), "begin");
        captures.Watch(param->GetEndCaptureEventProvider(), "end");
    }
    void TearDown() override
    {
        if (knob)
            knob->SetHost(nullptr, nullptr);
    }

    Velk::GUI::IMouseTarget& Mouse() { return knob->GetUserMouseTarget(); }
    Velk::GUI::IKeyboardTarget& Keys() { return knob->GetUserKeyboardTarget(); }
    double Value() const { return param->GetValue(); }
    void Drag(int x, int y, int modifiers = 0) { Mouse().KeepsMouseDrag(CTestMouseEvent(x, y, modifiers)); }
    void Key(int32_t code, char c = 0, int32_t repeat = 1)
    {
        const CTestKeyEvent event(code, c, repeat);
        ASSERT_TRUE(Keys().WantsKey(event));
        Keys().OnKeyDown(event);
        Keys().OnKeyUp(event);
    }

    CManualTimers timers;
    Velk::Test::CStubInputManager manager;
    std::unique_ptr<Velk::DataModel::Objects::CCaptureParam> param;
    std::unique_ptr<CGUIImageParamKnob> knob;
    CEventRecorder captures;
};

TEST_F(KnobTest, DragIsAbsoluteOverThePixelRange)
{
    Mouse().OnButtonDown(CTestMouseEvent(10, 20));
    EXPECT_EQ(knob->GetPushableState().GetValue(), PushableWidget::Pushed);
    EXPECT_TRUE(Mouse().KeepsMouseDrag()) << "a drag keeps its moves from drag and drop";
    Drag(10, -10);
    EXPECT_DOUBLE_EQ(Value(), 0.75) << "30 pixels up from 0.25";
    Drag(10, -40);
    EXPECT_DOUBLE_EQ(Value(), 1.0) << "60 pixels up is clamped";
    Drag(10, 20);
    EXPECT_DOUBLE_EQ(Value(), 0.25) << "back at the start";
    Drag(40, 20);
    EXPECT_DOUBLE_EQ(Value(), 0.25) << "a vertical knob ignores horizontal travel";
    Mouse().OnButtonUp(CTestMouseEvent(40, 20));
    EXPECT_EQ(knob->GetPushableState().GetValue(), PushableWidget::Normal);
    EXPECT_EQ(captures.Take(), (Events{"begin", "end"})) << "the whole drag is one capture";

    knob->SetHorizontal(true);
    Mouse().OnButtonDown(CTestMouseEvent(0, 0));
    Drag(0, -50);
    EXPECT_DOUBLE_EQ(Value(), 0.25);
    Drag(6, -50);
    EXPECT_NEAR(Value(), 0.35, 1e-12) << "moving right increases";
    Mouse().OnButtonUp(CTestMouseEvent(6, -50));

    knob->SetPixelRange(0);
    Mouse().OnButtonDown(CTestMouseEvent(0, 0));
    Drag(30, 0);
    EXPECT_NEAR(Value(), 0.35, 1e-12) << "a pixel range of 0 changes nothing";
    Mouse().OnButtonUp(CTestMouseEvent(30, 0));
}

TEST_F(KnobTest, ShiftDragsFinelyWithoutAJump)
{
    Mouse().OnButtonDown(CTestMouseEvent(0, 0, kShift));
    Drag(0, -30, kShift);
    EXPECT_NEAR(Value(), 0.30, 1e-12) << "ratio 10: 0.05 for 30 pixels";
    Mouse().OnButtonUp(CTestMouseEvent(0, -30));
    EXPECT_FALSE(knob->GetParamControl().IsFineMode());

    param->SetValue(0.25);
    Mouse().OnButtonDown(CTestMouseEvent(0, 0));
    Drag(0, -12);
    EXPECT_NEAR(Value(), 0.45, 1e-12);
    Drag(0, -12, kShift);
    EXPECT_NEAR(Value(), 0.45, 1e-12) << "pressing Shift leaves the value where it is";
    Drag(0, -42, kShift);
    EXPECT_NEAR(Value(), 0.50, 1e-12) << "and goes on at the fine rate";
    Drag(0, -42);
    Drag(0, -48);
    EXPECT_NEAR(Value(), 0.60, 1e-12) << "releasing it goes back to the full rate from there";
    Mouse().OnButtonUp(CTestMouseEvent(0, -48));
}

TEST_F(KnobTest, ResetGestures)
{
    Mouse().OnButtonDown(CTestMouseEvent(1, 1, kAlt));
    EXPECT_DOUBLE_EQ(Value(), 0.5);
    EXPECT_EQ(knob->GetPushableState().GetValue(), PushableWidget::Normal) << "a reset shows no pushed state";
    EXPECT_EQ(captures.Take(), (Events{"begin", "end"}));
    Drag(1, -30);
    EXPECT_DOUBLE_EQ(Value(), 0.5) << "a reset starts no drag";
    Mouse().OnButtonUp(CTestMouseEvent(1, 1));
    EXPECT_TRUE(captures.Take().empty()) << "ending again does nothing";

    param->SetValue(0.1);
    knob->GetMouseControl().SetResetModifierKey(3);
    Mouse().OnButtonDown(CTestMouseEvent(1, 1, kAlt));
    EXPECT_DOUBLE_EQ(Value(), 0.1) << "with Ctrl as reset key, Alt drags";
    Mouse().OnButtonUp(CTestMouseEvent(1, 1));
    Mouse().OnButtonDown(CTestMouseEvent(1, 1, kCtrl));
    EXPECT_DOUBLE_EQ(Value(), 0.5);
    Mouse().OnButtonUp(CTestMouseEvent(1, 1));

    param->SetValue(0.9);
    captures.Take();
    Mouse().OnRightButtonDown(CTestMouseEvent(1, 1));
    EXPECT_DOUBLE_EQ(Value(), 0.5);
    EXPECT_EQ(captures.Take(), (Events{"begin"})) << "the right button holds its capture";
    Mouse().OnRightButtonUp(CTestMouseEvent(1, 1));
    EXPECT_EQ(captures.Take(), (Events{"end"}));
}

struct WheelCase
{
    int type;
    double max;
    int positions;
    bool reverse;
    int32_t notches;
    double start;
    double expected;
};

TEST_F(KnobTest, WheelStepsByPositionsOrPixelRange)
{
    const WheelCase cases[] = {
        {2, 1.0, -1, false, -1, 0.5, 0.5 - 1.0 / 60}, // toward the user: down by 1/60
        {2, 1.0, -1, true, -1, 0.5, 0.5 + 1.0 / 60},  // reversed
        {1, 10.0, 11, false, 2, 3.0, 5.0},            // 11 positions: 0.1 per notch
        {2, 1.0, 1, false, 3, 0.5, 0.0},              // one position, at the minimum: no step
    };
    knob->GetMouseControl().SetWheelEndCaptureDelay(0);
    for (const WheelCase& c : cases) {
        auto p = MakeParam(c.type, 0.0, c.max, 0.0, c.start);
        knob->GetParamControl().Connect(p.get());
        knob->GetParamControl().SetPositionsCount(c.positions);
        knob->GetMouseControl().SetReverseWheel(c.reverse);
        Mouse().OnMouseWheel(CTestWheelEvent(c.notches));
        EXPECT_NEAR(p->GetValue(), c.expected, 1e-12) << c.positions << " " << c.notches;
        EXPECT_FALSE(knob->GetParamControl().IsFineMode()) << "the wheel leaves fine mode off";
        knob->GetParamControl().Disconnect();
    }
}

TEST_F(KnobTest, WheelNotchesFormOneCaptureClosedByTheTimer)
{
    Mouse().OnMouseWheel(CTestWheelEvent(1));
    Mouse().OnMouseWheel(CTestWheelEvent(1));
    ASSERT_EQ(timers.timers.size(), 1u);
    EXPECT_EQ(timers.timers[0].second, 200);
    timers.Tick(); // a wheel event came in the first period
    Mouse().OnMouseWheel(CTestWheelEvent(1));
    timers.Tick();
    EXPECT_EQ(captures.Take(), (Events{"begin"}));
    timers.Tick();
    EXPECT_EQ(captures.Take(), (Events{"end"})) << "the first tick after a whole quiet period ends it";
    EXPECT_TRUE(timers.timers.empty()) << "the timer stopped with its command";
    EXPECT_NEAR(Value(), 0.25 + 3.0 / 60, 1e-12);

    // Destroyed while a wheel capture is open: the capture ends, the timer stops.
    Mouse().OnMouseWheel(CTestWheelEvent(-1));
    knob->SetHost(nullptr, nullptr);
    knob.reset();
    EXPECT_EQ(captures.Take(), (Events{"begin", "end"}));
    EXPECT_TRUE(timers.timers.empty());
}

TEST_F(KnobTest, KeysStepInsideOneCapturePerPress)
{
    auto p = MakeParam(1, 0.0, 10.0, 4.0, 2.0);
    knob->GetParamControl().Connect(p.get());
    knob->GetParamControl().SetPositionsCount(11);
    CEventRecorder keyCaptures;
    keyCaptures.Watch(p->GetBeginCaptureEventProvider(), "begin");
    keyCaptures.Watch(p->GetEndCaptureEventProvider(), "end");

    Key(9, 0, 3);
    EXPECT_DOUBLE_EQ(p->GetValue(), 5.0) << "ArrowUp three times: +0.3";
    EXPECT_EQ(keyCaptures.Take(), (Events{"begin", "end"}));
    Key(14);
    EXPECT_DOUBLE_EQ(p->GetValue(), 0.0) << "PgDn: -0.5";
    Key(0, '+');
    EXPECT_DOUBLE_EQ(p->GetValue(), 1.0);
    knob->GetParamControl().SetReverse(true);
    Key(0, '+');
    EXPECT_DOUBLE_EQ(knob->GetParamControl().GetPosition(), 0.8) << "+ on a reversed control subtracts";
    EXPECT_DOUBLE_EQ(p->GetValue(), 2.0) << "which raises the value";
    Key(0, 'D');
    EXPECT_DOUBLE_EQ(p->GetValue(), 4.0);
    keyCaptures.Take();

    // Shift released during a drag leaves the drag's capture open.
    Mouse().OnButtonDown(CTestMouseEvent(0, 0));
    Keys().OnKeyDown(CTestKeyEvent(5, 0, 1, kShift));
    Keys().OnKeyUp(CTestKeyEvent(5));
    EXPECT_EQ(keyCaptures.Take(), (Events{"begin"}));
    Keys().OnKillFocus(CTestEvent());
    EXPECT_EQ(keyCaptures.Take(), (Events{"end"})) << "losing the focus ends it";
    Mouse().OnButtonUp(CTestMouseEvent(0, 0));

    knob->GetKeyboardControl().Enable(false);
    const CTestKeyEvent up(9);
    EXPECT_FALSE(Keys().WantsKey(up)) << "a disabled keyboard control takes no key";
    Keys().OnKeyDown(up);
    EXPECT_DOUBLE_EQ(p->GetValue(), 4.0);
    knob->GetParamControl().Disconnect();
}

TEST_F(KnobTest, FrameFollowsThePosition)
{
    CFixtureImages images;
    CParamKnobGraphics& graphics = knob->GetKnobGraphics();
    EXPECT_EQ(CGUIImageParamKnob(param.get()).GetParamControl().GetPositionsCount(), 2)
        << "two images make two positions";
    graphics.SetImage(PushableWidget::Normal, images.Load("strip128.png"));
    graphics.SetImagesCount(128);
    graphics.FitSizeToFrames();
    C2DSize size;
    knob->GetSize(size);
    EXPECT_EQ(size, C2DSize(4, 4));
    knob->GetParamControl().SetPositionsCount(-1);

    CRedrawWatch redraws(graphics);
    const std::pair<double, int32_t> frames[] = {{0.5, 64}, {0.496, 63}, {1.0, 127}, {0.0, 0}};
    for (auto [position, frame] : frames) {
        param->SetValue(position);
        EXPECT_EQ(graphics.GetFrame(), frame) << position;
        EXPECT_EQ(CDrawnPixels(graphics).At(1, 1), uint32_t(((2 * frame) << 16) | ((255 - 2 * frame) << 8) | 7))
            << position;
    }
    redraws.Take();
    param->SetValue(0.001);
    EXPECT_EQ(redraws.Count(), 0u) << "the same frame asks for no redraw";

    graphics.SetImage(PushableWidget::Normal, images.Load("strip128_h.png"));
    graphics.SetImageOrientation(false);
    graphics.FitSizeToFrames();
    param->SetValue(0.5);
    EXPECT_EQ(CDrawnPixels(graphics).At(2, 2), uint32_t((128 << 16) | (127 << 8) | 7)) << "frames side by side";
}

TEST_F(KnobTest, DestroyedKnobHearsNoMoreOfItsParameter)
{
    Mouse().OnButtonDown(CTestMouseEvent(0, 0));
    knob->SetHost(nullptr, nullptr);
    knob.reset();
    EXPECT_EQ(captures.Take(), (Events{"begin", "end"})) << "a drag cut short still ends its capture";
    param->SetValue(0.9);
    param->BeginCapture();
    param->EndCapture();
    SUCCEED() << "no destroyed part was reached";
}

} // namespace
