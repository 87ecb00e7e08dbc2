// The stand-in's message queues, painting, input and captures: what the
// toolkit relies on of the platform.
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinUser.h"
#include "tests/gui/GuiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace StandIn = Velk::Platform::Test;

namespace {

struct CRecord
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

thread_local std::vector<CRecord>* t_log = nullptr;
thread_local HWND t_sendBack = nullptr;
thread_local HWND t_transparent = nullptr;
// WM_USER + 5 posts itself again while some are left; WM_USER + 6 runs what
// the test gives (a modal loop).
thread_local int t_chainLeft = 0;
thread_local std::function<void()> t_onUser6;

LRESULT LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (t_log)
        t_log->push_back({window, message, wParam, lParam});
    if (message == WM_USER + 5 && t_chainLeft > 0) {
        --t_chainLeft;
        PostMessageW(window, WM_USER + 5, 0, 0);
    }
    if (message == WM_USER + 6 && t_onUser6)
        t_onUser6();
    if (message == WM_NCHITTEST && window == t_transparent)
        return HTTRANSPARENT;
    if (message == WM_APP)
        return t_sendBack ? SendMessageW(t_sendBack, WM_APP, wParam * 10, 0) : LRESULT(wParam * 2);
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(COLORREF(GetWindowLongPtrW(window, GWLP_USERDATA)));
        FillRect(dc, &paint.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class StandInMessagesTest : public Velk::Test::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        t_log = &m_log;
        static const ATOM atom = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = LoggingProc;
            wc.style = CS_DBLCLKS;
            wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
            wc.lpszClassName = u"Velk::Test::Logging";
            return RegisterClassExW(&wc);
        }();
        ASSERT_NE(atom, 0);
    }

    void TearDown() override
    {
        for (HWND w : m_windows)
            if (IsWindow(w))
                DestroyWindow(w);
        t_log = nullptr;
        t_transparent = nullptr;
        t_chainLeft = 0;
        t_onUser6 = nullptr;
        GuiTest::TearDown();
    }

    HWND Make(DWORD style, HWND parent, RECT r, COLORREF color = RGB(255, 255, 255))
    {
        HWND w = CreateWindowExW(0, u"Velk::Test::Logging", u"", style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, parent, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(w, GWLP_USERDATA, LONG_PTR(color));
        m_windows.push_back(w);
        return w;
    }

    std::vector<UINT> Messages(HWND window, UINT first = 0, UINT last = 0xFFFF) const
    {
        std::vector<UINT> list;
        for (const CRecord& r : m_log)
            if (r.window == window && r.message >= first && r.message <= last)
                list.push_back(r.message);
        return list;
    }

    std::vector<CRecord> m_log;
    std::vector<HWND> m_windows;
};

TEST_F(StandInMessagesTest, RetrievalOrderIsSentPostedInputPaintTimer)
{
    HWND w = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 50, 50});
    StandIn::PumpMessages();
    SetTimer(w, 7, 10, nullptr);
    StandIn::AdvanceTime(10);
    InvalidateRect(w, nullptr, FALSE);
    SetFocus(w);
    StandIn::KeyDown('Q');
    PostMessageW(w, WM_USER + 1, 0, 0);
    std::atomic<bool> sent{false};
    std::thread other([&] {
        EXPECT_EQ(SendMessageW(w, WM_APP, 21, 0), 42);
        sent = true;
    });
    // Wait for the other thread's message to be queued.
    while (!sent) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_NOREMOVE) && !m_log.empty() &&
            m_log.back().message == WM_APP)
            break;
        std::this_thread::yield();
    }
    other.join();
    m_log.clear();
    MSG msg;
    std::vector<UINT> order;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(msg.message);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
    KillTimer(w, 7);
}

// Posted work that posts its next step from its handler (a chain of posted
// runs) lets the waiting input, then one paint, go before each next step.
// Posted messages keep their order among themselves, and a character that a
// key typed is never overtaken by the next key.
TEST_F(StandInMessagesTest, AChainOfPostedMessagesLetsInputAndPaintThrough)
{
    HWND w = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 50, 50});
    StandIn::PumpMessages();
    SetFocus(w);
    t_chainLeft = 4;
    PostMessageW(w, WM_USER + 5, 0, 0);
    PostMessageW(w, WM_USER + 7, 0, 0);
    StandIn::KeyDown(VK_F1);
    InvalidateRect(w, nullptr, FALSE);
    MSG msg;
    std::vector<UINT> order;
    int steps = 0;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_USER + 5 && ++steps == 3) {
            // While the chain goes on, the user types a letter.
            StandIn::KeyUp(VK_F1);
            StandIn::PressKey('A');
            InvalidateRect(w, nullptr, FALSE);
        }
        if (msg.message == WM_USER + 5 || msg.message == WM_USER + 7 || msg.message == WM_KEYDOWN ||
            msg.message == WM_KEYUP || msg.message == WM_CHAR || msg.message == WM_PAINT)
            order.push_back(msg.message);
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The first step was posted from outside any handler: the platform's
    // order. Each next step lets the waiting input and a paint go first; the
    // character 'a' waits among the posted messages, so the step before it
    // and then the character go before the key's release.
    const UINT step = WM_USER + 5, other = WM_USER + 7;
    EXPECT_EQ(order, (std::vector<UINT>{step, other, WM_KEYDOWN, WM_PAINT, step, step, WM_KEYUP, WM_KEYDOWN, step,
                                        WM_CHAR, WM_KEYUP, WM_PAINT, step}));
    EXPECT_EQ(t_chainLeft, 0);
}

// A flood of input never holds the chain for good: at most a bounded number
// of inputs go before each next step.
TEST_F(StandInMessagesTest, InputGoesBeforeAChainedStepOnlySoMuch)
{
    HWND w = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 50, 50});
    StandIn::PumpMessages();
    SetFocus(w);
    t_chainLeft = 3;
    PostMessageW(w, WM_USER + 5, 0, 0);
    MSG msg;
    std::vector<UINT> order;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (order.empty())
            for (int i = 0; i < 50; ++i)
                StandIn::PressKey(VK_F20);
        order.push_back(msg.message);
        DispatchMessageW(&msg);
    }
    ASSERT_EQ(std::count(order.begin(), order.end(), WM_KEYDOWN), 50);
    ASSERT_EQ(std::count(order.begin(), order.end(), WM_USER + 5), 4);
    // The inputs taken before each next step: some, never all.
    std::vector<int> before;
    int inARow = 0;
    for (UINT m : order)
        if (m == WM_USER + 5) {
            before.push_back(inARow);
            inARow = 0;
        } else if (m == WM_KEYDOWN || m == WM_KEYUP) {
            ++inARow;
        }
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(before[0], 0);
    for (size_t i = 1; i < before.size(); ++i) {
        EXPECT_GE(before[i], 1) << i;
        EXPECT_LE(before[i], 16) << i;
    }
    // The chain ended before the input did.
    EXPECT_EQ(order.back(), UINT(WM_KEYUP));
}

// A posted message that opens a modal loop (a dialog) is no chain: what is
// posted while its loop runs, the characters typed into it among them, keeps
// the platform's order.
TEST_F(StandInMessagesTest, AModalLoopOpenedByAPostedMessageKeepsThePlatformsOrder)
{
    HWND w = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 50, 50});
    StandIn::PumpMessages();
    SetFocus(w);
    std::vector<std::pair<UINT, WPARAM>> order;
    t_onUser6 = [&] {
        StandIn::TypeText(u"ab");
        MSG msg;
        bool first = true;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (std::exchange(first, false))
                PostMessageW(w, WM_USER + 7, 0, 0);
            if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR ||
                msg.message == WM_USER + 7)
                order.emplace_back(msg.message, msg.wParam);
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    };
    PostMessageW(w, WM_USER + 6, 0, 0);
    StandIn::PumpMessages();
    EXPECT_EQ(order, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'A'},
                                                           {WM_USER + 7, 0},
                                                           {WM_CHAR, u'a'},
                                                           {WM_KEYUP, 'A'},
                                                           {WM_KEYDOWN, 'B'},
                                                           {WM_CHAR, u'b'},
                                                           {WM_KEYUP, 'B'}}));
}

TEST_F(StandInMessagesTest, CrossThreadSendsWhileTheCallerServesItsInbox)
{
    HWND mine = Make(WS_POPUP, nullptr, {0, 0, 10, 10});
    std::atomic<HWND> theirs{nullptr};
    std::atomic<bool> stop{false};
    std::thread other([&] {
        HWND w = CreateWindowExW(0, u"Velk::Test::Logging", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
        // Its procedure sends back while the first send waits.
        t_sendBack = mine;
        theirs = w;
        while (!stop) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            std::this_thread::yield();
        }
        t_sendBack = nullptr;
        DestroyWindow(w);
    });
    while (!theirs)
        std::this_thread::yield();
    m_log.clear();
    EXPECT_EQ(SendMessageW(theirs, WM_APP, 5, 0), 100) << "answered through a send back to this thread";
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_log[0].wParam, 50u);
    stop = true;
    other.join();
    // A window whose thread ended answers nothing.
    std::atomic<HWND> orphan{nullptr};
    std::thread ended([&] {
        orphan = CreateWindowExW(0, u"Velk::Test::Logging", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    });
    ended.join();
    EXPECT_EQ(SendMessageW(orphan, WM_APP, 5, 0), 0);
    EXPECT_FALSE(IsWindow(orphan)) << "a thread's windows end with it";
}

TEST_F(StandInMessagesTest, HitTestsWalkThroughTransparentWindows)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {100, 100, 300, 300});
    HWND below = Make(WS_CHILD | WS_VISIBLE, top, {10, 10, 110, 110});
    HWND above = Make(WS_CHILD | WS_VISIBLE, top, {50, 50, 150, 150});
    EXPECT_EQ(WindowFromPoint(POINT{170, 170}), above);
    t_transparent = above;
    EXPECT_EQ(WindowFromPoint(POINT{170, 170}), below);
    EXPECT_EQ(WindowFromPoint(POINT{230, 230}), top) << "past the transparent window: its parent";
    EnableWindow(below, FALSE);
    EXPECT_EQ(WindowFromPoint(POINT{170, 170}), top) << "disabled windows are skipped";
    // Mouse input goes where the walk ends.
    m_log.clear();
    StandIn::MouseMove(POINT{170, 170});
    StandIn::PumpMessages();
    EXPECT_EQ(Messages(top, WM_MOUSEMOVE, WM_MOUSEMOVE).size(), 1u);
    EXPECT_TRUE(Messages(above, WM_MOUSEMOVE, WM_MOUSEMOVE).empty());
}

// A top-level window a modal dialog blocks (disabled) takes the mouse from the
// windows below it without getting it itself: a click on it brings the dialog
// forward, which keeps the keys.
TEST_F(StandInMessagesTest, ABlockedWindowTakesTheMouseFromWindowsBelowAndAPressOnItActivatesItsDialog)
{
    HWND below = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 300, 300});
    HWND blocked = Make(WS_POPUP | WS_VISIBLE, nullptr, {50, 50, 250, 250});
    HWND dialog = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, blocked, {400, 50, 600, 200});
    EnableWindow(blocked, FALSE);
    ASSERT_EQ(WindowFromPoint(POINT{100, 100}), below) << "as the platform answers it";
    SetActiveWindow(below);
    StandIn::PumpMessages();
    m_log.clear();
    StandIn::Click(blocked, 50, 50);
    StandIn::PumpMessages();
    EXPECT_TRUE(Messages(below, WM_MOUSEMOVE, WM_MBUTTONDBLCLK).empty()) << "the window below got the mouse";
    EXPECT_TRUE(Messages(blocked, WM_MOUSEMOVE, WM_MBUTTONDBLCLK).empty());
    EXPECT_EQ(GetActiveWindow(), dialog);
    StandIn::PressKey(VK_ESCAPE);
    StandIn::PumpMessages();
    EXPECT_EQ(Messages(dialog, WM_KEYDOWN, WM_KEYDOWN).size(), 1u);
    EXPECT_TRUE(Messages(below, WM_KEYDOWN, WM_KEYDOWN).empty());
}

TEST_F(StandInMessagesTest, HoverAndLeaveFollowTheClock)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
    HWND child = Make(WS_CHILD | WS_VISIBLE, top, {10, 10, 60, 60});
    StandIn::MouseMove(POINT{20, 20});
    TRACKMOUSEEVENT track{sizeof(track), TME_HOVER | TME_LEAVE, child, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&track));
    StandIn::AdvanceTime(399);
    StandIn::PumpMessages();
    EXPECT_TRUE(Messages(child, WM_MOUSEHOVER, WM_MOUSEHOVER).empty());
    StandIn::AdvanceTime(1);
    StandIn::PumpMessages();
    ASSERT_EQ(Messages(child, WM_MOUSEHOVER, WM_MOUSEHOVER).size(), 1u);
    EXPECT_EQ(m_log.back().lParam, MAKELPARAM(10, 10)) << "client point";
    StandIn::AdvanceTime(1000);
    StandIn::PumpMessages();
    EXPECT_EQ(Messages(child, WM_MOUSEHOVER, WM_MOUSEHOVER).size(), 1u) << "one-shot";
    StandIn::MouseMove(POINT{80, 80});
    StandIn::PumpMessages();
    EXPECT_EQ(Messages(child, WM_MOUSELEAVE, WM_MOUSELEAVE).size(), 1u);
    // Asking to watch for leaving while elsewhere: left already.
    ASSERT_TRUE(TrackMouseEvent(&track));
    StandIn::PumpMessages();
    EXPECT_EQ(Messages(child, WM_MOUSELEAVE, WM_MOUSELEAVE).size(), 2u);
}

TEST_F(StandInMessagesTest, KeyTablesFollowInjectionAndRetrieval)
{
    HWND w = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 50, 50});
    SetFocus(w);
    StandIn::KeyDown(VK_MENU);
    EXPECT_TRUE(GetAsyncKeyState(VK_MENU) & 0x8000);
    EXPECT_FALSE(GetKeyState(VK_MENU) & 0x8000) << "not yet taken out of the queue";
    StandIn::KeyDown('F');
    StandIn::PumpMessages();
    EXPECT_TRUE(GetKeyState(VK_MENU) & 0x8000);
    const auto keys = Messages(w, WM_KEYDOWN, WM_SYSCHAR);
    EXPECT_EQ(keys, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR})) << "Alt gives SYS messages";
    const CRecord& f = *std::find_if(m_log.begin(), m_log.end(), [](const CRecord& r) { return r.wParam == 'F'; });
    EXPECT_EQ(f.wParam, WPARAM('F'));
    EXPECT_EQ((f.lParam >> 16) & 0xFF, 0x21) << "scan code";
    EXPECT_TRUE(f.lParam & (1 << 29)) << "context bit";
    StandIn::KeyUp('F');
    StandIn::KeyUp(VK_MENU);
    StandIn::InjectChar(u'\u00e9');
    StandIn::PumpMessages();
    EXPECT_EQ(m_log.back().message, WM_CHAR);
    EXPECT_EQ(m_log.back().wParam, 0xE9u);
    EXPECT_FALSE(GetKeyState(VK_MENU) & 0x8000);
}

TEST_F(StandInMessagesTest, PaintingFollowsUpdateRegionsAndClips)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, nullptr, {0, 0, 100, 100}, RGB(255, 0, 0));
    HWND child = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, top, {10, 10, 50, 50}, RGB(0, 255, 0));
    HWND sibling = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, top, {30, 30, 70, 70}, RGB(0, 0, 255));
    StandIn::PumpMessages();
    EXPECT_EQ(StandIn::GetWindowPixel(top, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(StandIn::GetWindowPixel(top, 15, 15), 0xFF00FF00u);
    EXPECT_EQ(StandIn::GetWindowPixel(top, 40, 40), 0xFF0000FFu) << "the later sibling is on top";
    // Only what is invalid gets painted, and a window's paint keeps out of
    // the siblings above it.
    SetWindowLongPtrW(child, GWLP_USERDATA, LONG_PTR(RGB(255, 255, 0)));
    RECT part{0, 0, 5, 5};
    InvalidateRect(child, &part, FALSE);
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(child, update, FALSE), SIMPLEREGION);
    DeleteObject(update);
    m_log.clear();
    StandIn::PumpMessages();
    EXPECT_EQ(Messages(child, WM_PAINT, WM_PAINT).size(), 1u);
    EXPECT_TRUE(Messages(top, WM_PAINT, WM_PAINT).empty());
    EXPECT_EQ(StandIn::GetWindowPixel(child, 2, 2), 0xFFFFFF00u);
    EXPECT_EQ(StandIn::GetWindowPixel(child, 10, 10), 0xFF00FF00u);
    InvalidateRect(child, nullptr, FALSE);
    StandIn::PumpMessages();
    EXPECT_EQ(StandIn::GetWindowPixel(top, 40, 40), 0xFF0000FFu);
    // Hiding a child shows its parent again.
    ShowWindow(sibling, SW_HIDE);
    StandIn::PumpMessages();
    EXPECT_EQ(StandIn::GetWindowPixel(top, 60, 60), 0xFFFF0000u);
    EXPECT_EQ(StandIn::GetWindowPixel(top, 40, 40), 0xFFFFFF00u);
    EXPECT_TRUE(StandIn::CaptureWindow(top, OutputPath("tree.png").c_str()));
}

TEST_F(StandInMessagesTest, HiddenWindowsPrintAndLayeredWindowsBlend)
{
    HWND top = Make(WS_POPUP, nullptr, {0, 0, 40, 30}, RGB(10, 20, 30));
    Make(WS_CHILD | WS_VISIBLE, top, {5, 5, 15, 15}, RGB(200, 0, 0));
    // WM_PRINT fills the background and paints children; a window that only
    // paints at WM_PAINT prints its erased background.
    EXPECT_EQ(StandIn::GetWindowPixel(top, 1, 1), 0xFFFFFFFFu);
    HBITMAP printed = StandIn::PrintWindowToBitmap(top);
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(StandIn::GetBitmapPixel(printed, 1, 1) & 0xFFFFFF, 0xFFFFFFu);
    DeleteObject(printed);
    ShowWindow(top, SW_SHOW);
    SetWindowLongW(top, GWL_EXSTYLE, WS_EX_LAYERED);
    SetLayeredWindowAttributes(top, 0, 128, LWA_ALPHA);
    StandIn::PumpMessages();
    EXPECT_EQ(StandIn::GetWindowPixel(top, 1, 1), 0x800A141Eu);
    EXPECT_TRUE(StandIn::CaptureWindow(top, OutputPath("layered.png").c_str()));
}

TEST_F(StandInMessagesTest, DefaultProcedureClosesAndSetsCursors)
{
    HWND w = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 50, 50});
    m_log.clear();
    SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(w));
    const auto messages = Messages(w, WM_DESTROY, WM_CLOSE);
    EXPECT_EQ(messages, (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
}

TEST_F(StandInMessagesTest, NothingBlocksForGood)
{
    std::vector<std::string> reports;
    StandIn::SetStallHandler([&](const std::string& report) { reports.push_back(report); });
    StandIn::SetBlockLimit(20);
    HWND w = Make(WS_POPUP, nullptr, {0, 0, 10, 10});
    PostMessageW(w, WM_USER + 7, 0, 0);
    StandIn::PumpMessages();
    // A script step runs where the thread would block.
    bool stepRan = false;
    StandIn::AddModalStep([&] { stepRan = true; PostQuitMessage(3); }, "quit");
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0))
        DispatchMessageW(&msg);
    EXPECT_TRUE(stepRan);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_TRUE(reports.empty());
    // Nothing at all: the test hears of it with the last messages, and the
    // loop ends.
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("message 0x0407"), std::string::npos) << reports[0];
}

TEST_F(StandInMessagesTest, MonitorMovesSendTheDpiMessages)
{
    const StandIn::MonitorSpec monitors[] = {{RECT{0, 0, 1920, 1080}, 96}, {RECT{1920, 0, 3840, 1080}, 144}};
    StandIn::SetMonitors(monitors, 2);
    SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {100, 100, 300, 200});
    HWND child = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 10, 10});
    m_log.clear();
    StandIn::MoveToMonitor(top, 1);
    EXPECT_EQ(Messages(top, WM_DPICHANGED, WM_GETDPISCALEDSIZE),
              (std::vector<UINT>{WM_GETDPISCALEDSIZE, WM_DPICHANGED}));
    EXPECT_EQ(Messages(child, WM_DPICHANGED, WM_GETDPISCALEDSIZE),
              (std::vector<UINT>{WM_DPICHANGED_BEFOREPARENT, WM_DPICHANGED_AFTERPARENT}));
    EXPECT_EQ(GetDpiForWindow(top), 144u);
    SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
    StandIn::ResetMonitors();
}

} // namespace
