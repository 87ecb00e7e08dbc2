// The stand-in's window tree: classes, creation and destruction messages,
// data, properties, parents and owners, z-order, geometry and the DPI model.
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinBase.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinUser.h"
#include "tests/support/StandInFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <algorithm>
#include <vector>

namespace StandIn = Velk::Platform::Test;

namespace {

struct Message
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Message> g_log;
LRESULT g_createAnswer = 0;

LRESULT RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_log.push_back({window, message, wParam, lParam});
    if (message == WM_CREATE)
        return g_createAnswer;
    return DefWindowProcW(window, message, wParam, lParam);
}

HINSTANCE Instance()
{
    static int module;
    return reinterpret_cast<HINSTANCE>(&module);
}

class WindowsTest : public Velk::Test::StandInTest
{
protected:
    void SetUp() override
    {
        g_log.clear();
        g_createAnswer = 0;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = RecorderProc;
        wc.hInstance = Instance();
        wc.cbWndExtra = 16;
        wc.lpszClassName = u"Recorder";
        ASSERT_NE(RegisterClassExW(&wc), 0);
    }

    void TearDown() override
    {
        EXPECT_TRUE(UnregisterClassW(u"Recorder", Instance()));
        StandIn::ResetMonitors();
        StandIn::SetProcessDefaultDpiContext(DPI_AWARENESS_CONTEXT_UNAWARE);
        StandIn::ShowAllExports();
        StandInTest::TearDown();
    }

    HWND Create(DWORD style, HWND parent = nullptr, RECT r = {10, 20, 110, 70}, DWORD exStyle = 0)
    {
        return CreateWindowExW(exStyle, u"Recorder", u"title", style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent, nullptr, Instance(), nullptr);
    }

    std::vector<UINT> MessagesOf(HWND window) const
    {
        std::vector<UINT> list;
        for (const Message& m : g_log)
            if (m.window == window)
                list.push_back(m.message);
        return list;
    }
};

TEST_F(WindowsTest, ClassesRegisterOncePerModule)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = RecorderProc;
    wc.hInstance = Instance();
    wc.lpszClassName = u"recorder"; // names ignore case
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    HWND w = Create(WS_OVERLAPPED);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(UnregisterClassW(u"Recorder", Instance())) << "a class with windows stays";
    WCHAR name[32];
    EXPECT_EQ(GetClassNameW(w, name, 32), 8);
    EXPECT_EQ(std::u16string(name), u"Recorder");
    DestroyWindow(w);
    EXPECT_EQ(CreateWindowExW(0, u"Nothing", nullptr, 0, 0, 0, 1, 1, nullptr, nullptr, Instance(), nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WindowsTest, CreationAndDestructionSendTheirMessagesInOrder)
{
    HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND child = Create(WS_CHILD, top);
    EXPECT_EQ(MessagesOf(top), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
    WCHAR text[16];
    EXPECT_EQ(GetWindowTextW(top, text, 16), 5) << "DefWindowProc keeps the title at WM_NCCREATE";
    g_log.clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> order;
    for (const Message& m : g_log)
        if (m.message == WM_DESTROY || m.message == WM_NCDESTROY)
            order.emplace_back(m.window, m.message);
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{
                         {top, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}}));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));

    g_createAnswer = -1;
    g_log.clear();
    EXPECT_EQ(Create(WS_OVERLAPPED), nullptr) << "WM_CREATE answering -1 ends the window";
    EXPECT_EQ(g_log.back().message, UINT(WM_NCDESTROY));
}

TEST_F(WindowsTest, OwnedWindowsGoFirstAndGetParentAnswersTheOwnerOfPopups)
{
    HWND owner = Create(WS_OVERLAPPED);
    HWND popup = Create(WS_POPUP, owner);
    HWND tool = Create(WS_OVERLAPPED, owner);
    HWND child = Create(WS_CHILD, owner);
    EXPECT_EQ(GetParent(popup), owner);
    EXPECT_EQ(GetParent(tool), nullptr);
    EXPECT_EQ(GetWindow(tool, GW_OWNER), owner);
    EXPECT_EQ(GetParent(child), owner);
    EXPECT_EQ(GetAncestor(child, GA_ROOT), owner);
    g_log.clear();
    DestroyWindow(owner);
    ASSERT_FALSE(g_log.empty());
    EXPECT_NE(g_log.front().window, owner) << "owned windows are destroyed before their owner";
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_FALSE(IsWindow(tool));
}

TEST_F(WindowsTest, WindowDataPropertiesAndSubclassing)
{
    HWND w = Create(WS_OVERLAPPED);
    EXPECT_EQ(SetWindowLongPtrW(w, GWLP_USERDATA, 0x1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 0x1234);
    const LONG_PTR pointer = LONG_PTR(reinterpret_cast<intptr_t>(&g_log));
    SetWindowLongPtrW(w, 8, pointer);
    EXPECT_EQ(GetWindowLongPtrW(w, 8), pointer) << "extra bytes hold a whole pointer";
    static WNDPROC previous = nullptr;
    static int seen = 0;
    struct Sub
    {
        static LRESULT Proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
        {
            if (m == WM_USER)
                ++seen;
            return CallWindowProcW(previous, h, m, wp, lp);
        }
    };
    seen = 0;
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Sub::Proc)));
    EXPECT_EQ(previous, &RecorderProc);
    g_log.clear();
    SendMessageW(w, WM_USER, 1, 2);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(g_log.size(), 1u);

    EXPECT_TRUE(SetPropA(w, "_Velk::Test::Prop_", reinterpret_cast<HANDLE>(0x10)));
    EXPECT_EQ(GetPropW(w, u"_velk::test::prop_"), reinterpret_cast<HANDLE>(0x10)) << "atoms ignore case";
    const ATOM atom = GlobalFindAtomA("_Velk::Test::Prop_");
    EXPECT_GE(atom, 0xC000);
    EXPECT_EQ(GetPropW(w, MAKEINTRESOURCEW(atom)), reinterpret_cast<HANDLE>(0x10));
    EXPECT_EQ(RemovePropA(w, "_Velk::Test::Prop_"), reinterpret_cast<HANDLE>(0x10));
    EXPECT_EQ(GetPropA(w, "_Velk::Test::Prop_"), nullptr);
    DestroyWindow(w);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 0);
}

TEST_F(WindowsTest, GeometryFollowsTheFrameOfTheStyle)
{
    HWND top = Create(WS_OVERLAPPEDWINDOW, nullptr, {100, 50, 500, 350});
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.bottom, 350);
    GetClientRect(top, &r);
    EXPECT_EQ(r.right, 400 - 16) << "thick frame of 8 on each side";
    EXPECT_EQ(r.bottom, 300 - 8 - 8 - 23) << "and a caption of 23";
    RECT adjusted{0, 0, 100, 100};
    AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CLIENTEDGE);
    EXPECT_EQ(adjusted.left, -10);
    EXPECT_EQ(adjusted.top, -33);
    HWND child = Create(WS_CHILD | WS_BORDER | WS_VSCROLL, top, {5, 6, 55, 46});
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 100 + 8 + 5);
    EXPECT_EQ(r.top, 50 + 31 + 6);
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 50 - 2 - 17);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 100 + 8 + 5 + 1);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 6);
    DestroyWindow(top);
}

TEST_F(WindowsTest, SetWindowPosMovesSizesAndOrders)
{
    HWND parent = Create(WS_POPUP);
    HWND a = Create(WS_CHILD, parent);
    HWND b = Create(WS_CHILD, parent);
    HWND c = Create(WS_CHILD, parent);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), c) << "new windows come on top";
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), c);
    SetWindowPos(c, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);

    g_log.clear();
    SetWindowPos(a, nullptr, 30, 40, 0, 0, 541); // move only
    EXPECT_EQ(MessagesOf(a), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}));
    EXPECT_EQ(g_log.back().lParam, MAKELPARAM(30, 40));
    g_log.clear();
    SetWindowPos(a, nullptr, 30, 40, 0, 0, 541);
    EXPECT_EQ(MessagesOf(a), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED})) << "nothing moved";
    g_log.clear();
    SetWindowPos(a, nullptr, 0, 0, 70, 20, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(g_log.back().message, UINT(WM_SIZE));
    EXPECT_EQ(g_log.back().lParam, MAKELPARAM(70, 20));

    g_log.clear();
    EXPECT_FALSE(ShowWindow(a, SW_SHOW));
    EXPECT_EQ(IsWindowVisible(a), FALSE) << "the parent is hidden";
    ShowWindow(parent, SW_SHOW);
    EXPECT_EQ(IsWindowVisible(a), TRUE);
    EXPECT_FALSE(EnableWindow(a, FALSE));
    EXPECT_TRUE(EnableWindow(a, FALSE)) << "it was disabled already";
    EXPECT_FALSE(IsWindowEnabled(a));
    int enables = 0;
    for (const Message& m : g_log)
        enables += m.message == WM_ENABLE;
    EXPECT_EQ(enables, 1) << "WM_ENABLE only on a change";
    DestroyWindow(parent);
}

TEST_F(WindowsTest, FocusMovesWithKillAndSetFocus)
{
    HWND top = Create(WS_POPUP | WS_VISIBLE);
    HWND a = Create(WS_CHILD | WS_VISIBLE, top);
    HWND b = Create(WS_CHILD | WS_VISIBLE, top);
    SetFocus(a);
    g_log.clear();
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[0].message, UINT(WM_KILLFOCUS));
    EXPECT_EQ(g_log[0].wParam, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(g_log[1].message, UINT(WM_SETFOCUS));
    EXPECT_EQ(GetFocus(), b);
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), nullptr);
    DestroyWindow(top);
}

TEST_F(WindowsTest, OtherThreadsCannotDestroyAWindow)
{
    HWND w = Create(WS_OVERLAPPED);
    BOOL destroyed = TRUE;
    DWORD thread = 0;
    std::thread([&] {
        destroyed = DestroyWindow(w);
        thread = GetCurrentThreadId();
    }).join();
    EXPECT_FALSE(destroyed);
    EXPECT_NE(thread, GetWindowThreadProcessId(w, nullptr));
    EXPECT_EQ(GetWindowThreadProcessId(w, nullptr), GetCurrentThreadId());
    DestroyWindow(w);
}

TEST_F(WindowsTest, PerMonitorWindowsSeePhysicalPixelsAndUnawareCallersLogicalOnes)
{
    const StandIn::MonitorSpec monitors[] = {{RECT{0, 0, 1920, 1080}, 144}, {RECT{1920, 0, 3840, 1080}, 96}};
    StandIn::SetMonitors(monitors, 2);
    SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    HWND w = Create(WS_POPUP, nullptr, {150, 300, 450, 450});
    EXPECT_EQ(GetDpiForWindow(w), 144u);
    EXPECT_EQ(GetWindowDpiAwarenessContext(w), DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    UINT dx = 0, dy = 0;
    EXPECT_EQ(GetDpiForMonitor(MonitorFromWindow(w, MONITOR_DEFAULTTONULL), MDT_EFFECTIVE_DPI, &dx, &dy), S_OK);
    EXPECT_EQ(dx, 144u);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 300);

    DPI_AWARENESS_CONTEXT previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
    EXPECT_EQ(previous, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 100) << "virtualised to 96 DPI";
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetricsForDpi(SM_CXVIRTUALSCREEN, 96), 3840) << "monitors keep their origins";
    SetWindowPos(w, nullptr, 10, 10, 0, 0, 541);
    SetThreadDpiAwarenessContext(previous);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 300) << "client sizes stay in the window's own pixels";
    DestroyWindow(w);
}

// As the system scales an unaware window's bitmap: it keeps its own 96-DPI
// pixels for drawing and the mouse, and covers twice as many desktop pixels.
TEST_F(WindowsTest, AnUnawareWindowOnA192DpiMonitorKeepsItsOwnPixelsAndCoversTwiceAsManyOnTheDesktop)
{
    const StandIn::MonitorSpec monitor{RECT{0, 0, 1920, 1080}, 192};
    StandIn::SetMonitors(&monitor, 1);
    SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
    HWND w = Create(WS_POPUP | WS_VISIBLE, nullptr, {100, 100, 300, 200});
    HWND child = Create(WS_CHILD | WS_VISIBLE, w, {20, 10, 70, 40});
    RECT r{};
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 200);
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.right - r.left, 50);
    const std::string png = ::testing::TempDir() + "unaware-192.png";
    ASSERT_TRUE(StandIn::CaptureWindow(w, png.c_str()));
    EXPECT_EQ(StandIn::GetWindowPixel(w, 199, 99) >> 24, 0xFFu) << "the picture is in the window's own pixels";
    EXPECT_EQ(StandIn::GetWindowPixel(w, 200, 99), 0u);

    const DPI_AWARENESS_CONTEXT unaware = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.right - r.left, 400) << "a per-monitor-aware caller sees the desktop";
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 240);
    EXPECT_EQ(r.right - r.left, 100);
    // Both desktop pixels of a window pixel are that pixel.
    g_log.clear();
    StandIn::MouseMove(POINT{240 + 2 * 5 + 1, 220 + 2 * 7});
    StandIn::PumpMessages();
    const auto move = std::find_if(g_log.begin(), g_log.end(), [&](const Message& m) { return m.message == WM_MOUSEMOVE; });
    ASSERT_NE(move, g_log.end());
    EXPECT_EQ(move->window, child);
    EXPECT_EQ(move->lParam, MAKELPARAM(5, 7));
    SetThreadDpiAwarenessContext(unaware);
    DestroyWindow(w);
}

// As the system does: a child window has its parent's awareness whatever the
// thread's is when it is made, and a window's procedure runs in the window's
// own awareness whatever the thread holds when the message comes (a box's
// loop measured DPI-unaware, a position operation).
TEST_F(WindowsTest, AChildTakesItsParentsAwarenessAndAProcedureRunsInItsWindows)
{
    const StandIn::MonitorSpec monitor{RECT{0, 0, 1920, 1080}, 192};
    StandIn::SetMonitors(&monitor, 1);
    SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    HWND w = Create(WS_POPUP | WS_VISIBLE, nullptr, {100, 100, 500, 300});
    const DPI_AWARENESS_CONTEXT aware = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
    HWND child = Create(WS_CHILD | WS_VISIBLE, w, {20, 10, 70, 40});
    EXPECT_EQ(GetWindowDpiAwarenessContext(child), DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    HWND popup = Create(WS_POPUP, w);
    EXPECT_EQ(GetWindowDpiAwarenessContext(popup), DPI_AWARENESS_CONTEXT_UNAWARE) << "an owned window takes the thread's";

    static DPI_AWARENESS_CONTEXT seen = nullptr;
    const auto seeing = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_USER)
            seen = GetThreadDpiAwarenessContext();
        return RecorderProc(window, message, wParam, lParam);
    };
    SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+seeing));
    SendMessageW(child, WM_USER, 0, 0);
    EXPECT_EQ(seen, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) << "a sent message";
    seen = nullptr;
    PostMessageW(child, WM_USER, 0, 0);
    StandIn::PumpMessages();
    EXPECT_EQ(seen, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) << "a posted message";
    EXPECT_EQ(GetThreadDpiAwarenessContext(), DPI_AWARENESS_CONTEXT_UNAWARE) << "the thread's own comes back";

    // A click lands where the child draws.
    SetThreadDpiAwarenessContext(aware);
    g_log.clear();
    StandIn::Click(child, 30, 20);
    StandIn::PumpMessages();
    const auto press = std::find_if(g_log.begin(), g_log.end(), [&](const Message& m) { return m.message == WM_LBUTTONDOWN; });
    ASSERT_NE(press, g_log.end());
    EXPECT_EQ(press->window, child);
    EXPECT_EQ(press->lParam, MAKELPARAM(30, 20));
    DestroyWindow(w);
}

TEST_F(WindowsTest, DpiFunctionsAreFoundByNameAndCanBeHidden)
{
    HMODULE user32 = GetModuleHandleA("USER32.dll");
    ASSERT_NE(user32, nullptr);
    auto getDpi = GetProcAddressAs<UINT (*)(HWND)>(user32, "GetDpiForWindow");
    EXPECT_EQ(getDpi, &GetDpiForWindow);
    EXPECT_NE(GetProcAddress(GetModuleHandleA("SHCore.dll"), "GetDpiForMonitor"), nullptr);
    StandIn::SetDpiFunctionsAvailable(false);
    EXPECT_EQ(GetProcAddress(user32, "GetDpiForWindow"), nullptr);
    EXPECT_EQ(GetProcAddress(GetModuleHandleA("SHCore.dll"), "GetDpiForMonitor"), nullptr);
    StandIn::SetDpiFunctionsAvailable(true);
    EXPECT_NE(GetProcAddress(user32, "GetDpiForWindow"), nullptr);
    EXPECT_EQ(GetModuleHandleA("nothing.dll"), nullptr);
}

TEST_F(WindowsTest, KeyStateHasAnAsynchronousAndAPerThreadTable)
{
    StandIn::SetAsyncKeyDown(VK_MENU, true);
    EXPECT_LT(GetAsyncKeyState(VK_MENU), 0);
    EXPECT_GE(GetKeyState(VK_MENU), 0) << "not yet retrieved by this thread";
    StandIn::SetThreadKeyDown(VK_MENU, true);
    EXPECT_LT(GetKeyState(VK_MENU), 0);
    SHORT other = 0;
    std::thread([&] { other = GetKeyState(VK_MENU); }).join();
    EXPECT_EQ(other, 0);
    StandIn::ResetKeyState();
    EXPECT_EQ(GetAsyncKeyState(VK_MENU), 0);
}

TEST_F(WindowsTest, MessageBoxesAreAnsweredByTheResponder)
{
    EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", MB_YESNOCANCEL), IDCANCEL);
    std::u16string seen;
    auto previous = StandIn::SetMessageBoxResponder([&](const std::u16string& text, const std::u16string&, UINT) {
        seen = text;
        return IDYES;
    });
    EXPECT_EQ(MessageBoxW(nullptr, u"sure?", u"caption", MB_YESNO), IDYES);
    EXPECT_EQ(seen, u"sure?");
    StandIn::SetMessageBoxResponder(previous);
}

} // namespace
