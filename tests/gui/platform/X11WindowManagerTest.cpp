// The X11 presenter on a desktop of its own (an Xvfb at 96 or 192 DPI), with
// openbox managing it or without a window manager: keys whose release went
// elsewhere are not left held; under openbox windows keep the place and size
// the program gives them and tell each size they take in their hints, the
// window manager's resize reaches the program, a dialog stays above its owner,
// closes from the frame's close button and gives the focus back to its owner,
// a popup marked as a dialog is framed, and the program's activation reaches
// the window manager (asked again once it frames the window). With and
// without one: what a window a modal dialog blocks is given is dropped, the
// dialog keeping its keys; the close request is answered while keys repeat
// into costly handlers; a window is mapped only once placed and painted.
// Under openbox a modal dialog stays above a window beside it that is clicked;
// without one, keys after such a click reach the dialog.
#include "platform/win32/StandInTest.h"
#include "platform/win32/UserActivation.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinUser.h"
#include "platform/x11/X11Presenter.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/LiveLoop.h"
#include "tests/support/Openbox.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace StandIn = Velk::Platform::Test;
namespace X11 = Velk::Platform::X11;

namespace {

constexpr int kLiveWait = 30;
constexpr uint32_t kKeyA = 0x61;

// What a window saw: presses with the Alt key's state when they came, keys
// with the input each belonged to and whether it was a repeat, key releases,
// turns of the wheel.
struct SSeen
{
    int presses = 0;
    int altPresses = 0;
    int keys = 0;
    std::vector<uint64_t> keyInputs;
    int repeats = 0;
    int keyUps = 0;
    int wheels = 0;
};
SSeen* g_seen = nullptr;

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(COLORREF(GetWindowLongPtrW(window, GWLP_USERDATA)));
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (g_seen) {
            ++g_seen->presses;
            g_seen->altPresses += GetKeyState(VK_MENU) < 0;
        }
        return 0;
    case WM_KEYDOWN:
        if (g_seen) {
            ++g_seen->keys;
            g_seen->keyInputs.push_back(Velk::Platform::GetUserInputId());
            g_seen->repeats += (lParam & (1 << 30)) != 0;
        }
        return 0;
    case WM_KEYUP:
        if (g_seen)
            ++g_seen->keyUps;
        return 0;
    case WM_MOUSEWHEEL:
        if (g_seen)
            ++g_seen->wheels;
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// A window whose each key press costs 100 ms of work (a skin's script).
constexpr auto kKeyCost = std::chrono::milliseconds(100);
int g_costlyKeys = 0;

LRESULT CostlyKeysProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN) {
        const auto until = std::chrono::steady_clock::now() + kKeyCost;
        while (std::chrono::steady_clock::now() < until) {
        }
        ++g_costlyKeys;
    }
    return PlainProc(window, message, wParam, lParam);
}

// A window the program places in a posted message after showing it, and
// what the display showed of it when it was placed and first painted.
constexpr UINT kPlace = WM_APP + 6;
struct SPlacing
{
    VelkTest::CXUser* user = nullptr;
    RECT place{};
    int paints = 0;
    bool viewableWhenPlaced = false;
    bool viewableAtFirstPaint = false;
};
SPlacing* g_placing = nullptr;

LRESULT PlacedLaterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto viewable = [&] { return X11::WindowOf(window) && g_placing->user->IsViewable(X11::WindowOf(window)); };
    if (message == kPlace && g_placing) {
        g_placing->viewableWhenPlaced = viewable();
        const RECT& r = g_placing->place;
        SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    if (message == WM_PAINT && g_placing && g_placing->paints++ == 0)
        g_placing->viewableAtFirstPaint = viewable();
    return PlainProc(window, message, wParam, lParam);
}

// A desktop of the test's own: a screen at a DPI, with openbox or without a
// window manager; the thread per-monitor aware as velk-host on a display.
class X11DesktopTest : public Velk::Test::GuiTest
{
protected:
    // staleAnnouncement: the root names a check window that is gone, as a
    // window manager that ended may leave it.
    void StartDesktop(int dpi, bool windowManager, bool staleAnnouncement = false)
    {
        const std::string xvfb = VelkTest::FindXvfb();
        const std::string openbox = VelkTest::FindProgram("openbox");
        if (xvfb.empty() || (windowManager && openbox.empty())) {
            FAIL() << "needs " << (xvfb.empty() ? "Xvfb (Debian package xvfb)" : "openbox (Debian package openbox)")
                   << "; scripts/install-deps.sh installs it";
        }
        std::string why;
        ASSERT_TRUE(m_xvfb.Start(xvfb, why, "1024x768x24")) << why;
        m_user = std::make_unique<VelkTest::CXUser>(m_xvfb.Display());
        ASSERT_TRUE(m_user->IsConnected());
        m_user->SetResources("Xft.dpi:\t" + std::to_string(dpi) + "\n");
        if (windowManager) {
            ASSERT_TRUE(m_openbox.Start(openbox, m_xvfb.Display(), why)) << why;
        }
        if (staleAnnouncement) {
            xcb_connection_t* c = m_user->Connection();
            const xcb_window_t gone = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, gone, m_user->Root(), -10, -10, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, gone, m_user->Atom("_NET_SUPPORTING_WM_CHECK"),
                                XCB_ATOM_WINDOW, 32, 1, &gone);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_user->Root(), m_user->Atom("_NET_SUPPORTING_WM_CHECK"),
                                XCB_ATOM_WINDOW, 32, 1, &gone);
            xcb_destroy_window(c, gone);
            m_user->Sync();
        }
        m_previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        m_aware = true;
        ASSERT_TRUE(X11::Connect(m_xvfb.Display().c_str(), &why)) << why;
        X11::PublishReady();
        ASSERT_EQ(X11::DisplayDpi(), UINT(dpi));
        m_scale = dpi / 96.0;
    }

    void TearDown() override
    {
        for (HWND w : m_windows)
            if (IsWindow(w))
                DestroyWindow(w);
        X11::Disconnect();
        if (m_aware)
            SetThreadDpiAwarenessContext(m_previous);
        g_seen = nullptr;
        g_placing = nullptr;
        m_watcher.reset();
        m_user.reset();
        m_openbox.Stop();
        m_xvfb.Stop();
        GuiTest::TearDown();
    }

    int S(int length) const { return int(length * m_scale + 0.5); }

    HWND Make(const char16_t* title, DWORD style, RECT r, COLORREF colour, HWND owner = nullptr,
              const char16_t* className = u"Velk::Test::X11Desktop")
    {
        static const bool registered = [] {
            const std::pair<const char16_t*, WNDPROC> classes[] = {{u"Velk::Test::X11Desktop", PlainProc},
                                                                   {u"Velk::Test::X11CostlyKeys", CostlyKeysProc},
                                                                   {u"Velk::Test::X11PlacedLater", PlacedLaterProc}};
            bool all = true;
            for (const auto& [name, proc] : classes) {
                WNDCLASSEXW wc {};
                wc.cbSize = sizeof wc;
                wc.lpfnWndProc = proc;
                wc.lpszClassName = name;
                all = all && RegisterClassExW(&wc) != 0;
            }
            return all;
        }();
        EXPECT_TRUE(registered);
        HWND w = CreateWindowExW(0, className, title, style, S(r.left), S(r.top), S(r.right - r.left),
                                 S(r.bottom - r.top), owner, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(w, GWLP_USERDATA, LONG_PTR(colour));
        m_windows.push_back(w);
        return w;
    }

    template <class F>
    bool PumpLive(F condition, int seconds = kLiveWait)
    {
        return VelkTest::PumpLiveUntil(condition, seconds);
    }

    void PumpFor(int milliseconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        PumpLive([&] { return std::chrono::steady_clock::now() >= until; });
    }

    // Pumps until the window shows ready for input (bounded).
    bool WaitReady(HWND w)
    {
        return PumpLive([&] { return X11::WindowOf(w) && m_user->IsReady(X11::WindowOf(w)); });
    }

    // The client area of a stand-in window on the screen.
    static VelkTest::CXUser::SPlace ClientPlace(HWND w)
    {
        RECT client {};
        GetClientRect(w, &client);
        POINT origin {0, 0};
        ClientToScreen(w, &origin);
        return {origin.x, origin.y, client.right, client.bottom};
    }

    static bool Same(const VelkTest::CXUser::SPlace& a, const VelkTest::CXUser::SPlace& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    static bool SameRect(const RECT& a, const RECT& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }

    // Where among the root's windows (bottom first) a top-level window's
    // frame stands (-1: nowhere).
    int StackIndex(xcb_window_t window)
    {
        const std::vector<xcb_window_t> stack = m_user->Children(m_user->Root());
        const auto it = std::find(stack.begin(), stack.end(), m_user->FrameOf(window));
        return it == stack.end() ? -1 : int(it - stack.begin());
    }

    // A window-valued property of a window (0: none).
    uint32_t WindowProperty(xcb_window_t w, const char* name)
    {
        auto* r = xcb_get_property_reply(m_user->Connection(),
                                         xcb_get_property(m_user->Connection(), 0, w, m_user->Atom(name), XCB_ATOM_WINDOW, 0, 1),
                                         nullptr);
        const uint32_t value = r && xcb_get_property_value_length(r) == 4 ? *static_cast<const uint32_t*>(xcb_get_property_value(r)) : 0;
        std::free(r);
        return value;
    }

    // The window manager's active window is this one.
    bool ActiveIs(xcb_window_t w) { return WindowProperty(m_user->Root(), "_NET_ACTIVE_WINDOW") == w; }

    std::vector<uint32_t> SizeHints(xcb_window_t window)
    {
        std::vector<uint32_t> out;
        auto* r = xcb_get_property_reply(m_user->Connection(),
                                         xcb_get_property(m_user->Connection(), 0, window, XCB_ATOM_WM_NORMAL_HINTS,
                                                          XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                                         nullptr);
        if (r && r->format == 32) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            out.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return out;
    }

    // A window a modal dialog blocks, over another window: a click on it and
    // the window manager's close given to it are dropped (nothing reaches it
    // or the window below, nor is done once the dialog is gone), and the
    // dialog keeps the keys: Alt+F4 typed over the blocked window closes
    // the dialog, not a window below.
    void BlockedWindowDropsItsInputAndTheDialogKeepsItsKeys()
    {
        SSeen seen;
        g_seen = &seen;
        HWND below = Make(u"Below", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {20, 20, 460, 360}, RGB(90, 40, 40));
        ASSERT_TRUE(WaitReady(below));
        HWND owner = Make(u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {40, 40, 340, 260}, RGB(40, 60, 90));
        ASSERT_TRUE(WaitReady(owner));
        // The owner stands over the window below on the screen, where the
        // click goes (openbox may map a window that did not take the focus
        // under the active one).
        SetForegroundWindow(owner);
        ASSERT_TRUE(PumpLive([&] { return StackIndex(X11::WindowOf(owner)) > StackIndex(X11::WindowOf(below)); }, 10))
            << "the owner never stood over the window below";
        HWND dialog = Make(u"Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {480, 60, 680, 200},
                           RGB(200, 200, 200), owner);
        EnableWindow(owner, FALSE);
        SetForegroundWindow(dialog);
        ASSERT_TRUE(WaitReady(dialog));
        const xcb_window_t ownerX = X11::WindowOf(owner);

        m_user->Click(ownerX, S(60), S(60));
        m_user->RequestClose(ownerX);
        PumpFor(300);
        EXPECT_EQ(seen.presses, 0) << "a click on the blocked window reached a window";
        EXPECT_EQ(GetActiveWindow(), dialog) << "the click took the activation from the dialog";

        // Alt+F4 with the pointer still over the blocked window.
        m_user->MoveTo(ownerX, S(80), S(80));
        m_user->AltF4();
        ASSERT_TRUE(PumpLive([&] { return !IsWindow(dialog); }, 10)) << "the dialog lost its keys";
        EnableWindow(owner, TRUE);
        StandIn::DiscardQuit();
        PumpFor(300);
        EXPECT_TRUE(IsWindow(owner)) << "the close given while it was blocked was done afterwards";
        EXPECT_TRUE(IsWindow(below));
        EXPECT_EQ(seen.presses, 0);
        EXPECT_EQ(X11::ErrorCount(), 0);
    }

    VelkTest::CXvfb m_xvfb;
    VelkTest::COpenbox m_openbox;
    std::unique_ptr<VelkTest::CXUser> m_user;
    std::unique_ptr<VelkTest::CXUser> m_watcher;
    std::vector<HWND> m_windows;
    DPI_AWARENESS_CONTEXT m_previous = nullptr;
    bool m_aware = false;
    double m_scale = 1.0;
};

class X11KeyStateTest : public X11DesktopTest, public ::testing::WithParamInterface<int>
{
};

// Alt+F4 closes a dialog while its keys are down; their releases go where
// the pointer went (the desktop, without a window manager): the owner's next
// press is no Alt+click, and the next dialog closes on Alt+F4 at once (a
// held F4 would make its press a repeat).
TEST_P(X11KeyStateTest, KeysWhoseReleaseWentElsewhereAreNotLeftHeld)
{
    ASSERT_NO_FATAL_FAILURE(StartDesktop(GetParam(), false));
    SSeen seen;
    g_seen = &seen;
    HWND owner = Make(u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {40, 40, 340, 260}, RGB(40, 60, 90));
    ASSERT_TRUE(WaitReady(owner));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        HWND dialog = Make(u"Settings", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {380, 60, 580, 200},
                           RGB(200, 200, 200), owner);
        SetForegroundWindow(dialog);
        ASSERT_TRUE(WaitReady(dialog));
        const xcb_window_t x = X11::WindowOf(dialog);
        m_user->MoveTo(x, S(20), S(20));
        m_user->Sync();
        constexpr uint32_t kAltL = 0xffe9, kF4 = 0xffc1;
        m_user->Key(kAltL, true);
        m_user->Key(kF4, true);
        m_user->Sync();
        ASSERT_TRUE(PumpLive([&] { return !IsWindow(dialog) && !m_user->IsViewable(x); })) << "Alt+F4 did not close it";
        // The releases go to the desktop: the pointer left the program's windows.
        m_user->MoveTo(m_user->Root(), S(700), S(600));
        m_user->Key(kF4, false);
        m_user->Key(kAltL, false);
        m_user->Sync();
        StandIn::DiscardQuit();
        // The owner's next press.
        const int before = seen.presses;
        m_user->Click(X11::WindowOf(owner), S(50), S(50));
        ASSERT_TRUE(PumpLive([&] { return seen.presses > before; }));
        EXPECT_EQ(seen.altPresses, 0) << "the press came as an Alt+click";
        EXPECT_GE(GetKeyState(VK_MENU), 0);
        EXPECT_GE(GetAsyncKeyState(VK_MENU), 0);
        EXPECT_GE(GetAsyncKeyState(VK_F1 + 3), 0);
    }
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// A key held down repeats: each repeat is a press of a key already down, the
// same input as the first press (so work given an allowance per input gets
// one for the whole hold), and the key is released once. Pressed again after
// its release, it is a new input.
TEST_P(X11KeyStateTest, AHeldKeyIsOneInputTillItsReleaseAndAPressAfterItAnother)
{
    ASSERT_NO_FATAL_FAILURE(StartDesktop(GetParam(), false));
    SSeen seen;
    g_seen = &seen;
    HWND w = Make(u"Keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {40, 40, 340, 260}, RGB(40, 60, 90));
    SetForegroundWindow(w);
    ASSERT_TRUE(WaitReady(w));
    m_user->MoveTo(X11::WindowOf(w), S(50), S(50));
    m_user->Sync();
    // Held past the server's repeat delay (660 ms), a few repeats at 25 a second.
    m_user->Key(kKeyA, true);
    PumpFor(1500);
    m_user->Key(kKeyA, false);
    m_user->Sync();
    ASSERT_TRUE(PumpLive([&] { return seen.keyUps > 0; })) << "the release never came";
    PumpFor(100);
    ASSERT_GE(seen.keys, 3) << "the key did not repeat";
    EXPECT_EQ(seen.repeats, seen.keys - 1) << "a repeat came as a press of a key that was up";
    EXPECT_EQ(std::count(seen.keyInputs.begin(), seen.keyInputs.end(), seen.keyInputs.front()), seen.keys)
        << "a repeat started an input of its own";
    EXPECT_EQ(seen.keyUps, 1) << "the held key was released between its repeats";

    // Pressed again for real: a new input.
    const int before = seen.keys;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_user->Key(kKeyA, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_user->Key(kKeyA, false);
    m_user->Sync();
    ASSERT_TRUE(PumpLive([&] { return seen.keys > before && seen.keyUps > 1; }));
    EXPECT_NE(seen.keyInputs.back(), seen.keyInputs.front());
    EXPECT_EQ(seen.repeats, before - 1);
    EXPECT_EQ(X11::ErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(AtXftDpi, X11KeyStateTest, ::testing::Values(96, 192));

class X11BareDesktopTest : public X11DesktopTest, public ::testing::WithParamInterface<int>
{
};

// Without a window manager the program's activation raises the window, and
// the windows it owns stand above it again: an owner taken forward from
// under another window does not cover its dialog.
TEST_P(X11BareDesktopTest, AWindowTheProgramActivatesIsRaisedWithItsOwnedWindowsAboveIt)
{
    // A window manager that ended left its announcement on the root, naming
    // a window that is gone: no window manager all the same.
    ASSERT_NO_FATAL_FAILURE(StartDesktop(GetParam(), false, true));
    HWND owner = Make(u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {40, 40, 340, 260}, RGB(40, 60, 90));
    HWND dialog = Make(u"Settings", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {100, 100, 300, 200},
                       RGB(200, 200, 200), owner);
    ASSERT_TRUE(WaitReady(owner));
    ASSERT_TRUE(WaitReady(dialog));
    HWND other = Make(u"Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {20, 20, 420, 320}, RGB(90, 40, 40));
    ASSERT_TRUE(WaitReady(other));
    const auto index = [&](HWND w) { return StackIndex(X11::WindowOf(w)); };
    ASSERT_TRUE(PumpLive([&] { return index(other) > index(owner) && index(other) > index(dialog); }))
        << "the later window does not stand above the others";
    SetForegroundWindow(owner);
    EXPECT_TRUE(PumpLive([&] { return index(owner) > index(other) && index(dialog) > index(owner); }))
        << "stacked " << index(owner) << " (owner), " << index(dialog) << " (dialog), " << index(other) << " (other)";
    EXPECT_EQ(X11::ErrorCount(), 0);
}

TEST_P(X11BareDesktopTest, ABlockedWindowDropsItsInputAndTheDialogKeepsItsKeys)
{
    ASSERT_NO_FATAL_FAILURE(StartDesktop(GetParam(), false));
    BlockedWindowDropsItsInputAndTheDialogKeepsItsKeys();
}

// Keys pressed and released every 10 ms for a second into a window whose each
// press costs 100 ms: the program is behind, so a press still waiting counts
// the next as its repeat, and it has caught up (the last release taken)
// well within a second of the keys' end, not after a press of 100 ms for each
// of them. The window manager's close, given then, ends it within a second.
TEST_P(X11BareDesktopTest, KeysPressedFasterThanTheirHandlersCatchUpAndTheCloseIsAnsweredWithinASecond)
{
    ASSERT_NO_FATAL_FAILURE(StartDesktop(GetParam(), false));
    SSeen seen;
    g_seen = &seen;
    g_costlyKeys = 0;
    HWND w = Make(u"Costly", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {40, 40, 340, 260}, RGB(40, 60, 90), nullptr,
                  u"Velk::Test::X11CostlyKeys");
    SetForegroundWindow(w);
    ASSERT_TRUE(WaitReady(w));
    const xcb_window_t x = X11::WindowOf(w);
    m_user->MoveTo(x, S(50), S(50));
    m_user->Sync();
    std::atomic<bool> typed {false};
    std::chrono::steady_clock::time_point stopped;
    std::thread keys([&] {
        VelkTest::CXUser typist(m_xvfb.Display());
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
            typist.Key(kKeyA, true);
            typist.Key(kKeyA, false);
            typist.Sync();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        stopped = std::chrono::steady_clock::now();
        typed = true;
    });
    // Caught up: the keys' end came, the last release was taken, nothing waits.
    MSG waiting;
    const bool caught = PumpLive([&] {
        return typed.load() && GetKeyState('A') >= 0 && !PeekMessageW(&waiting, nullptr, WM_KEYDOWN, WM_KEYUP, PM_NOREMOVE);
    }, 30);
    keys.join();
    ASSERT_TRUE(caught);
    const auto caughtUp = std::chrono::steady_clock::now() - stopped;
    EXPECT_LT(caughtUp, std::chrono::seconds(1))
        << std::chrono::duration_cast<std::chrono::milliseconds>(caughtUp).count() << " ms behind, " << g_costlyKeys
        << " presses handled";

    m_user->RequestClose(x);
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpLive([&] { return !IsWindow(w); }, 20));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    StandIn::DiscardQuit();
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// A window the program shows and then places (in a posted message, before
// its first paint) is mapped only at that place and once it painted: never
// seen where it stood first, nor blank.
TEST_P(X11BareDesktopTest, AWindowIsMappedOnlyOncePlacedAndPainted)
{
    ASSERT_NO_FATAL_FAILURE(StartDesktop(GetParam(), false));
    SPlacing placing;
    placing.user = m_user.get();
    placing.place = RECT{S(340), S(60), S(340 + 160), S(60 + 120)};
    g_placing = &placing;
    HWND owner = Make(u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {20, 20, 320, 260}, RGB(40, 60, 90));
    ASSERT_TRUE(WaitReady(owner));
    HWND w = Make(u"Placed", WS_POPUP | WS_CAPTION | WS_SYSMENU, {30, 30, 230, 180}, RGB(200, 60, 60), owner,
                  u"Velk::Test::X11PlacedLater");
    ShowWindow(w, SW_SHOWNOACTIVATE);
    PostMessageW(w, kPlace, 0, 0);
    ASSERT_TRUE(WaitReady(w));
    const xcb_window_t x = X11::WindowOf(w);
    EXPECT_FALSE(placing.viewableWhenPlaced) << "mapped where it stood before the program placed it";
    EXPECT_FALSE(placing.viewableAtFirstPaint) << "mapped before its first paint";
    EXPECT_TRUE(Same(m_user->Place(x), ClientPlace(w)));
    RECT client {};
    GetClientRect(w, &client);
    const std::vector<uint32_t> pixels = m_user->Pixels(x, client.right, client.bottom);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels[pixels.size() / 2], 0xC83C3Cu) << "not its picture";
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// Without a window manager the focus follows the pointer: after a click on
// a window beside a modal dialog (a plug-in's editor beside the slot's
// dialog: its own content of another client's, or the editor itself), keys
// went to the editor. They reach the dialog, and the editor's content none.
TEST_P(X11BareDesktopTest, KeysAfterAClickOnAWindowBesideAModalDialogReachTheDialog)
{
    // Every window fits the screen at 192 DPI too.
    ASSERT_NO_FATAL_FAILURE(StartDesktop(GetParam(), false));
    SSeen seen;
    g_seen = &seen;
    HWND owner = Make(u"Slot", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 10, 210, 190}, RGB(40, 60, 90));
    ASSERT_TRUE(WaitReady(owner));
    HWND editor = Make(u"Editor", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {220, 10, 500, 370},
                       RGB(90, 40, 40), owner);
    ASSERT_TRUE(WaitReady(editor));
    const xcb_window_t editorX = X11::WindowOf(editor);
    m_watcher = std::make_unique<VelkTest::CXUser>(m_xvfb.Display());
    xcb_connection_t* plugin = m_watcher->Connection();
    const xcb_window_t content = xcb_generate_id(plugin);
    const uint32_t mask[] = {XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(plugin, XCB_COPY_FROM_PARENT, content, editorX, int16_t(S(100)), 0, uint16_t(S(150)),
                      uint16_t(S(300)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      mask);
    xcb_map_window(plugin, content);
    m_watcher->Sync();

    HWND dialog = Make(u"Audio I/O", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {20, 40, 200, 170},
                       RGB(200, 200, 200), owner);
    EnableWindow(owner, FALSE);
    SetForegroundWindow(dialog);
    ASSERT_TRUE(WaitReady(dialog));
    PumpFor(100);
    int pressed = 0, keyed = 0;
    const auto pluginSaw = [&] {
        while (xcb_generic_event_t* e = xcb_poll_for_event(plugin)) {
            pressed += (e->response_type & 0x7F) == XCB_BUTTON_PRESS;
            keyed += (e->response_type & 0x7F) == XCB_KEY_PRESS;
            std::free(e);
        }
        return pressed;
    };
    struct SCase
    {
        const char* what;
        xcb_window_t window;
        std::function<bool()> reached;
    };
    const SCase cases[] = {
        {"the plug-in's content", content, [&] { return pluginSaw() > 0; }},
        {"the editor itself", editorX, [&] { return seen.presses > 0; }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_user->Click(c.window, S(50), S(100));
        ASSERT_TRUE(PumpLive(c.reached)) << "the click never reached it";
        const int keysBefore = seen.keys;
        // The pointer stays over what was clicked.
        m_user->Key(0xFF1B, true);
        m_user->Key(0xFF1B, false);
        m_user->Sync();
        EXPECT_TRUE(PumpLive([&] { return seen.keys > keysBefore; }, 10)) << "Escape never reached the dialog";
        PumpFor(100);
        pluginSaw();
        EXPECT_EQ(keyed, 0) << "the editor's content took the key";
        EXPECT_EQ(GetActiveWindow(), dialog);
    }
    EnableWindow(owner, TRUE);
    EXPECT_EQ(X11::ErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(AtXftDpi, X11BareDesktopTest, ::testing::Values(96, 192));

class X11OpenboxTest : public X11DesktopTest, public ::testing::WithParamInterface<int>
{
};

// A fixed-size window stands where the program put it, its frame on the
// screen, its hints telling its size; a size the program gives it later is
// taken (the hints told first), and a resizable window follows the size the
// window manager gives it.
TEST_P(X11OpenboxTest, WindowsKeepTheirPlaceTellTheirSizeAndFollowTheWindowManagersResize)
{
    ASSERT_NO_FATAL_FAILURE(StartDesktop(GetParam(), true));
    HWND fixed = Make(u"Fixed", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {60, 50, 360, 250}, RGB(90, 40, 40));
    ASSERT_TRUE(WaitReady(fixed));
    const xcb_window_t x = X11::WindowOf(fixed);
    // Managed: in a frame of the window manager's, which stands on the screen.
    ASSERT_TRUE(PumpLive([&] { return m_user->FrameOf(x) != x; }, 60)) << "openbox never framed it";
    ASSERT_TRUE(PumpLive([&] { return Same(m_user->Place(x), ClientPlace(fixed)); }))
        << "the program's window and the X window stand apart";
    const VelkTest::CXUser::SPlace frame = m_user->Place(m_user->FrameOf(x));
    EXPECT_GE(frame.x, 0);
    EXPECT_GE(frame.y, 0);
    EXPECT_LE(frame.x + frame.width, 1024);
    EXPECT_LE(frame.y + frame.height, 768);
    // Near where the program put it (the frame's edge and title come in between).
    EXPECT_LE(std::abs(m_user->Place(x).x - S(60)), S(40));
    EXPECT_LE(std::abs(m_user->Place(x).y - S(50)), S(60));
    const auto hintsTell = [&](int width, int height) {
        const std::vector<uint32_t> hints = SizeHints(x);
        return hints.size() >= 9 && (hints[0] & (16 | 32)) == (16 | 32) && int(hints[5]) == width &&
               int(hints[6]) == height && int(hints[7]) == width && int(hints[8]) == height;
    };
    RECT client {};
    GetClientRect(fixed, &client);
    EXPECT_TRUE(hintsTell(client.right, client.bottom));

    // The program makes it larger (an editor grown to its view).
    RECT outer {};
    GetWindowRect(fixed, &outer);
    SetWindowPos(fixed, nullptr, 0, 0, outer.right - outer.left + S(120), outer.bottom - outer.top + S(60),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(fixed, &client);
    EXPECT_TRUE(PumpLive([&] {
        const VelkTest::CXUser::SPlace now = m_user->Place(x);
        return now.width == client.right && now.height == client.bottom;
    })) << "openbox kept it at " << m_user->Place(x).width << "x" << m_user->Place(x).height << ", not "
        << client.right << "x" << client.bottom;
    EXPECT_TRUE(hintsTell(client.right, client.bottom));
    GetClientRect(fixed, &client);
    EXPECT_EQ(m_user->Place(x).width, client.right) << "the window manager's size came back to the program";

    // The window manager sizes a resizable window (as a drag on its edge does).
    HWND sizable = Make(u"Sizable", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {420, 80, 720, 300}, RGB(40, 90, 40));
    ASSERT_TRUE(WaitReady(sizable));
    const xcb_window_t y = X11::WindowOf(sizable);
    ASSERT_TRUE(PumpLive([&] { return m_user->FrameOf(y) != y && Same(m_user->Place(y), ClientPlace(sizable)); }));
    xcb_client_message_event_t resize {};
    resize.response_type = XCB_CLIENT_MESSAGE;
    resize.format = 32;
    resize.window = y;
    resize.type = m_user->Atom("_NET_MOVERESIZE_WINDOW");
    // NorthWest gravity, width and height given, asked by a pager (source 2).
    resize.data.data32[0] = 1 | (1u << 10) | (1u << 11) | (2u << 12);
    resize.data.data32[3] = uint32_t(S(200));
    resize.data.data32[4] = uint32_t(S(150));
    xcb_send_event(m_user->Connection(), 0, m_user->Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&resize));
    m_user->Sync();
    EXPECT_TRUE(PumpLive([&] {
        RECT c {};
        GetClientRect(sizable, &c);
        return c.right == S(200) && c.bottom == S(150) && Same(m_user->Place(y), ClientPlace(sizable));
    })) << "the program's window did not follow the window manager's size";
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// The frame's close button of a dialog (the rightmost button of its title
// bar, openbox's default layout) closes it as the close box does; the dialog
// stayed above its owner when the owner was clicked, and afterwards the owner
// has the focus again: the keys typed next go to it.
TEST_P(X11OpenboxTest, ADialogStaysAboveItsOwnerClosesFromTheFramesCloseButtonAndGivesTheFocusBack)
{
    ASSERT_NO_FATAL_FAILURE(StartDesktop(GetParam(), true));
    SSeen seen;
    g_seen = &seen;
    HWND owner = Make(u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {40, 40, 440, 340}, RGB(40, 60, 90));
    ASSERT_TRUE(WaitReady(owner));
    const xcb_window_t ownerX = X11::WindowOf(owner);
    ASSERT_TRUE(PumpLive([&] { return m_user->FrameOf(ownerX) != ownerX; }));
    HWND dialog = Make(u"Settings", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {120, 120, 340, 260},
                       RGB(200, 200, 200), owner);
    SetForegroundWindow(dialog);
    ASSERT_TRUE(WaitReady(dialog));
    const xcb_window_t dialogX = X11::WindowOf(dialog);
    ASSERT_TRUE(PumpLive([&] { return m_user->FrameOf(dialogX) != dialogX; }));

    // A click on the owner raises it, but not over its dialog.
    m_user->Click(ownerX, S(10), S(10));
    PumpLive([&] { return seen.presses > 0; });
    EXPECT_GT(StackIndex(dialogX), StackIndex(ownerX)) << "the dialog went below its owner";

    // The close button: the rightmost small window in the frame's title
    // (the row above the dialog's client area).
    const xcb_window_t frame = m_user->FrameOf(dialogX);
    const VelkTest::CXUser::SPlace client = m_user->Place(dialogX);
    xcb_window_t close = 0;
    int rightmost = -1;
    std::vector<xcb_window_t> pending = m_user->Children(frame);
    while (!pending.empty()) {
        const xcb_window_t w = pending.back();
        pending.pop_back();
        const std::vector<xcb_window_t> children = m_user->Children(w);
        pending.insert(pending.end(), children.begin(), children.end());
        const VelkTest::CXUser::SPlace p = m_user->Place(w);
        if (w != dialogX && m_user->IsViewable(w) && p.y + p.height <= client.y && p.width <= 40 && p.height <= 40 &&
            p.width >= 6 && p.height >= 6 && p.x > rightmost) {
            rightmost = p.x;
            close = w;
        }
    }
    ASSERT_NE(close, 0u) << "no button in the dialog's title bar";
    const VelkTest::CXUser::SPlace button = m_user->Place(close);
    m_user->MoveTo(close, button.width / 2, button.height / 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    m_user->Button(1, true);
    m_user->Button(1, false);
    m_user->Sync();
    ASSERT_TRUE(PumpLive([&] { return !IsWindow(dialog); })) << "the close button did not close the dialog";
    StandIn::DiscardQuit();

    // The focus is the owner's again: the next key goes there.
    EXPECT_TRUE(PumpLive([&] { return GetActiveWindow() == owner; })) << "the owner is not active";
    const int keys = seen.keys;
    m_user->Key(kKeyA, true);
    m_user->Key(kKeyA, false);
    m_user->Sync();
    EXPECT_TRUE(PumpLive([&] { return seen.keys > keys; })) << "the typed key did not reach the owner";
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// A captionless popup the program marks as a dialog is framed and transient
// for its owner (not an override-redirect window); a window the program
// makes active again, after the user took its owner forward, is the window
// manager's active window too.
TEST_P(X11OpenboxTest, AMarkedPopupIsAFramedDialogAndTheProgramsActivationReachesTheWindowManager)
{
    ASSERT_NO_FATAL_FAILURE(StartDesktop(GetParam(), true));
    HWND owner = Make(u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {40, 40, 440, 340}, RGB(40, 60, 90));
    ASSERT_TRUE(WaitReady(owner));
    const xcb_window_t ownerX = X11::WindowOf(owner);
    ASSERT_TRUE(PumpLive([&] { return m_user->FrameOf(ownerX) != ownerX; }));
    // The owner settled as openbox's active window: no focus of its still
    // to come takes the activation from the box.
    ASSERT_TRUE(PumpLive([&] { return ActiveIs(ownerX) && GetActiveWindow() == owner; }, 10));
    // What the root is told (client messages to it, windows framed), seen
    // from a connection of its own.
    m_watcher = std::make_unique<VelkTest::CXUser>(m_xvfb.Display());
    const uint32_t substructure = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_watcher->Connection(), m_watcher->Root(), XCB_CW_EVENT_MASK, &substructure);
    m_watcher->Sync();
    HWND box = Make(u"Box", WS_POPUP | WS_BORDER | WS_SYSMENU, {120, 120, 340, 260}, RGB(200, 200, 200), owner);
    X11::ShowAsDialog(box);
    // openbox held still while the box is shown: the program's activation
    // comes before openbox frames it.
    m_openbox.Pause();
    ShowWindow(box, SW_SHOW);
    const xcb_atom_t activeWindow = m_user->Atom("_NET_ACTIVE_WINDOW");
    bool framed = false, askedWhenFramed = false, askedBefore = false;
    const auto read = [&] {
        while (auto* e = xcb_poll_for_event(m_watcher->Connection())) {
            const uint8_t type = e->response_type & 0x7F;
            const xcb_window_t boxNow = X11::WindowOf(box);
            if (type == XCB_REPARENT_NOTIFY) {
                const auto* r = reinterpret_cast<const xcb_reparent_notify_event_t*>(e);
                if (r->window == boxNow)
                    framed = r->parent != m_user->Root();
            } else if (type == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
                if (m->window == boxNow && m->type == activeWindow) {
                    askedWhenFramed = askedWhenFramed || framed;
                    askedBefore = askedBefore || !framed;
                }
            }
            std::free(e);
        }
    };
    const bool askedEarly = PumpLive([&] {
        read();
        return askedBefore;
    }, 10);
    m_openbox.Resume();
    ASSERT_TRUE(askedEarly) << "the program's activation was not asked while openbox was held";
    ASSERT_TRUE(WaitReady(box));
    const xcb_window_t boxX = X11::WindowOf(box);
    EXPECT_TRUE(PumpLive([&] { return m_user->FrameOf(boxX) != boxX; }, 10)) << "openbox did not frame it";
    auto* a = xcb_get_window_attributes_reply(m_user->Connection(), xcb_get_window_attributes(m_user->Connection(), boxX),
                                              nullptr);
    EXPECT_TRUE(a && !a->override_redirect);
    std::free(a);
    EXPECT_EQ(WindowProperty(boxX, "WM_TRANSIENT_FOR"), ownerX);
    // Asked before openbox framed the box (which may drop it), the
    // activation is asked again once it did: in the order the display tells
    // them, a request for the box follows its reparenting.
    EXPECT_TRUE(PumpLive([&] {
        read();
        return askedWhenFramed;
    }, 10)) << "the activation was not asked again for the framed box";
    EXPECT_TRUE(PumpLive([&] { return ActiveIs(boxX); }, 10)) << "the shown box is not active";

    // The person takes the owner forward by its title bar; the program then
    // makes the box active again.
    const xcb_window_t frame = m_user->FrameOf(ownerX);
    const VelkTest::CXUser::SPlace outer = m_user->Place(frame);
    m_user->Click(frame, outer.width / 2, std::max(1, (m_user->Place(ownerX).y - outer.y) / 2));
    ASSERT_TRUE(PumpLive([&] { return ActiveIs(ownerX) && GetActiveWindow() == owner; }, 10))
        << "a click on the owner's title bar did not make it active";
    SetForegroundWindow(box);
    EXPECT_TRUE(PumpLive([&] { return ActiveIs(boxX); }, 10)) << "the window manager did not follow the program";
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// openbox's focus lags the program's activation: a focus it gives before it
// read the program's request (as the focus it gives a window it framed a
// moment ago) does not end as the active window, and the program's last
// activation is the one that stands, on the display and in the program.
TEST_P(X11OpenboxTest, AFocusGivenBeforeTheProgramsActivationWasReadDoesNotUndoIt)
{
    ASSERT_NO_FATAL_FAILURE(StartDesktop(GetParam(), true));
    HWND first = Make(u"First", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {20, 20, 320, 220}, RGB(40, 60, 90));
    ASSERT_TRUE(WaitReady(first));
    HWND second = Make(u"Second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {360, 20, 660, 220}, RGB(90, 40, 40));
    ASSERT_TRUE(WaitReady(second));
    const xcb_window_t firstX = X11::WindowOf(first), secondX = X11::WindowOf(second);
    ASSERT_TRUE(PumpLive([&] { return ActiveIs(secondX) && GetActiveWindow() == second; }, 10));
    // openbox held still: the program makes the first window active, and a
    // focus on the second comes before openbox reads that.
    m_openbox.Pause();
    SetForegroundWindow(first);
    PumpFor(100);
    xcb_connection_t* c = m_user->Connection();
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_NONE, XCB_CURRENT_TIME);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, secondX, XCB_CURRENT_TIME);
    m_user->Sync();
    PumpFor(200);
    m_openbox.Resume();
    EXPECT_TRUE(PumpLive([&] { return ActiveIs(firstX) && GetActiveWindow() == first; }, 10));
    PumpFor(500);
    EXPECT_TRUE(ActiveIs(firstX)) << "the stale focus was answered with a request after the program's";
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// A window made again where the last one stood (an editor made anew at its
// stored place) stands there each time: the window manager's frame goes
// around the place asked, it does not take it as the frame's.
TEST_P(X11OpenboxTest, AWindowMadeAgainWhereTheLastStoodKeepsThatPlace)
{
    ASSERT_NO_FATAL_FAILURE(StartDesktop(GetParam(), true));
    HWND owner = Make(u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {20, 20, 320, 220}, RGB(40, 60, 90));
    ASSERT_TRUE(WaitReady(owner));
    RECT asked {S(280), S(120), S(480), S(260)};
    const RECT first = asked;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        HWND editor = Make(u"Editor", WS_POPUP | WS_CAPTION | WS_SYSMENU, {0, 0, 200, 140}, RGB(90, 40, 40), owner);
        SetWindowPos(editor, nullptr, asked.left, asked.top, asked.right - asked.left, asked.bottom - asked.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(editor, SW_SHOWNOACTIVATE);
        ASSERT_TRUE(WaitReady(editor));
        const xcb_window_t x = X11::WindowOf(editor);
        ASSERT_TRUE(PumpLive([&] { return m_user->FrameOf(x) != x && Same(m_user->Place(x), ClientPlace(editor)); }))
            << "openbox never framed it";
        // What the window manager tells later reaches the program too.
        PumpFor(300);
        GetWindowRect(editor, &asked);
        EXPECT_TRUE(SameRect(asked, first)) << "made at " << first.left << "," << first.top << ", it stands at "
                                            << asked.left << "," << asked.top;
        DestroyWindow(editor);
        ASSERT_TRUE(PumpLive([&] { return !m_user->IsViewable(x); }));
    }
    EXPECT_EQ(X11::ErrorCount(), 0);
}

TEST_P(X11OpenboxTest, ABlockedWindowDropsItsInputAndTheDialogKeepsItsKeys)
{
    ASSERT_NO_FATAL_FAILURE(StartDesktop(GetParam(), true));
    BlockedWindowDropsItsInputAndTheDialogKeepsItsKeys();
}

// A window beside a modal dialog (owned by the window the dialog blocks, as a
// plug-in's editor beside the slot's dialog), clicked where it stands clear of
// the dialog: on content of another client's (a plug-in's own editor), or on
// the window itself (the slot's generic editor), which the click also
// activates in the program. openbox raises and focuses it; the dialog comes
// back above it and stays the active window.
TEST_P(X11OpenboxTest, AModalDialogStaysAboveAWindowBesideItThatTheUserClicks)
{
    ASSERT_NO_FATAL_FAILURE(StartDesktop(GetParam(), true));
    SSeen seen;
    g_seen = &seen;
    HWND owner = Make(u"Slot", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {40, 40, 440, 340}, RGB(40, 60, 90));
    ASSERT_TRUE(WaitReady(owner));
    HWND editor = Make(u"Editor", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {300, 80, 700, 400},
                       RGB(90, 40, 40), owner);
    ASSERT_TRUE(WaitReady(editor));
    const xcb_window_t editorX = X11::WindowOf(editor);
    ASSERT_TRUE(PumpLive([&] { return m_user->FrameOf(editorX) != editorX; })) << "openbox never framed the editor";
    // Content of the plug-in's own connection over the editor's right half.
    m_watcher = std::make_unique<VelkTest::CXUser>(m_xvfb.Display());
    xcb_connection_t* plugin = m_watcher->Connection();
    const xcb_window_t content = xcb_generate_id(plugin);
    const uint32_t mask[] = {XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(plugin, XCB_COPY_FROM_PARENT, content, editorX, int16_t(S(200)), 0, uint16_t(S(200)),
                      uint16_t(S(320)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      mask);
    xcb_map_window(plugin, content);
    m_watcher->Sync();

    HWND dialog = Make(u"Audio I/O", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {80, 100, 280, 240},
                       RGB(200, 200, 200), owner);
    EnableWindow(owner, FALSE);
    SetForegroundWindow(dialog);
    ASSERT_TRUE(WaitReady(dialog));
    const xcb_window_t dialogX = X11::WindowOf(dialog);
    const auto dialogOnTop = [&] {
        return m_user->FrameOf(dialogX) != dialogX && StackIndex(dialogX) > StackIndex(editorX) && ActiveIs(dialogX);
    };
    ASSERT_TRUE(PumpLive(dialogOnTop)) << "the dialog never stood above the editor";

    bool pressed = false;
    const auto pluginPressed = [&] {
        while (xcb_generic_event_t* e = xcb_poll_for_event(plugin)) {
            pressed = pressed || (e->response_type & 0x7F) == XCB_BUTTON_PRESS;
            std::free(e);
        }
        return pressed;
    };
    struct SCase
    {
        const char* what;
        xcb_window_t window;
        std::function<bool()> reached;
    };
    const SCase cases[] = {
        {"the plug-in's content", content, pluginPressed},
        {"the editor itself", editorX, [&] { return seen.presses > 0; }},
    };
    for (const SCase& c : cases) {
        // Once the click has reached it, openbox has taken it (raised and
        // focused the editor).
        m_user->Click(c.window, S(100), S(200));
        ASSERT_TRUE(PumpLive(c.reached)) << "the click never reached " << c.what;
        EXPECT_TRUE(PumpLive(dialogOnTop)) << "the editor stayed over the modal dialog after a click on " << c.what;
        EXPECT_EQ(GetActiveWindow(), dialog) << c.what;
    }
    EnableWindow(owner, TRUE);
    EXPECT_EQ(X11::ErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(AtXftDpi, X11OpenboxTest, ::testing::Values(96, 192));

} // namespace
