// The native controls in a frame window: edit boxes over a string and over a
// parameter's text, the parameter check box, push and action buttons, the
// parameter drop-down list, tooltips, the tab widget and the scrollable pane.
#include "core/events/TCommand.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/capture/CCaptureString.h"
#include "widgets/native/CGUISysControls.h"
#include "graphics/fonts/CSharedFont.h"
#include "graphics/fonts/SystemFonts.h"
#include "gui/controls/CScrollablePane.h"
#include "gui/controls/CTabWidget.h"
#include "gui/controls/CTooltip.h"
#include "gui/windows/WindowClasses.h"
#include "gui/windows/Win32Windows.h"
#include "platform/win32/StandInControlsTest.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/TestWidgets.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Velk::GUI;
using namespace Velk::GUI::Widgets;
using namespace Velk::DataModel::GUIWidgets;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::DataModel::Objects::CAction;
using Velk::DataModel::Objects::CCaptureString;
using Velk::DataModel::Objects::kParamTypeContinuous;
using Velk::Test::CColorWidget;
using VelkWidgetsTest::CEventRecorder;
using VelkWidgetsTest::Events;
using VelkWidgetsTest::MakeParam;
namespace StandIn = Velk::Platform::Test;

namespace {

// Runs a function at every notification of a provider while it lives.
class CWatch : public Velk::Core::ICommand
{
public:
    CWatch(Velk::Core::IEventProvider& provider, std::function<void()> run)
        : m_provider(provider), m_run(std::move(run))
    {
        m_provider.AddListener(this);
    }
    ~CWatch() override { m_provider.RemoveListener(this); }
    void Execute() override { m_run(); }

private:
    Velk::Core::IEventProvider& m_provider;
    std::function<void()> m_run;
};

std::u16string EditText(HWND edit)
{
    StandIn::EditState state;
    StandIn::GetEditState(edit, state);
    return state.text;
}

class ControlsTest : public Velk::Test::GuiTest
{
protected:
    void SetUp() override
    {
        // The default font of the controls stays for the process.
        Velk::Graphics::GetSystemMessageFont();
        GuiTest::SetUp();
        frame.SetPosition(C2DPoint(100, 100));
        ASSERT_TRUE(frame.Create(nullptr));
        content.SetSize(C2DSize(400, 300));
        ASSERT_TRUE(content.CreateInWindow(&frame));
        StandIn::PumpMessages();
    }

    void TearDown() override
    {
        content.DestroySystemObject();
        frame.DestroySystemObject();
        GuiTest::TearDown();
    }

    template <class T>
    void Place(T& widget, int x, int y, int width, int height)
    {
        widget.SetPosition(C2DPoint(x, y));
        widget.SetSize(C2DSize(width, height));
        ASSERT_TRUE(widget.CreateUnder(&content));
    }

    void Type(const std::u16string& text)
    {
        StandIn::TypeText(text);
        StandIn::PumpMessages();
    }

    void Key(int key)
    {
        StandIn::PressKey(key);
        StandIn::PumpMessages();
    }

    CFrameWindow frame;
    CColorWidget content{{235, 235, 235}};
};

TEST_F(ControlsTest, StringEditBoxWritesAtEveryChangeAndFollowsTheModel)
{
    CCaptureString string("");
    CGUISysStringEditBox box(&string);
    Place(box, 10, 10, 120, 23);
    std::vector<std::string> writes;
    CWatch watch(string.GetValueChangedEventProvider(), [&] { writes.push_back(string.GetValue()); });
    box.SetFocus(true);
    EXPECT_TRUE(string.IsCaptured()) << "a gesture runs from focus gain to focus loss";
    Type(u"12");
    EXPECT_EQ(writes, (std::vector<std::string>{"1", "12"}));
    StandIn::EditState state;
    ASSERT_TRUE(StandIn::GetEditState(box.GetHandle(), state));
    EXPECT_EQ(state.caret, 2u) << "the window keeps its caret";

    string.SetValue("abc");
    EXPECT_EQ(EditText(box.GetHandle()), u"abc") << "the model's change shows at once";
    content.SetFocus(true);
    EXPECT_FALSE(string.IsCaptured());
    EXPECT_STREQ(string.GetValue(), "abc");
}

TEST_F(ControlsTest, ParameterEditBoxWritesOnceAtReturnOrFocusLoss)
{
    auto param = MakeParam(kParamTypeContinuous, 0, 10, 0, 2.5);
    param->GetWritableInfo().SetUnit("Hz");
    CGUISysParamTextEditBox box(param.get());
    EXPECT_FALSE(box.IsChangeOnType());
    Place(box, 10, 10, 120, 23);
    EXPECT_EQ(EditText(box.GetHandle()), u"2.50 Hz");
    CEventRecorder events;
    events.Watch(param->GetBeginCaptureEventProvider(), "begin");
    events.Watch(param->GetEndCaptureEventProvider(), "end");
    events.Watch(*box.GetReturnEvent(), "return");

    box.SetFocus(true);
    box.SelectAll();
    Type(u"7");
    EXPECT_EQ(EditText(box.GetHandle()), u"7");
    EXPECT_EQ(param->GetValue(), 2.5) << "nothing written while typing";
    content.SetFocus(true);
    EXPECT_EQ(param->GetValue(), 7.0);
    EXPECT_EQ(EditText(box.GetHandle()), u"7.00 Hz") << "the parameter's own text replaces what was typed";
    EXPECT_EQ(events.Take(), (Events{"begin", "end"}));

    box.SetFocus(true);
    box.SelectAll();
    Type(u"3");
    Key(VK_RETURN);
    EXPECT_EQ(param->GetValue(), 3.0);
    EXPECT_EQ(EditText(box.GetHandle()), u"3.00 Hz");
    EXPECT_EQ(events.Take(), (Events{"begin", "end", "begin", "return"})) << "Return closes a gesture, opens the next";

    // Ctrl+C leaves the typed text modified; Delete alone modifies it.
    box.SelectAll();
    Type(u"4");
    SendMessageW(box.GetHandle(), WM_CHAR, 0x03, 0);
    content.SetFocus(true);
    EXPECT_EQ(param->GetValue(), 4.0);
    box.SetFocus(true);
    SendMessageW(box.GetHandle(), EM_SETSEL, 0, 0);
    Key(VK_DELETE);
    content.SetFocus(true);
    EXPECT_EQ(param->GetValue(), 0.0) << "\"00 Hz\" parses as 0";
}

TEST_F(ControlsTest, EditBoxColoursAnswerTheControlAndMakeTheBrushOnce)
{
    CCaptureString string("text");
    CGUISysStringEditBox box(&string);
    Place(box, 10, 10, 120, 23);
    StandIn::PumpMessages();
    Velk::Test::CMessageLog log;
    box.GetNativeEvents()->AddListener(&log);
    box.SetBackgroundColor({10, 20, 200});
    box.SetBackgroundColor({10, 20, 200});
    StandIn::PumpMessages();
    EXPECT_EQ(log.Count(WM_PAINT), 1u) << "the same colour twice invalidates once";
    box.GetNativeEvents()->RemoveListener(&log);
    const uint32_t pixel = StandIn::GetWindowPixel(box.GetHandle(), 100, 10);
    EXPECT_EQ(pixel, 0xFF0A14C8u) << "the brush of the background colour fills the box";
    StandIn::CaptureWindow(frame.GetHandle(), OutputPath("edit.png").c_str());
}

TEST_F(ControlsTest, ParameterCheckBoxFollowsTheValueAndWritesInOneCapture)
{
    auto param = MakeParam(kParamTypeContinuous, 0, 1, 0, 0.5);
    CGUISysParamCheckBox box(param.get());
    Place(box, 10, 50, 120, 16);
    box.SetText("Bypass");
    EXPECT_FALSE(box.IsChecked()) << "0.5 is off";
    param->SetValue(0.51);
    EXPECT_TRUE(box.IsChecked()) << "0.51 is on";
    std::vector<std::string> events;
    CWatch begin(param->GetBeginCaptureEventProvider(), [&] { events.push_back("begin"); });
    CWatch end(param->GetEndCaptureEventProvider(), [&] { events.push_back("end"); });
    CWatch value(param->GetValueChangedEventProvider(),
                 [&] { events.push_back("value " + std::to_string(int(param->GetValue() * 100))); });
    CEventRecorder clicked;
    clicked.Watch(*box.GetClickedEvent(), "clicked");
    StandIn::Click(box.GetHandle(), 5, 8);
    StandIn::PumpMessages();
    EXPECT_FALSE(box.IsChecked());
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "value 0", "end"}));
    EXPECT_EQ(clicked.Take(), Events{"clicked"});
    StandIn::CaptureWindow(frame.GetHandle(), OutputPath("check.png").c_str());

    // Writing back a value that the positions round tells the parameter's
    // change at once; the box still writes the state the user gave it.
    param->SetValue(0.3);
    box.GetControl().SetPositionsCount(3);
    EXPECT_FALSE(box.IsChecked());
    events.clear();
    StandIn::Click(box.GetHandle(), 5, 8);
    StandIn::PumpMessages();
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(param->GetValue(), 1.0);
    EXPECT_EQ(events.front(), "begin");
    EXPECT_EQ(events.back(), "end");

    // A key-down with key code 1 clicks the box.
    clicked.Take();
    SendMessageW(box.GetHandle(), WM_KEYDOWN, 1, 0);
    StandIn::PumpMessages();
    EXPECT_FALSE(box.IsChecked());
    EXPECT_EQ(param->GetValue(), 0.0);
    EXPECT_EQ(clicked.Take(), Events{"clicked"});
}

TEST_F(ControlsTest, PushButtonsClickOnceAndShowAsDefaultWhileFocused)
{
    CButton button;
    button.SetText("Press");
    Place(button, 10, 10, 80, 24);
    CEventRecorder clicks;
    clicks.Watch(*button.GetClickedEvent(), "click");
    button.SetFocus(true);
    EXPECT_TRUE(button.IsDefault());
    EXPECT_TRUE(GetWindowLongW(button.GetHandle(), GWL_STYLE) & BS_DEFPUSHBUTTON);
    Key(VK_RETURN);
    EXPECT_EQ(clicks.Take(), Events{"click"}) << "Return clicks once, through BM_CLICK";
    StandIn::AdvanceTime(1000);
    StandIn::DoubleClick(button.GetHandle(), 10, 10);
    StandIn::PumpMessages();
    EXPECT_EQ(clicks.Take(), Events{"click"}) << "a double click is one click";
    content.SetFocus(true);
    EXPECT_FALSE(button.IsDefault());
    EXPECT_FALSE(GetWindowLongW(button.GetHandle(), GWL_STYLE) & BS_DEFPUSHBUTTON);
}

TEST_F(ControlsTest, ActionButtonFollowsItsAction)
{
    Velk::Test::CCountingCommand save, load;
    CAction saveAction(&save), loadAction(&load);
    saveAction.GetWritableInfo().SetName("Save");
    loadAction.GetWritableInfo().SetName("Load");
    CGUISysActionButton button(&saveAction);
    EXPECT_STREQ(button.GetText(), "Save");
    Place(button, 10, 10, 80, 24);
    EXPECT_STREQ(Velk::GUI::Win32::GetWindowTextUTF8(button.GetHandle()).GetString(), "Save");
    CEventRecorder captures;
    captures.Watch(button.GetControl().GetBeginCaptureEventProvider(), "begin");
    captures.Watch(button.GetControl().GetEndCaptureEventProvider(), "end");
    button.Click();
    StandIn::PumpMessages();
    EXPECT_EQ(save.runs, 1);
    EXPECT_EQ(captures.Take(), (Events{"begin", "end"}));

    saveAction.SetEnabled(false);
    EXPECT_FALSE(button.IsEnabled());
    EXPECT_FALSE(IsWindowEnabled(button.GetHandle()));
    SendMessageW(button.GetHandle(), BM_CLICK, 0, 0);
    EXPECT_EQ(save.runs, 1) << "a disabled action is not run";
    saveAction.SetEnabled(true);
    EXPECT_TRUE(button.IsEnabled());
    button.GetControl().Connect(&loadAction);
    EXPECT_STREQ(button.GetText(), "Load");
}

TEST_F(ControlsTest, ParameterDropDownListsThePositionsAndWritesTheChoice)
{
    auto param = MakeParam(kParamTypeContinuous, 0, 1, 0, 0);
    CGUISysParamDropDownList list(param.get(), true);
    list.GetControl().SetPositionsCount(3);
    Place(list, 10, 10, 120, 23);
    const HWND combo = list.GetHandle();
    EXPECT_EQ(StandIn::GetComboItems(combo), (std::vector<std::u16string>{u"0.00", u"0.50", u"1.00"}));
    param->SetValue(0.74);
    EXPECT_EQ(list.GetSelection(), 1);
    param->SetValue(0.76);
    EXPECT_EQ(list.GetSelection(), 2);

    param->SetValue(0);
    std::vector<std::string> events;
    CWatch begin(param->GetBeginCaptureEventProvider(), [&] { events.push_back("begin"); });
    CWatch end(param->GetEndCaptureEventProvider(), [&] { events.push_back("end"); });
    CWatch value(param->GetValueChangedEventProvider(),
                 [&] { events.push_back("value " + std::to_string(param->GetValue())); });
    ASSERT_TRUE(StandIn::ChooseComboItem(combo, 2));
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "value 1.000000", "end"}));
    events.clear();
    ASSERT_TRUE(StandIn::CancelComboList(combo));
    EXPECT_EQ(param->GetValue(), 1.0);
    EXPECT_TRUE(
        std::none_of(events.begin(), events.end(), [](const std::string& e) { return e.rfind("value", 0) == 0; }));

    // A new description makes the items again without writing.
    events.clear();
    param->GetWritableInfo().SetUnit("dB");
    EXPECT_EQ(StandIn::GetComboItems(combo), (std::vector<std::u16string>{u"0.00 dB", u"0.50 dB", u"1.00 dB"}));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(list.GetSelection(), 2);
    StandIn::CaptureWindow(frame.GetHandle(), OutputPath("dropdown.png").c_str());
}

TEST_F(ControlsTest, ADropDownOverOnePositionListsOneItemAndNeverWritesNaN)
{
    auto param = MakeParam(kParamTypeContinuous, 0, 10, 0, 0);
    CGUISysParamDropDownList list(param.get(), true);
    list.GetControl().SetPositionsCount(1);
    Place(list, 10, 10, 120, 23);
    EXPECT_EQ(StandIn::GetComboItems(list.GetHandle()), (std::vector<std::u16string>{u"0.00"}));
    EXPECT_EQ(list.GetSelection(), 0);
    param->SetValue(5);
    ASSERT_TRUE(StandIn::ChooseComboItem(list.GetHandle(), 0));
    EXPECT_TRUE(std::isfinite(param->GetValue()));
    EXPECT_EQ(param->GetValue(), 0.0);
}

TEST_F(ControlsTest, PlainDropDownTellsEachChangeAndDrawsOnlyWhenShown)
{
    CDropDownList list;
    list.Show(false);
    Place(list, 10, 10, 120, 23);
    for (const char* text : {"one", "two", "three"})
        list.AddItem(text);
    EXPECT_EQ(list.GetCount(), 3);
    CEventRecorder changes;
    changes.Watch(*list.GetSelectionChangedEvent(), "changed");
    StandIn::ChooseComboItem(list.GetHandle(), 1);
    list.SetFocus(true);
    Key(VK_DOWN);
    EXPECT_EQ(changes.Take(), (Events{"changed", "changed"}));
    EXPECT_EQ(list.GetSelection(), 2);

    Velk::Test::CMessageLog log;
    list.GetNativeEvents()->AddListener(&log);
    InvalidateRect(list.GetHandle(), nullptr, TRUE);
    StandIn::PumpMessages();
    EXPECT_EQ(log.Count(WM_PAINT), 0u) << "hidden, it does not draw";
    list.Show(true);
    StandIn::PumpMessages();
    EXPECT_EQ(log.Count(WM_PAINT), 1u);
    list.GetNativeEvents()->RemoveListener(&log);
}

TEST_F(ControlsTest, TooltipUnderANativeWidgetTakesItsTextOnceAtCreation)
{
    CTooltip tip(0);
    tip.GetText().SetValue("Hello");
    ASSERT_TRUE(tip.CreateUnder(&content));
    StandIn::TooltipState state;
    ASSERT_TRUE(StandIn::GetTooltipState(tip.GetHandle(), state));
    ASSERT_EQ(state.tools.size(), 1u);
    EXPECT_EQ(state.tools[0].flags, 0x101u);
    EXPECT_EQ(state.tools[0].window, content.GetHandle());
    EXPECT_EQ(state.tools[0].text, u"Hello") << "\"No text\" replaced by the default text";
    EXPECT_EQ(state.maxWidth, 4096);
    EXPECT_EQ(state.style & (TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON), DWORD(TTS_ALWAYSTIP | TTS_NOPREFIX));
    tip.GetText().SetValue("Changed");
    ASSERT_TRUE(StandIn::GetTooltipState(tip.GetHandle(), state));
    EXPECT_EQ(state.tools[0].text, u"Hello") << "the native parent's area is never active";

    // Creating again keeps one area and one listener.
    ASSERT_TRUE(tip.CreateUnder(&content));
    EXPECT_EQ(tip.GetAreaCount(), 1u);
    StandIn::StartSpy();
    StandIn::MouseMoveTo(content.GetHandle(), 50, 50);
    StandIn::PumpMessages();
    int relays = 0;
    for (const StandIn::SpyEntry& e : StandIn::StopSpy())
        relays += e.message == TTM_RELAYEVENT ? 1 : 0;
    EXPECT_EQ(relays, 1);
    StandIn::AdvanceTime(GetDoubleClickTime());
    StandIn::PumpMessages();
    ASSERT_TRUE(StandIn::GetTooltipState(tip.GetHandle(), state));
    EXPECT_TRUE(state.showing);
    EXPECT_EQ(state.shownText, u"Changed") << "the default text as it was at creation";
    StandIn::MouseDown();
    StandIn::PumpMessages();
    ASSERT_TRUE(StandIn::GetTooltipState(tip.GetHandle(), state));
    EXPECT_FALSE(state.showing) << "a button down hides the tip";
    StandIn::MouseUp();
    StandIn::PumpMessages();
}

TEST_F(ControlsTest, DefaultTooltipFontIsWhatATooltipUsesAndLeavesNoWindow)
{
    CTooltip tip(0);
    ASSERT_TRUE(tip.CreateUnder(&content));
    ASSERT_NE(tip.GetFont(), nullptr);
    const int windowsBefore = StandIn::LiveObjects(StandIn::EObjectKind::Window);
    std::unique_ptr<Velk::Graphics::IFont> font(CreateDefaultTooltipFont());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(StandIn::LiveObjects(StandIn::EObjectKind::Window), windowsBefore) << "the temporary windows are gone";
    EXPECT_NE(dynamic_cast<Velk::Graphics::CSharedFont*>(font.get()), nullptr);
    const Velk::Graphics::IFontDescription& d = font->GetDescription();
    EXPECT_STREQ(d.GetFaceName(), tip.GetFont()->GetDescription().GetFaceName());
    EXPECT_EQ(d.GetSize(), tip.GetFont()->GetDescription().GetSize());
    EXPECT_NE(font->GetHandle(), nullptr);
    tip.DestroySystemObject();
}

TEST_F(ControlsTest, TabWidgetCreatesPagesWhenTheyAreFirstSelected)
{
    CTabWidget tabs;
    EXPECT_EQ(tabs.GetSelection(), -1);
    Place(tabs, 10, 10, 300, 200);
    EXPECT_EQ(tabs.GetSelection(), -1);
    CColorWidget pages[3] = {CColorWidget{{200, 30, 30}}, CColorWidget{{30, 200, 30}}, CColorWidget{{30, 30, 200}}};
    const char* titles[] = {"General", "Control Input", "Control Output"};
    for (int i = 0; i < 3; ++i) {
        pages[i].SetPosition(C2DPoint(4, 26));
        pages[i].SetSize(C2DSize(290, 170));
        tabs.AddPage(&pages[i], titles[i], false);
    }
    EXPECT_EQ(StandIn::GetTabItems(tabs.GetHandle()),
              (std::vector<std::u16string>{u"General", u"Control Input", u"Control Output"}));
    EXPECT_EQ(tabs.GetSelection(), 0);
    EXPECT_TRUE(pages[0].IsVisible());
    EXPECT_EQ(pages[1].GetHandle(), nullptr);
    EXPECT_EQ(pages[2].GetHandle(), nullptr);
    tabs.SetSelection(2);
    EXPECT_FALSE(pages[0].IsShown());
    EXPECT_TRUE(pages[2].IsVisible());
    EXPECT_EQ(pages[1].GetHandle(), nullptr);
    ASSERT_TRUE(StandIn::ClickTab(tabs.GetHandle(), 1));
    EXPECT_TRUE(pages[1].IsVisible());
    EXPECT_FALSE(pages[2].IsShown());
    StandIn::CaptureWindow(frame.GetHandle(), OutputPath("tabs.png").c_str());

    // The strip with the focus hands Tab to the page's first tab stop.
    CButton inside;
    inside.SetPosition(C2DPoint(10, 10));
    ASSERT_TRUE(inside.CreateUnder(&pages[1]));
    tabs.SetFocus(true);
    SendMessageW(tabs.GetHandle(), WM_KEYDOWN, VK_TAB, 0);
    EXPECT_TRUE(inside.HasFocus());
    inside.DestroySystemObject();
    tabs.RemoveAllPages();
    EXPECT_EQ(tabs.GetPageCount(), 0);
    EXPECT_NE(pages[1].GetHandle(), nullptr) << "pages added as not owned stay";
}

TEST_F(ControlsTest, ScrollablePaneBarsAskedForBeforeCreationShowOnceItExists)
{
    CScrollablePane pane;
    pane.SetVerticalScrollBar(true);
    Place(pane, 10, 10, 200, 100);
    const DWORD style = DWORD(GetWindowLongW(pane.GetHandle(), GWL_STYLE));
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_FALSE(style & WS_HSCROLL);
    RECT client{};
    GetClientRect(pane.GetHandle(), &client);
    EXPECT_LT(client.right, 200) << "the bar takes its width from the client area";
}

TEST_F(ControlsTest, ScrollablePaneMovesItsContentByStepsWithinTheRange)
{
    CScrollablePane pane;
    Place(pane, 10, 10, 200, 100);
    pane.SetVerticalScrollBar(true);
    pane.SetVerticalStep(20);
    CColorWidget inner{{30, 120, 200}};
    inner.SetSize(C2DSize(150, 400));
    ASSERT_TRUE(inner.CreateUnder(&pane));
    pane.SetContent(&inner, false);
    auto contentTop = [&] { return Velk::GUI::Win32::GetPosition(inner.GetHandle()).y; };
    pane.ScrollVertically(3);
    EXPECT_EQ(contentTop(), -60) << "3 steps of 20";
    EXPECT_EQ(GetScrollPos(pane.GetHandle(), SB_VERT), 60);
    pane.ScrollVertically(100);
    const int end = 400 - pane.GetClientSize().height;
    EXPECT_EQ(GetScrollPos(pane.GetHandle(), SB_VERT), end) << "less at the end of the range";
    EXPECT_EQ(contentTop(), -end);
    pane.ScrollVertically(1);
    EXPECT_EQ(contentTop(), -end) << "nothing scrolls at the end";

    pane.ScrollVertically(-100);
    pane.SetFocus(true);
    StandIn::Wheel(-WHEEL_DELTA);
    StandIn::PumpMessages();
    EXPECT_EQ(GetScrollPos(pane.GetHandle(), SB_VERT), 20) << "a notch towards the user scrolls down one step";
    Key(VK_NEXT);
    EXPECT_EQ(GetScrollPos(pane.GetHandle(), SB_VERT), 20 + pane.GetClientSize().height) << "a page per key";
    SendMessageW(pane.GetHandle(), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(contentTop(), 0);
    StandIn::CaptureWindow(frame.GetHandle(), OutputPath("pane.png").c_str());
    pane.SetContent(nullptr, false);
}

TEST_F(ControlsTest, ScrollablePaneWithoutBarsLeavesTheWheelToItsNativeTarget)
{
    CScrollablePane pane;
    Place(pane, 10, 10, 200, 100);
    CColorWidget inner{{30, 120, 200}};
    inner.SetSize(C2DSize(50, 50));
    ASSERT_TRUE(inner.CreateUnder(&pane));
    pane.SetContent(&inner, false);
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(pane.GetHandle(), SB_VERT, &info);
    EXPECT_GE(int(info.nPage), info.nMax - info.nMin + 1) << "the page covers the whole range";
    pane.SetFocus(true);
    StandIn::Wheel(-WHEEL_DELTA);
    StandIn::PumpMessages();
    EXPECT_EQ(GetScrollPos(pane.GetHandle(), SB_VERT), 0);
    pane.SetContent(&inner, false);
    EXPECT_TRUE(IsWindow(inner.GetHandle())) << "the same content again is kept";
    pane.SetContent(nullptr, false);
}

// A pane fitted to its content turns on only the bars the largest visible
// size needs, takes the visible part plus those bars, and keeps the content
// where its bars say when the content shrinks under a scrolled position.
TEST_F(ControlsTest, ScrollablePaneFitsToItsContentWithOnlyTheBarsNeeded)
{
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const int hbar = GetSystemMetrics(SM_CYHSCROLL);
    struct SCase
    {
        C2DSize content;
        bool horizontal, vertical;
        C2DSize pane;
    };
    const SCase cases[] = {
        {{150, 80}, false, false, {150, 80}},
        {{150, 400}, false, true, {150 + bar, 100}},
        {{300, 80}, true, false, {200, 80 + hbar}},
        {{300, 400}, true, true, {200 + bar, 100 + hbar}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.content.width << " x " << c.content.height);
        CScrollablePane pane;
        Place(pane, 10, 10, 20, 20);
        CColorWidget inner{{30, 120, 200}};
        inner.SetSize(c.content);
        ASSERT_TRUE(inner.CreateUnder(&pane));
        pane.SetContent(&inner, false);
        EXPECT_EQ(pane.FitToContent(C2DSize(200, 100)), c.pane);
        C2DSize size;
        pane.GetSize(size);
        EXPECT_EQ(size, c.pane);
        const DWORD style = DWORD(GetWindowLongW(pane.GetHandle(), GWL_STYLE));
        EXPECT_EQ((style & WS_HSCROLL) != 0, c.horizontal);
        EXPECT_EQ((style & WS_VSCROLL) != 0, c.vertical);
        if (c.vertical) {
            // The wheel over content that does not take it scrolls the pane.
            inner.SetFocus(true);
            StandIn::Wheel(-WHEEL_DELTA);
            StandIn::PumpMessages();
            EXPECT_EQ(GetScrollPos(pane.GetHandle(), SB_VERT), 1);
            SendMessageW(pane.GetHandle(), WM_VSCROLL, SB_TOP, 0);
            SendMessageW(pane.GetHandle(), WM_VSCROLL, SB_BOTTOM, 0);
            inner.SetSize(C2DSize(c.content.width, 250));
            pane.FitToContent(C2DSize(200, 100));
            EXPECT_EQ(GetScrollPos(pane.GetHandle(), SB_VERT), 150);
            EXPECT_EQ(Velk::GUI::Win32::GetPosition(inner.GetHandle()).y, -150) << "where the bar says";
        }
        pane.SetContent(nullptr, false);
    }
}

} // namespace
