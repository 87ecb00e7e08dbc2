// The param text widget and control, the string viewer and text field, and
// the image param meter.
#include "datamodel/capture/CCaptureString.h"
#include "widgets/meter/CGUIImageParamMeter.h"
#include "widgets/text/CGUIParamTextWidget.h"
#include "widgets/text/CGUIStringViewer.h"
#include "gui/windows/GUIUtilities.h"
#include "tests/gui/LightTestWidgets.h"
#include "tests/widgets/ModelWidgetsTestSupport.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

using namespace Velk::DataModel::GUIWidgets;
using namespace VelkWidgetsTest;
using Velk::Core::C2DSize;
using Velk::DataModel::Objects::CCaptureString;
using Velk::Graphics::CColor3;

namespace {

constexpr CColor3 kRed{200, 0, 0};
constexpr CColor3 kBlue{0, 0, 200};
constexpr CColor3 kGrey{120, 120, 120};

TEST(ParamTextWidgetTest, ShowsTheViewersTextInTheWindowTextColour)
{
    CGUIParamTextWidget unconnected;
    EXPECT_STREQ(unconnected.GetViewer().GetValue(), "") << "no parameter, no text";
    EXPECT_EQ(unconnected.GetTextDrawer().GetTextColor(), Velk::GUI::GetSystemColor(0));
    EXPECT_EQ(unconnected.GetTextDrawer().GetBackgroundColor(), Velk::GUI::GetSystemColor(3));
    EXPECT_FALSE(unconnected.IsMouseSensitive());

    auto param = MakeParam(1, 0.0, 10.0, 0.0, 3.0);
    CGUIParamTextWidget widget(param.get());
    widget.SetSize(C2DSize(40, 16));
    CRedrawWatch redraws(widget.GetTextDrawer());
    EXPECT_STREQ(widget.GetViewer().GetValue(), "3.00");
    param->SetValue(7.0);
    EXPECT_STREQ(widget.GetViewer().GetValue(), "7.00");
    EXPECT_GE(redraws.Count(), 1u) << "a new text asks for a redraw";
}

class ParamTextControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        param = MakeParam(2, 0.0, 1.0, 0.5, 0.25);
        control = std::make_unique<CGUIParamTextControl>(nullptr, nullptr, true, false);
        control->Connect(param.get());
        control->GetParamControl().SetPositionsCount(-1);
        control->SetSize(C2DSize(40, 16));
        control->SetHost(nullptr, &manager);
    }
    void TearDown() override { control->SetHost(nullptr, nullptr); }

    const CColor3& Drawn() { return control->GetTextGraphics().GetTextDrawer().GetTextColor(); }
    void SetOver(bool over)
    {
        if (over)
            control->GetMouseTarget().OnMouseEnter(Velk::Test::MouseAt(1, 1));
        else
            control->GetMouseTarget().OnMouseLeave(Velk::Test::MouseAt(1, 1));
    }

    Velk::Test::CStubInputManager manager;
    std::unique_ptr<Velk::DataModel::Objects::CCaptureParam> param;
    std::unique_ptr<CGUIParamTextControl> control;
};

TEST_F(ParamTextControlTest, TextColourFollowsThePushableState)
{
    CTextControlGraphics& graphics = control->GetTextGraphics();
    EXPECT_TRUE(control->IsMouseSensitive());
    EXPECT_TRUE(control->IsFocusOnHover());
    EXPECT_TRUE(graphics.IsTransparent());
    for (int32_t state = 0; state < PushableWidget::kStateCount; ++state)
        EXPECT_EQ(graphics.GetStateTextColor(state), Velk::GUI::GetSystemColor(0)) << state;

    // Only the normal colour given: it holds in every state.
    for (int32_t state = 0; state < PushableWidget::kStateCount; ++state)
        graphics.SetStateTextColor(state, kRed);
    SetOver(true);
    EXPECT_EQ(Drawn(), kRed);
    SetOver(false);

    CRedrawWatch redraws(graphics);
    graphics.SetStateTextColor(PushableWidget::MouseOver, kBlue);
    graphics.SetStateTextColor(PushableWidget::Disabled, kGrey);
    EXPECT_EQ(Drawn(), kRed) << "colours of other states change nothing drawn";
    EXPECT_EQ(redraws.Count(), 0u);
    SetOver(true);
    EXPECT_EQ(Drawn(), kBlue);
    EXPECT_EQ(redraws.Take().size(), 1u);
    control->Enable(false);
    EXPECT_EQ(Drawn(), kGrey) << "disabled wins under the mouse";
    control->Enable(true);
    SetOver(false);
    EXPECT_EQ(Drawn(), kRed);
    redraws.Take();
    graphics.SetStateTextColor(PushableWidget::Normal, kBlue);
    EXPECT_EQ(Drawn(), kBlue) << "the current state's colour applies at once";
    EXPECT_EQ(redraws.Count(), 1u);

    graphics.SetStateTextColor(PushableWidget::Pushed, kGrey);
    control->GetUserMouseTarget().OnButtonDown(CTestMouseEvent(1, 1));
    EXPECT_EQ(Drawn(), kGrey) << "pushed while the button is down";
    control->GetUserMouseTarget().OnButtonUp(CTestMouseEvent(1, 1));
}

TEST_F(ParamTextControlTest, TurnsLikeAKnob)
{
    control->SetPixelRange(100);
    Velk::GUI::IMouseTarget& mouse = control->GetUserMouseTarget();
    mouse.OnButtonDown(CTestMouseEvent(5, 90));
    mouse.KeepsMouseDrag(CTestMouseEvent(5, 40));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.75) << "a settings-pane control spans the range over 100 pixels";
    mouse.OnButtonUp(CTestMouseEvent(5, 40));
    EXPECT_STREQ(control->GetViewer().GetValue(), "0.75") << "the viewer follows the same parameter";

    const CTestKeyEvent down(10);
    control->GetUserKeyboardTarget().OnKeyDown(down);
    control->GetUserKeyboardTarget().OnKeyUp(down);
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.74);
}

TEST(StringWidgetsTest, ViewerShowsTheStringAndTheFieldResetsIt)
{
    CCaptureString string("hello");
    string.GetWritableInfo().SetDefaultValue("default");
    CGUIStringViewer unconnected;
    EXPECT_EQ(unconnected.GetViewer().GetValue(), nullptr);
    EXPECT_TRUE(unconnected.GetTextDrawer().IsTransparent());
    CGUIStringViewer viewer(&string, false, true);
    EXPECT_STREQ(viewer.GetViewer().GetValue(), "hello");
    EXPECT_FALSE(viewer.GetTextDrawer().IsTransparent());
    C2DSize fitted;
    viewer.GetSize(fitted);
    EXPECT_GT(fitted.width, 0) << "fitted to its text";

    CGUIStringEditableViewer field(&string);
    EXPECT_TRUE(field.IsMouseSensitive());
    CEventRecorder events;
    events.Watch(string.GetBeginCaptureEventProvider(), "begin");
    events.Watch(string.GetEndCaptureEventProvider(), "end");
    events.Watch(string.GetValueChangedEventProvider(), "changed");
    field.GetUserMouseTarget().OnRightButtonDown(CTestMouseEvent(2, 2));
    EXPECT_STREQ(string.GetValue(), "default");
    EXPECT_EQ(events.Take(), (Events{"begin", "changed", "end"}));
    C2DSize before;
    viewer.GetSize(before);
    EXPECT_NE(before.width, fitted.width) << "the viewer refitted to the new text";
}

class MeterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meter.GetViewer().Connect(param.get());
        CGUIImageParamMeterGraphics& graphics = meter.GetMeterGraphics();
        graphics.SetImage(InactiveWidget::Active, images.Load("meter.png"));
        graphics.SetImagesCount(64);
        graphics.FitSizeToFrames();
    }

    uint32_t Frame(int32_t f, bool disabled = false) const
    {
        return disabled ? uint32_t((4 * f) << 16 | (4 * f) << 8 | 4 * f) : uint32_t((4 * f) << 16 | 200 << 8 | 60);
    }

    CFixtureImages images;
    std::unique_ptr<Velk::DataModel::Objects::CCaptureParam> param = MakeParam(2, 0.0, 1.0, 0.0, 0.25);
    CGUIImageParamMeter meter;
};

TEST_F(MeterTest, FrameFollowsThePositionAndTheStripTheEnabledFlag)
{
    CGUIImageParamMeterGraphics& graphics = meter.GetMeterGraphics();
    C2DSize size;
    meter.GetSize(size);
    EXPECT_EQ(size, C2DSize(16, 8));
    EXPECT_FALSE(meter.IsMouseSensitive());
    EXPECT_EQ(meter.GetViewer().GetPositionsCount(), 64);
    EXPECT_EQ(graphics.GetFrame(), 16) << "0.25 x 63 + 0.5 = 16.25";
    EXPECT_EQ(CDrawnPixels(graphics).At(4, 4), Frame(16));

    CRedrawWatch redraws(graphics);
    param->SetValue(0.251);
    EXPECT_EQ(redraws.Count(), 0u) << "the same frame asks for no redraw";

    meter.Enable(false);
    EXPECT_EQ(CDrawnPixels(graphics).Alpha(4, 4), 0u) << "no disabled strip: nothing drawn";
    graphics.SetImage(InactiveWidget::Inactive, images.Load("meter_disabled.png"));
    EXPECT_EQ(CDrawnPixels(graphics).At(4, 4), Frame(16, true)) << "the disabled strip at the same frame";
    meter.Enable(true);
    param->SetValue(1.0);
    EXPECT_EQ(CDrawnPixels(graphics).At(4, 4), Frame(63));
}

TEST_F(MeterTest, PositionsCountGivenAfterTheImagesCountWins)
{
    meter.GetViewer().SetPositionsCount(5);
    param->SetValue(0.3);
    EXPECT_DOUBLE_EQ(meter.GetViewer().GetPosition(), 0.25);
    EXPECT_EQ(meter.GetMeterGraphics().GetFrame(), 16);

    meter.GetMeterGraphics().SetKeepPositions(true);
    meter.GetMeterGraphics().SetImagesCount(32);
    EXPECT_EQ(meter.GetViewer().GetPositionsCount(), 5) << "kept";
    EXPECT_EQ(meter.GetMeterGraphics().GetFrame(), 8);
}

} // namespace
