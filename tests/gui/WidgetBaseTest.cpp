// Native widgets: state without windows, binding, reflection of control
// notifications, keys that bubble up, buffered painting, opacity, the
// adapter of foreign windows and the children iterator.
#include "core/events/ICommand.h"
#include "gui/core/CWidgetAdapter.h"
#include "gui/core/WidgetPublishing.h"
#include "gui/windows/CWin32WindowClassManager.h"
#include "gui/windows/Win32Windows.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/WinDpi.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/TestWidgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Velk::GUI;
using Velk::Core::C2DPoint;
using Velk::Core::C2DRectangle;
using Velk::Core::C2DSize;
using Velk::Test::CColorWidget;
namespace StandIn = Velk::Platform::Test;

namespace {

using CCount = Velk::Test::CCountingCommand;
using Velk::Test::CMessageLog;

LRESULT g_foreignAnswer = HTCLIENT;

LRESULT ForeignProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER)
        DestroyWindow(window); // destroyed while its own message is dispatched
    if (message == WM_NCHITTEST)
        return g_foreignAnswer;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeForeign(HWND parent, RECT r, DWORD style = WS_CHILD | WS_VISIBLE)
{
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = ForeignProc;
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = u"Velk::Test::Foreign";
        return RegisterClassExW(&wc);
    }();
    EXPECT_NE(atom, 0);
    return CreateWindowExW(0, u"Velk::Test::Foreign", u"", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           parent, nullptr, nullptr, nullptr);
}

class WidgetBaseTest : public Velk::Test::GuiTest
{
protected:
    void Build()
    {
        frame.SetPosition(C2DPoint(50, 50));
        ASSERT_TRUE(frame.Create(nullptr));
        parent.clipChildren = true;
        parent.SetSize(C2DSize(200, 120));
        ASSERT_TRUE(parent.CreateInWindow(&frame));
        StandIn::PumpMessages();
    }

    void TearDown() override
    {
        parent.DestroySystemObject();
        parent.SetBuffered(0);
        frame.DestroySystemObject();
        g_foreignAnswer = HTCLIENT;
        GuiTest::TearDown();
    }

    CColorWidget parent{{200, 30, 30}};
    CFrameWindow frame;
};

TEST_F(WidgetBaseTest, SettersStoreWithoutAWindowAndTellOnlyChanges)
{
    CColorWidget widget({1, 2, 3});
    CCount shown, enabled, opacity;
    widget.GetShownChangedEvent()->AddListener(&shown);
    widget.GetEnabledEventProvider()->AddListener(&enabled);
    widget.GetOpacityChangedEvent()->AddListener(&opacity);
    widget.Enable(true);
    widget.Show(true);
    widget.SetOpacity(1.5f);
    EXPECT_EQ(enabled.runs + shown.runs + opacity.runs, 0) << "unchanged values tell nobody";
    widget.SetOpacity(0.25f);
    widget.SetOpacity(-3.0f);
    EXPECT_EQ(widget.GetOpacity(), 0.0f);
    EXPECT_EQ(opacity.runs, 2);
    widget.Enable(false);
    widget.Show(false);
    widget.SetSize(C2DSize(30, 20));
    widget.SetPosition(C2DPoint(7, 8));
    EXPECT_EQ(enabled.runs, 1);
    EXPECT_EQ(shown.runs, 1);
    EXPECT_FALSE(widget.IsCreated());
    EXPECT_EQ(widget.GetClientSize(), C2DSize(30, 20));
    EXPECT_EQ(widget.GetScaleFactor(), 1.0);
    // A window made later takes the stored state.
    Build();
    ASSERT_TRUE(widget.CreateUnder(&parent));
    const auto style = DWORD(GetWindowLongW(widget.GetHandle(), GWL_STYLE));
    EXPECT_TRUE(style & WS_DISABLED);
    EXPECT_FALSE(style & WS_VISIBLE);
    EXPECT_EQ(widget.GetPosition(), C2DPoint(7, 8));
    EXPECT_EQ(Win32::GetPosition(widget.GetHandle()), C2DPoint(7, 8));
    widget.GetShownChangedEvent()->RemoveListener(&shown);
    widget.GetEnabledEventProvider()->RemoveListener(&enabled);
    widget.GetOpacityChangedEvent()->RemoveListener(&opacity);
}

TEST_F(WidgetBaseTest, ControlNotificationsAreReflectedToFrameworkWidgetsOnly)
{
    Build();
    CColorWidget control({0, 0, 0});
    control.SetSize(C2DSize(20, 20));
    ASSERT_TRUE(control.CreateUnder(&parent));
    HWND foreign = MakeForeign(parent.GetHandle(), {100, 0, 120, 20});
    CMessageLog controlLog;
    control.GetNativeEvents()->AddListener(&controlLog);
    NMHDR header{control.GetHandle(), 1, 0};
    SendMessageW(parent.GetHandle(), WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header));
    SendMessageW(parent.GetHandle(), WM_COMMAND, 1, reinterpret_cast<LPARAM>(control.GetHandle()));
    SendMessageW(parent.GetHandle(), WM_CTLCOLOREDIT, 0, reinterpret_cast<LPARAM>(control.GetHandle()));
    SendMessageW(parent.GetHandle(), WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(control.GetHandle()));
    EXPECT_EQ(controlLog.messages, (std::vector<UINT>{0xBC4E, 0xBD11, 0xBD33, 0xBD38}));
    // A foreign control gets nothing; the widget answers colour messages itself.
    header.hwndFrom = foreign;
    SendMessageW(parent.GetHandle(), WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header));
    SendMessageW(parent.GetHandle(), WM_COMMAND, 1, reinterpret_cast<LPARAM>(foreign));
    EXPECT_EQ(SendMessageW(parent.GetHandle(), WM_CTLCOLOREDIT, 0, reinterpret_cast<LPARAM>(foreign)),
              reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW)));
    EXPECT_EQ(controlLog.messages.size(), 4u);
    control.GetNativeEvents()->RemoveListener(&controlLog);
    DestroyWindow(foreign);
}

TEST_F(WidgetBaseTest, UnwantedKeysGoUpButCharactersNever)
{
    Build();
    Velk::Test::CRecordingKeyboardTarget keys;
    CColorWidget child({0, 0, 0});
    child.keyboard = &keys;
    child.SetSize(C2DSize(20, 20));
    ASSERT_TRUE(child.CreateUnder(&parent));
    CMessageLog parentLog;
    parent.GetNativeEvents()->AddListener(&parentLog);
    child.SetFocus(true);
    StandIn::PressKey('A');
    StandIn::PumpMessages();
    EXPECT_EQ(parentLog.Count(WM_KEYDOWN), 1u) << "an unwanted key-down is posted to the parent";
    EXPECT_EQ(parentLog.Count(WM_KEYUP), 1u);
    const size_t translated = parentLog.Count(WM_CHAR); // the parent's own loop translates what it got
    StandIn::InjectChar(u'\u00e9');
    StandIn::PumpMessages();
    EXPECT_EQ(parentLog.Count(WM_CHAR), translated) << "an unwanted character is never posted up";
    // A character that is wanted and heard stays: its key-down does not go up.
    keys.wantsCharacters = true;
    struct CAnyCharacter : IKeyEventFilter
    {
        bool Accepts(const IKeyEvent& e) const override { return e.GetKeyCode() == 0; }
    } filter;
    struct CHeard : Velk::Core::TIArgCommand<const IKeyEvent&>
    {
        std::string text;
        void Execute(const IKeyEvent& e) override { text += e.GetText() ? e.GetText() : ""; }
    } heard;
    child.GetKeyDownEvents(&filter)->AddListener(&heard);
    StandIn::PressKey('B');
    StandIn::PumpMessages();
    EXPECT_EQ(parentLog.Count(WM_KEYDOWN), 1u);
    EXPECT_EQ(heard.text, "b");
    child.GetKeyDownEvents(&filter)->RemoveListener(&heard);
    parent.GetNativeEvents()->RemoveListener(&parentLog);
}

TEST_F(WidgetBaseTest, BufferModeTwoRepaintsOnlyTheStaleUpdate)
{
    Build();
    parent.SetBuffered(2);
    SetWindowPos(parent.GetHandle(), nullptr, 0, 0, 200, 121, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_NE(parent.GetDirtyRegion(), nullptr) << "a resize makes the whole buffer stale";
    StandIn::PumpMessages();
    EXPECT_EQ(parent.GetDirtyRegion(), nullptr);
    EXPECT_EQ(StandIn::GetWindowPixel(parent.GetHandle(), 150, 100), 0xFFC81E1Eu);
    // New colour, but only a small area is stale; a larger one is invalid.
    parent.fill.SetColor({30, 30, 200});
    parent.Redraw(C2DRectangle(10, 10, 20, 20), false);
    RECT larger{0, 0, 100, 100};
    InvalidateRect(parent.GetHandle(), &larger, FALSE);
    const int draws = parent.fill.draws;
    StandIn::PumpMessages();
    EXPECT_EQ(parent.fill.draws, draws + 1);
    EXPECT_EQ(StandIn::GetWindowPixel(parent.GetHandle(), 15, 15), 0xFF1E1EC8u) << "stale and invalid: repainted";
    EXPECT_EQ(StandIn::GetWindowPixel(parent.GetHandle(), 60, 60), 0xFFC81E1Eu) << "invalid only: from the buffer";
    EXPECT_EQ(parent.GetDirtyRegion(), nullptr);
    EXPECT_TRUE(StandIn::CaptureWindow(parent.GetHandle(), OutputPath("stale.png").c_str()));
}

TEST_F(WidgetBaseTest, HalfOpacityComposesAtAlpha128)
{
    Build();
    // The fill cannot take opacity: the widget drawer composes it.
    CColorWidget child({30, 200, 30}, true, false);
    child.SetPosition(C2DPoint(10, 10));
    child.SetSize(C2DSize(30, 30));
    ASSERT_TRUE(child.CreateUnder(&parent));
    child.SetOpacity(0.5f);
    StandIn::PumpMessages();
    // 128/255 of green over red.
    const auto mix = [](int over, int under) { return int(std::lround((over * 128 + under * 127) / 255.0)); };
    const uint32_t expected = 0xFF000000u | (uint32_t(mix(30, 200)) << 16) | (uint32_t(mix(200, 30)) << 8) |
                              uint32_t(mix(30, 30));
    const uint32_t got = StandIn::GetWindowPixel(child.GetHandle(), 15, 15);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((expected >> shift) & 0xFF), 1) << std::hex << got;
    EXPECT_TRUE(child.GetDrawer()->HasCachedBitmap());
    child.SetOpacity(1.0f);
    EXPECT_FALSE(child.GetDrawer()->HasCachedBitmap()) << "full opacity paints directly";
    StandIn::PumpMessages();
    EXPECT_EQ(StandIn::GetWindowPixel(child.GetHandle(), 15, 15), 0xFF1EC81Eu);
}

TEST_F(WidgetBaseTest, HidingLetsTheParentRepaintWhatWasCovered)
{
    Build();
    CColorWidget child({30, 200, 30});
    child.SetPosition(C2DPoint(10, 10));
    child.SetSize(C2DSize(30, 30));
    ASSERT_TRUE(child.CreateUnder(&parent));
    StandIn::PumpMessages();
    EXPECT_EQ(StandIn::GetWindowPixel(parent.GetHandle(), 20, 20), 0xFF1EC81Eu);
    child.Show(false);
    StandIn::PumpMessages();
    EXPECT_EQ(StandIn::GetWindowPixel(parent.GetHandle(), 20, 20), 0xFFC81E1Eu);
    child.Show(true);
    StandIn::PumpMessages();
    EXPECT_EQ(StandIn::GetWindowPixel(parent.GetHandle(), 20, 20), 0xFF1EC81Eu);
}

TEST_F(WidgetBaseTest, ImmediateUpdatesPostOneCommand)
{
    Build();
    parent.SetImmediateUpdate(true);
    StandIn::StartSpy();
    for (int i = 0; i < 10; ++i)
        parent.Redraw(C2DRectangle(i, i, 5, 5), false);
    StandIn::PumpMessages();
    const auto log = StandIn::StopSpy();
    const auto posted = std::count_if(log.begin(), log.end(), [](const StandIn::SpyEntry& e) {
        return e.message == 0x8001 && e.source == StandIn::EMessageSource::Posted;
    });
    EXPECT_EQ(posted, 1);
}

TEST_F(WidgetBaseTest, OffscreenTypeAndRedrawPriorityAreTheBufferingAndImmediateUpdate)
{
    Build();
    const int types[][2] = {{0, 0}, {1, 1}, {2, 2}, {7, 2}, {-1, 2}};
    for (const auto& t : types) {
        parent.SetOffscreenType(t[0]);
        EXPECT_EQ(parent.GetOffscreenType(), t[1]) << t[0];
        EXPECT_EQ(parent.GetBufferMode(), t[1]) << t[0];
    }
    parent.SetOffscreenType(1);
    StandIn::PumpMessages();
    parent.Redraw(C2DRectangle(0, 0, 20, 20), false);
    StandIn::PumpMessages();
    EXPECT_EQ(StandIn::GetWindowPixel(parent.GetHandle(), 5, 5), 0xFFC81E1Eu) << "a card buffer paints as before";

    EXPECT_FALSE(parent.HasHighRedrawPriority());
    parent.SetHighRedrawPriority(true);
    EXPECT_TRUE(parent.HasHighRedrawPriority());
    StandIn::StartSpy();
    parent.Redraw(C2DRectangle(0, 0, 5, 5), false);
    StandIn::PumpMessages();
    auto log = StandIn::StopSpy();
    const auto updates = [&log] {
        return std::count_if(log.begin(), log.end(), [](const StandIn::SpyEntry& e) {
            return e.message == 0x8001 && e.source == StandIn::EMessageSource::Posted;
        });
    };
    EXPECT_EQ(updates(), 1) << "the update is posted right after the redraw";
    parent.SetHighRedrawPriority(false);
    StandIn::StartSpy();
    parent.Redraw(C2DRectangle(0, 0, 5, 5), false);
    StandIn::PumpMessages();
    log = StandIn::StopSpy();
    EXPECT_EQ(updates(), 0);
}

TEST_F(WidgetBaseTest, HitTestsAndTransparentContent)
{
    Build();
    CColorWidget glass({0, 0, 0}, false, true, true);
    glass.SetSize(C2DSize(40, 40));
    ASSERT_TRUE(glass.CreateUnder(&parent));
    EXPECT_TRUE(glass.IsTransparent());
    EXPECT_FALSE(glass.HitTest(C2DPoint(5, 5))) << "its graphics let the mouse through";
    EXPECT_TRUE(parent.HitTest(C2DPoint(500, 500))) << "outside, but nobody said transparent";
    SetCapture(glass.GetHandle());
    EXPECT_TRUE(glass.HitTest(C2DPoint(5, 5))) << "unless it holds the capture";
    ReleaseCapture();
    CColorWidget hittable({0, 0, 0}, true, true, true);
    hittable.SetSize(C2DSize(40, 40));
    ASSERT_TRUE(hittable.CreateUnder(&parent));
    EXPECT_TRUE(hittable.HitTest(C2DPoint(5, 5)));
    hittable.SetMouseSensitive(false);
    EXPECT_FALSE(hittable.HitTest(C2DPoint(5, 5)));
}

TEST_F(WidgetBaseTest, MiddleButtonCapturesAndFocusesButCallsNoTarget)
{
    Build();
    Velk::Test::CRecordingMouseTarget mouse;
    parent.mouse = &mouse;
    StandIn::MouseMoveTo(parent.GetHandle(), 30, 30);
    StandIn::MouseDown(StandIn::EMouseButton::Middle);
    StandIn::PumpMessages();
    EXPECT_TRUE(parent.HasMouseCapture());
    EXPECT_TRUE(parent.HasFocus());
    EXPECT_EQ(mouse.calls, (std::vector<std::string>{"enter 30,30", "move 30,30"}));
    StandIn::MouseUp(StandIn::EMouseButton::Middle);
    StandIn::PumpMessages();
    EXPECT_FALSE(parent.HasMouseCapture());
    parent.mouse = nullptr;
}

TEST_F(WidgetBaseTest, AdaptersWrapForeignWindowsOnce)
{
    Build();
    HWND foreign = MakeForeign(parent.GetHandle(), {0, 0, 30, 30});
    IWidget* adapter = CWidgetAdapter::FromHandle(foreign);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(CWidgetAdapter::FromHandle(foreign), adapter);
    EXPECT_EQ(CWidgetAdapter::FromHandle(parent.GetHandle()), &parent);
    EXPECT_EQ(adapter->GetParentWidget(), &parent);
    C2DSize size;
    adapter->GetSize(size);
    EXPECT_EQ(size, C2DSize(30, 30));
    // Destroyed inside its own dispatch: the adapter goes after the outermost one.
    SendMessageW(foreign, WM_USER, 0, 0);
    EXPECT_FALSE(IsWindow(foreign));
    EXPECT_EQ(CWidgetAdapter::FromHandle(foreign), nullptr);
    // An event for another window gets 0 and calls nothing.
    CWin32NativeEvent other(frame.GetHandle(), WM_GETTEXTLENGTH, 0, 0);
    other.SetResult(99);
    parent.CallDefaultWindowProc(other);
    EXPECT_EQ(other.GetResult(), 0);
}

TEST_F(WidgetBaseTest, ChildrenIterateFromTheBottomWithOrWithoutForeignWindows)
{
    Build();
    HWND bottom = MakeForeign(parent.GetHandle(), {0, 0, 5, 5});
    CColorWidget a({0, 0, 0}), b({0, 0, 0});
    ASSERT_TRUE(a.CreateUnder(&parent));
    ASSERT_TRUE(b.CreateUnder(&parent));
    HWND top = MakeForeign(parent.GetHandle(), {0, 0, 5, 5});
    auto collect = [&](bool foreign) {
        std::vector<HWND> list;
        std::unique_ptr<Velk::Containers::IIterator<IWidget>> it(parent.CreateChildrenIterator(foreign));
        for (it->Start(); !it->IsDone(); it->Next())
            list.push_back(it->GetValue()->GetHandle());
        return list;
    };
    EXPECT_EQ(collect(false), (std::vector<HWND>{a.GetHandle(), b.GetHandle()}));
    EXPECT_EQ(collect(true), (std::vector<HWND>{bottom, a.GetHandle(), b.GetHandle(), top}));
    DestroyWindow(bottom);
    DestroyWindow(top);
}

TEST_F(WidgetBaseTest, CommandsPostedBeforeTheWindowGoesRunAtItsDestroyOnly)
{
    Build();
    CColorWidget widget({0, 0, 0});
    ASSERT_TRUE(widget.CreateUnder(&parent));
    CCount posted;
    int runsAtDestroy = -1;
    struct CAtDestroy : Velk::Core::ICommand
    {
        CCount* command;
        int* seen;
        void Execute() override { *seen = command->runs; }
    } atDestroy;
    atDestroy.command = &posted;
    atDestroy.seen = &runsAtDestroy;
    widget.GetWindowDestroyedEvent()->AddListener(&atDestroy);
    ASSERT_TRUE(widget.GetThreadInvoker()->Post(&posted, false));
    widget.DestroySystemObject();
    EXPECT_EQ(runsAtDestroy, 1) << "ran during WM_DESTROY";
    StandIn::PumpMessages();
    EXPECT_EQ(posted.runs, 1) << "and never afterwards";
    EXPECT_FALSE(widget.GetThreadInvoker()->Post(&posted, false)) << "no window: not taken";
    widget.GetWindowDestroyedEvent()->RemoveListener(&atDestroy);
}

// A call to destroy the widget made while its window is being destroyed (a
// message its thread answers inside WM_DESTROY): the window still ends with
// WM_NCDESTROY reaching the widget, which lets go of what it set on it.
TEST_F(WidgetBaseTest, ADestroyAskedDuringTheWindowsDestructionLeavesItsEndToIt)
{
    Build();
    struct CCountingEnd : CColorWidget
    {
        CCountingEnd() : CColorWidget({0, 0, 0}) {}
        void ProcessNativeEvent(INativeEvent& event) override
        {
            if (event.GetMessage() == WM_NCDESTROY)
                ++ends;
            CColorWidget::ProcessNativeEvent(event);
        }
        int ends = 0;
    } widget;
    ASSERT_TRUE(widget.CreateUnder(&parent));
    struct CDestroyAgain : Velk::Core::ICommand
    {
        CColorWidget* widget = nullptr;
        void Execute() override { widget->DestroySystemObject(); }
    } again;
    again.widget = &widget;
    widget.GetWindowDestroyedEvent()->AddListener(&again);
    const HWND window = widget.GetHandle();
    widget.DestroySystemObject();
    widget.GetWindowDestroyedEvent()->RemoveListener(&again);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(widget.ends, 1) << "the window ended without telling the widget";
    EXPECT_EQ(widget.GetHandle(), nullptr);
}

TEST_F(WidgetBaseTest, WidgetsArePublishedAsNamedObjects)
{
    Velk::Runtime::CDynamicObject object;
    CColorWidget widget({0, 0, 0});
    EXPECT_EQ(GetPublishedWidget(&object), nullptr);
    ASSERT_TRUE(PublishWidget(object, &widget, false));
    EXPECT_EQ(GetPublishedWidget(&object), &widget);
    EXPECT_EQ(object.GetInterface("{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}"), static_cast<IWidget*>(&widget));
    CColorWidget other({0, 0, 0});
    EXPECT_FALSE(PublishWidget(object, &other, false)) << "one widget per object";
}

struct CRefusingTarget : CWidgetEventsTarget
{
    bool OnCreate(const IWindowCreateEvent&) override { return false; }
};

TEST_F(WidgetBaseTest, ARefusedCreationMakesNoWindow)
{
    Build();
    struct CRefused : CColorWidget
    {
        CRefused() : CColorWidget({0, 0, 0}) {}
        IWidgetEventsTarget* GetEventsTarget() override { return &target; }
        CRefusingTarget target;
    } widget;
    EXPECT_FALSE(widget.CreateUnder(&parent));
    EXPECT_FALSE(widget.IsCreated());
}

TEST_F(WidgetBaseTest, DpiChangesReachEveryDescendant)
{
    const StandIn::MonitorSpec monitors[] = {{RECT{0, 0, 1920, 1080}, 96}, {RECT{1920, 0, 3840, 1080}, 192}};
    StandIn::SetMonitors(monitors, 2);
    SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    Build();
    CColorWidget child({0, 0, 0});
    child.SetSize(C2DSize(20, 10));
    ASSERT_TRUE(child.CreateUnder(&parent));
    HWND grandChild = MakeForeign(child.GetHandle(), {0, 0, 5, 5});
    CMessageLog childLog;
    child.GetNativeEvents()->AddListener(&childLog);
    // The frame's own adapter takes WM_DPICHANGED and tells every descendant.
    StandIn::MoveToMonitor(frame.GetHandle(), 1);
    EXPECT_GE(childLog.Count(WM_DPICHANGED_AFTERPARENT), 1u);
    EXPECT_EQ(child.GetScaleFactor(), 2.0);
    EXPECT_EQ(Win32::GetOuterSize(child.GetHandle()), C2DSize(20, 10)) << "the stored size in the new DPI";
    RECT r;
    GetWindowRect(child.GetHandle(), &r);
    EXPECT_EQ(r.right - r.left, 40);
    EXPECT_DOUBLE_EQ(child.fill.scaleFactor, 2.0);
    child.GetNativeEvents()->RemoveListener(&childLog);
    DestroyWindow(grandChild);
    child.DestroySystemObject();
    parent.DestroySystemObject();
    frame.DestroySystemObject();
    SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
    StandIn::ResetMonitors();
}

} // namespace
