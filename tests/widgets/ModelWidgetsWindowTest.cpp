// Model-bound widgets hosted headless in a light-widget window: a knob turned
// by drag, wheel and keys with the input the user would give, its film-strip
// frame following on screen; a param text widget showing the value; a meter
// showing its disabled strip. Every state is captured to PNG and probed.
#include "datamodel/capture/CCaptureString.h"
#include "widgets/dialogs/CGUISysFineEditDialogs.h"
#include "widgets/knob/CGUIImageParamKnob.h"
#include "widgets/meter/CGUIImageParamMeter.h"
#include "widgets/text/CGUIParamTextWidget.h"
#include "widgets/text/CGUIStringViewer.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"
#include "gui/windows/Win32Windows.h"
#include "gui/windows/WindowClasses.h"
#include "tests/gui/LightTestWidgets.h"
#include "tests/widgets/ModelWidgetsTestSupport.h"
#include "tests/widgets/PanelWindowFixture.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velk::DataModel::GUIWidgets;
using namespace VelkWidgetsTest;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
namespace StandIn = Velk::Platform::Test;

namespace {

// The knob fixture's colour of a frame in a state (knob*.png).
uint32_t KnobColour(int frame, PushableWidget::EStateValue state)
{
    const uint32_t r = uint32_t(20 * frame + 30);
    uint32_t gb = 0;
    switch (state) {
    case PushableWidget::Normal: gb = 100 << 8 | 200; break;
    case PushableWidget::MouseOver: gb = 200 << 8 | 120; break;
    case PushableWidget::Focused: gb = 160 << 8 | 40; break;
    case PushableWidget::Pushed: gb = 20 << 8 | 90; break;
    case PushableWidget::Disabled: gb = r << 8 | r; break;
    }
    return 0xFF000000u | r << 16 | gb;
}

class ModelWidgetsWindowTest : public PanelWindowTest
{
protected:
    void SetUp() override
    {
        LightGuiTest::SetUp();
        StandIn::SetAutoAdvanceTimers(false);
        panel = new Velk::Test::CTestLightWidget("panel", &log, C2DSize(220, 80), {235, 235, 225});
        adapter = std::make_unique<Velk::GUI::CLightWidgetAdapter>(panel, true);

        knobParam = MakeParam(1, 0.0, 10.0, 5.0, 2.0);
        knob = Add(new CGUIImageParamKnob(knobParam.get(), adapter->GetTimerProvider()), C2DPoint(10, 10));
        CParamKnobGraphics& graphics = knob->GetKnobGraphics();
        graphics.SetImagesCount(11);
        const std::pair<PushableWidget::EStateValue, const char*> strips[] = {
            {PushableWidget::Normal, "knob.png"},       {PushableWidget::MouseOver, "knob_hover.png"},
            {PushableWidget::Focused, "knob_focus.png"}, {PushableWidget::Pushed, "knob_pushed.png"},
            {PushableWidget::Disabled, "knob_disabled.png"}};
        for (auto [state, file] : strips)
            graphics.SetImage(state, images->Load(file));
        graphics.FitSizeToFrames();

        text = Add(new CGUIParamTextWidget(knobParam.get()), C2DPoint(50, 14));
        text->SetSize(C2DSize(60, 16));

        meterParam = MakeParam(2, 0.0, 1.0, 0.0, 0.25);
        meter = Add(new CGUIImageParamMeter(meterParam.get()), C2DPoint(130, 18));
        meter->GetMeterGraphics().SetImagesCount(64);
        meter->GetMeterGraphics().SetImage(InactiveWidget::Active, images->Load("meter.png"));
        meter->GetMeterGraphics().SetImage(InactiveWidget::Inactive, images->Load("meter_disabled.png"));
        meter->GetMeterGraphics().FitSizeToFrames();

        string = std::make_unique<Velk::DataModel::Objects::CCaptureString>("Velk");
        label = Add(new CGUIStringViewer(string.get(), true, true), C2DPoint(50, 50));

        frame.SetPosition(C2DPoint(200, 150));
        ASSERT_TRUE(frame.Create(nullptr));
        ASSERT_TRUE(adapter->CreateInWindow(&frame));
        StandIn::PumpMessages();
        captures.Watch(knobParam->GetBeginCaptureEventProvider(), "begin");
        captures.Watch(knobParam->GetEndCaptureEventProvider(), "end");
    }

    void TearDown() override
    {
        adapter->DestroySystemObject();
        frame.DestroySystemObject();
        adapter.reset();
        // The pictures it holds go before the leak count ends.
        images.reset();
        StandIn::SetAutoAdvanceTimers(true);
        GuiTest::TearDown();
    }

    // Dark pixels of a widget's area, as painted now.
    int InkIn(Velk::GUI::ILightWidget* widget)
    {
        HBITMAP picture = StandIn::PrintWindowToBitmap(adapter->GetHandle());
        const Velk::Core::C2DRectangle r(widget->GetPositionInRoot(), widget->GetRect().GetSize());
        int ink = 0;
        for (int x = r.x; x < r.x + r.width; ++x)
            for (int y = r.y; y < r.y + r.height; ++y)
                ink += (StandIn::GetBitmapPixel(picture, x, y) & 0xFF) < 0x80;
        DeleteObject(picture);
        return ink;
    }
    void MoveTo(Velk::GUI::ILightWidget* widget, int x, int y)
    {
        const C2DPoint p = widget->GetPositionInRoot();
        StandIn::MouseMoveTo(adapter->GetHandle(), p.x + x, p.y + y);
        StandIn::PumpMessages();
    }
    void Pass(uint32_t milliseconds)
    {
        StandIn::AdvanceTime(milliseconds);
        StandIn::PumpMessages();
    }

    Velk::Test::CLog log;
    std::unique_ptr<CFixtureImages> images = std::make_unique<CFixtureImages>();
    std::unique_ptr<Velk::DataModel::Objects::CCaptureParam> knobParam;
    std::unique_ptr<Velk::DataModel::Objects::CCaptureParam> meterParam;
    std::unique_ptr<Velk::DataModel::Objects::CCaptureString> string;
    CEventRecorder captures;
    CGUIImageParamKnob* knob = nullptr;
    CGUIParamTextWidget* text = nullptr;
    CGUIImageParamMeter* meter = nullptr;
    CGUIStringViewer* label = nullptr;
};

TEST_F(ModelWidgetsWindowTest, KnobTurnsByDragWheelAndKeysAndItsFrameFollows)
{
    using namespace PushableWidget;
    EXPECT_EQ(Capture("knob-normal.png", knob, 12, 12), KnobColour(2, Normal));

    MoveTo(knob, 12, 20);
    EXPECT_TRUE(knob->HasFocus()) << "the knob takes the focus under the mouse";
    EXPECT_EQ(Capture("knob-hover.png", knob, 12, 12), KnobColour(2, MouseOver));

    // Drag: 30 pixels up over a range of 60 on 11 positions: from 0.2 to 0.7.
    StandIn::MouseDown();
    StandIn::PumpMessages();
    MoveTo(knob, 12, 5);
    MoveTo(knob, 12, -10);
    EXPECT_DOUBLE_EQ(knobParam->GetValue(), 7.0);
    EXPECT_EQ(Capture("knob-pushed.png", knob, 12, 12), KnobColour(7, Pushed));
    StandIn::MouseUp();
    StandIn::PumpMessages();
    EXPECT_EQ(captures.Take(), (Events{"begin", "end"})) << "the drag is one capture";
    EXPECT_STREQ(text->GetViewer().GetValue(), "7.00");

    // Three notches toward the user within 100 ms: one capture, closed by
    // the first tick after a quiet period of 200 ms.
    MoveTo(knob, 12, 12);
    for (int notch = 0; notch < 3; ++notch) {
        StandIn::Wheel(-120);
        Pass(40);
    }
    EXPECT_DOUBLE_EQ(knobParam->GetValue(), 4.0);
    EXPECT_EQ(captures.Take(), (Events{"begin"}));
    Pass(200);
    EXPECT_TRUE(captures.Take().empty()) << "a wheel event came within the first period";
    Pass(200);
    EXPECT_EQ(captures.Take(), (Events{"end"}));
    EXPECT_EQ(Capture("knob-wheel.png", knob, 12, 12), KnobColour(4, MouseOver));

    // Keys: ArrowUp three times in one press, one capture until its release.
    StandIn::KeyDown(VK_UP, 3);
    StandIn::PumpMessages();
    EXPECT_DOUBLE_EQ(knobParam->GetValue(), 7.0);
    EXPECT_EQ(captures.Take(), (Events{"begin"}));
    StandIn::KeyUp(VK_UP);
    StandIn::PumpMessages();
    EXPECT_EQ(captures.Take(), (Events{"end"}));
    StandIn::PressKey(VK_NEXT);
    StandIn::PumpMessages();
    EXPECT_DOUBLE_EQ(knobParam->GetValue(), 2.0) << "PgDn steps five positions";
    EXPECT_EQ(Capture("knob-keys.png", knob, 12, 12), KnobColour(2, MouseOver));

    // The right button resets to the default.
    StandIn::Click(adapter->GetHandle(), 22, 22, StandIn::EMouseButton::Right);
    StandIn::PumpMessages();
    EXPECT_DOUBLE_EQ(knobParam->GetValue(), 5.0);

    knob->Enable(false);
    EXPECT_EQ(Capture("knob-disabled.png", knob, 12, 12), KnobColour(5, Disabled));
    MoveTo(text, 5, 5);
    knob->Enable(true);
    EXPECT_EQ(Capture("knob-focused.png", knob, 12, 12), KnobColour(5, Focused))
        << "still focused, no longer under the mouse";
}

TEST_F(ModelWidgetsWindowTest, TextAndMeterShowTheirValues)
{
    EXPECT_STREQ(text->GetViewer().GetValue(), "2.00");
    EXPECT_EQ(Capture("text.png", text, 1, 1), 0xFFFFFFFFu) << "the window background behind the text";
    const int dark = InkIn(text);
    EXPECT_GT(dark, 10) << "the value's text is drawn";
    knobParam->SetValue(10.0);
    StandIn::PumpMessages();
    const int darker = InkIn(text);
    EXPECT_GT(darker, dark) << "\"10.00\" has more ink than \"2.00\"";

    // Meter: 64 frames at 0.25 show frame 16; disabled, the grey strip.
    EXPECT_EQ(Capture("meter.png", meter, 8, 4), 0xFF000000u | (64u << 16) | (200u << 8) | 60u);
    meter->Enable(false);
    EXPECT_EQ(Capture("meter-disabled.png", meter, 8, 4), 0xFF404040u);
    meterParam->SetValue(1.0);
    EXPECT_EQ(Capture("meter-disabled-full.png", meter, 8, 4), 0xFFFCFCFCu);

    // The label follows its string and fits it.
    C2DSize before;
    label->GetSize(before);
    string->SetValue("Velk widgets");
    C2DSize after;
    label->GetSize(after);
    EXPECT_GT(after.width, before.width);
    Capture("label.png", label, 0, 0);
}

// The dialog a knob's or a text field's control opened last.
CGUISysParamFineEditDialog* ParamDialog(CGUIImageParamKnob& knob)
{
    return dynamic_cast<CGUISysParamFineEditDialog*>(knob.GetMouseControl().GetDialog().get());
}

TEST_F(ModelWidgetsWindowTest, DoubleClickOpensTheFineEditDialogWhereReturnCommitsOnce)
{
    knobParam->GetWritableInfo().SetName("Cutoff");
    StandIn::DoubleClick(adapter->GetHandle(), 22, 22);
    StandIn::PumpMessages();
    CGUISysParamFineEditDialog* dialog = ParamDialog(*knob);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsCreated());
    EXPECT_EQ(dialog->GetPosition(), Velk::GUI::Win32::ClientToScreen(adapter->GetHandle(), C2DPoint(22, 22)))
        << "at the mouse";
    EXPECT_STREQ(dialog->GetTitle(), "Cutoff");
    EXPECT_EQ(GetFocus(), dialog->GetParamEditBox().GetHandle()) << "the edit box takes the focus";
    C2DSize box;
    dialog->GetParamEditBox().GetSize(box);
    EXPECT_EQ(box.width, 110);
    EXPECT_TRUE(knobParam->IsCaptured()) << "the edit is one gesture";
    EXPECT_TRUE(StandIn::CaptureWindow(dialog->GetHandle(), OutputPath("dialog.png").c_str(), false));

    CEventRecorder changes;
    changes.Watch(knobParam->GetValueChangedEventProvider(), "changed");
    StandIn::TypeText(u"8");
    StandIn::PumpMessages();
    EXPECT_TRUE(changes.Take().empty()) << "nothing is written while typing";
    StandIn::PressKey(VK_RETURN);
    StandIn::PumpMessages();
    EXPECT_DOUBLE_EQ(knobParam->GetValue(), 8.0);
    EXPECT_EQ(changes.Take(), (Events{"changed"})) << "Return commits once";
    EXPECT_FALSE(dialog->IsCreated()) << "and closes the dialog";
    EXPECT_FALSE(knobParam->IsCaptured());
    EXPECT_EQ(Capture("knob-after-dialog.png", knob, 12, 12), KnobColour(8, PushableWidget::MouseOver));
}

TEST_F(ModelWidgetsWindowTest, KeyEOpensAtTheTopLeftAndEachOpeningReplacesTheDialog)
{
    StandIn::Click(adapter->GetHandle(), 22, 22);
    StandIn::PumpMessages();
    ASSERT_TRUE(knob->HasFocus());
    StandIn::PressKey('E');
    StandIn::PumpMessages();
    CGUISysParamFineEditDialog* first = dynamic_cast<CGUISysParamFineEditDialog*>(
        knob->GetKeyboardControl().GetDialog().get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPosition(), Velk::GUI::Win32::ClientToScreen(adapter->GetHandle(), C2DPoint(10, 10)))
        << "at the knob's top-left corner";

    // Clicking elsewhere closes it and changes nothing.
    CEventRecorder changes;
    changes.Watch(knobParam->GetValueChangedEventProvider(), "changed");
    StandIn::Click(adapter->GetHandle(), 150, 70);
    StandIn::PumpMessages();
    EXPECT_FALSE(first->IsCreated());
    EXPECT_TRUE(changes.Take().empty());

    StandIn::DoubleClick(adapter->GetHandle(), 22, 22);
    StandIn::PumpMessages();
    ASSERT_NE(ParamDialog(*knob), nullptr);
    // Opened from the code, so that no focus change closes the first.
    const int windows = StandIn::LiveObjects(StandIn::EObjectKind::Window);
    knob->GetMouseControl().OnDoubleClick(CTestMouseEvent(3, 3));
    EXPECT_EQ(StandIn::LiveObjects(StandIn::EObjectKind::Window), windows)
        << "a new opening destroys the dialog opened before";
    ASSERT_NE(ParamDialog(*knob), nullptr);
    EXPECT_TRUE(ParamDialog(*knob)->IsCreated());

    // The dialog follows the control to another parameter.
    auto other = MakeParam(2, 0.0, 1.0, 0.0, 0.5);
    knob->GetParamControl().Connect(other.get());
    EXPECT_EQ(ParamDialog(*knob)->GetParamEditBox().GetControl().GetWritableParam(), other.get());
    knob->GetParamControl().Connect(knobParam.get());

    knob->SetFineEditDialogEnabled(false);
    const Velk::GUI::IObject* kept = knob->GetMouseControl().GetDialog().get();
    StandIn::DoubleClick(adapter->GetHandle(), 22, 22);
    StandIn::PumpMessages();
    EXPECT_EQ(knob->GetMouseControl().GetDialog().get(), kept) << "switched off, a double click opens nothing";
}

TEST_F(ModelWidgetsWindowTest, AClosePostedByADialogThatIsGoneTouchesNothing)
{
    StandIn::DoubleClick(adapter->GetHandle(), 22, 22);
    StandIn::PumpMessages();
    CGUISysParamFineEditDialog* first = ParamDialog(*knob);
    ASSERT_NE(first, nullptr);
    // Told apart by window handle: the new dialog may take the old one's memory.
    const HWND firstWindow = first->GetHandle();
    // The dialog window itself lost the focus: its close is posted.
    dynamic_cast<Velk::Core::INotify*>(first->GetFocusChangedEvent())->Notify();
    // Before the post arrives, the dialog goes with a new opening.
    knob->GetMouseControl().OnDoubleClick(CTestMouseEvent(3, 3));
    CGUISysParamFineEditDialog* second = ParamDialog(*knob);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->GetHandle(), firstWindow);
    StandIn::PumpMessages();
    EXPECT_TRUE(second->IsCreated()) << "the old post closed nothing";
    // Posted for a dialog whose edit box has the focus, the close finds it
    // focused when it runs and leaves it open.
    dynamic_cast<Velk::Core::INotify*>(second->GetFocusChangedEvent())->Notify();
    StandIn::PumpMessages();
    EXPECT_TRUE(second->IsCreated());
}

TEST_F(ModelWidgetsWindowTest, TextFieldEditsItsStringInTheDialog)
{
    string->GetWritableInfo().SetName("Title");
    string->GetWritableInfo().SetDefaultValue("Untitled");
    auto* field = Add(new CGUIStringEditableViewer(string.get(), true, false), C2DPoint(130, 40));
    field->SetSize(C2DSize(80, 18));
    StandIn::PumpMessages();
    CEventRecorder events;
    events.Watch(string->GetBeginCaptureEventProvider(), "begin");
    events.Watch(string->GetEndCaptureEventProvider(), "end");

    StandIn::Click(adapter->GetHandle(), 140, 45);
    StandIn::PumpMessages();
    auto* dialog = dynamic_cast<CGUISysStringFineEditDialog*>(field->GetMouseEvents().GetDialog().get());
    ASSERT_NE(dialog, nullptr) << "a single click opens the editor";
    EXPECT_STREQ(dialog->GetTitle(), "Title");
    dialog->GetEditBox().SelectAll();
    StandIn::TypeText(u"Mix");
    StandIn::PumpMessages();
    EXPECT_STREQ(string->GetValue(), "Mix") << "the string follows the typing";
    StandIn::PressKey(VK_RETURN);
    StandIn::PumpMessages();
    EXPECT_FALSE(dialog->IsCreated());
    EXPECT_FALSE(string->IsCaptured());
    const Events seen = events.Take();
    EXPECT_EQ(seen.front(), "begin");
    EXPECT_EQ(seen.back(), "end");
    Capture("text-field.png", field, 2, 2);
    EXPECT_GT(InkIn(field), 10) << "the field shows the new text";

    // The right button resets to the description's default in one capture.
    StandIn::Click(adapter->GetHandle(), 140, 45, StandIn::EMouseButton::Right);
    StandIn::PumpMessages();
    EXPECT_STREQ(string->GetValue(), "Untitled");
    EXPECT_EQ(events.Take(), (Events{"begin", "end"}));
}

} // namespace
