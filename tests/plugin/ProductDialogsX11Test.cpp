// The product window's dialogs on a desktop of their own (Xvfb 1600 x 1200 at
// 96 or 192 DPI) under openbox, with the person's mouse and keys through
// XTest: the settings dialog's file dialog is owned by it (above it after a
// click on it, its Cancel not taken meanwhile), the about box is a framed
// dialog that is active and closes on Alt+F4, windows the user may not size
// say so in their size hints, and a set-up dialog's command chosen again
// makes that dialog active.
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CPluginHostFrame.h"
#include "core/system/CMutexThreadInvoker.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinUser.h"
#include "platform/x11/X11Presenter.h"
#include "tests/plugin/PluginCoreFixture.h"
#include "tests/support/LiveLoop.h"
#include "tests/support/Openbox.h"
#include "tests/support/Watchdog.h"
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

using namespace Velk::Audio::Plugin;
namespace StandIn = Velk::Platform::Test;
namespace X11 = Velk::Platform::X11;
using Clock = std::chrono::steady_clock;

namespace {

// The value below the knob of Send Gain in the factory skin (Out Gain's on the
// same row), and the row of "Control Settings..." in their menus.
constexpr int kSendX = 66, kSendValueY = 200, kOutX = 455;
constexpr int kControlSettingsRow = 3;

void Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// A place of a child window in its top-level window's client area.
struct SOffset
{
    int x = 0, y = 0;
};

class ProductDialogsX11Test : public VelkPluginTest::PluginCoreFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        const std::string xvfb = VelkTest::FindXvfb();
        const std::string openbox = VelkTest::FindProgram("openbox");
        if (xvfb.empty() || openbox.empty()) {
            FAIL() << "needs " << (xvfb.empty() ? "Xvfb (Debian package xvfb)" : "openbox (Debian package openbox)")
                   << "; scripts/install-deps.sh installs it";
        }
        std::string why;
        ASSERT_TRUE(m_xvfb.Start(xvfb, why, "1600x1200x24")) << why;
        m_user = std::make_unique<VelkTest::CXUser>(m_xvfb.Display());
        ASSERT_TRUE(m_user->IsConnected());
        m_user->SetResources("Xft.dpi:\t" + std::to_string(GetParam()) + "\n");
        ASSERT_TRUE(m_openbox.Start(openbox, m_xvfb.Display(), why)) << why;
        m_previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        m_aware = true;
        ASSERT_TRUE(X11::Connect(m_xvfb.Display().c_str(), &why)) << why;
        X11::PublishReady();
        m_scale = GetParam() / 96.0;
        m_thread = GetCurrentThreadId();

        m_core = MakeCore();
        ASSERT_TRUE(m_clock.Create(nullptr));
        ASSERT_TRUE(m_core->LoadPluginModel(m_clock.GetTimerProvider(), &m_modelThread));
        m_gui = dynamic_cast<CAudioPluginSkinGUI*>(m_core->CreatePluginGUI());
        ASSERT_NE(m_gui, nullptr);
        m_gui->GetSkinWidget().GetSkinHost().SetShowMessages(false);
        m_host = std::make_unique<CPluginHostFrame>(*m_gui);
        ASSERT_TRUE(m_host->Open("Corvanel's Vantrel"));
        m_frame = m_host->GetHandle();
        ASSERT_TRUE(VelkTest::PumpLiveUntil(
            [&] { return X11::WindowOf(m_frame) && m_user->IsReady(X11::WindowOf(m_frame)); }, 60))
            << "the product window never showed ready for input";
        m_frameX = X11::WindowOf(m_frame);
        ASSERT_TRUE(VelkTest::PumpLiveUntil([&] { return m_user->FrameOf(m_frameX) != m_frameX; }, 60))
            << "openbox never framed the product window";
    }

    void TearDown() override
    {
        if (m_host)
            m_host->Close();
        m_host.reset();
        m_core.reset();
        m_clock.DestroySystemObject();
        X11::Disconnect();
        if (m_aware)
            SetThreadDpiAwarenessContext(m_previous);
        m_user.reset();
        m_openbox.Stop();
        m_xvfb.Stop();
    }

    int S(int length) const { return int(length * m_scale + 0.5); }

    // Runs a call that opens a modal loop while a person acts on the display
    // on a thread of their own; a person who gives up (or a bound that runs
    // out) ends the loops with a quit.
    void RunWithPerson(const std::function<void()>& modal, const std::function<void(VelkTest::CXUser& hand)>& person)
    {
        std::atomic<bool> done{false};
        std::thread acting([&] {
            VelkTest::CXUser hand(m_xvfb.Display());
            person(hand);
            done = true;
            // Whatever is still up goes.
            for (int i = 0; i < 200 && m_running.load(); ++i) {
                PostThreadMessageW(m_thread, WM_QUIT, 0, 0);
                Pause(50);
            }
        });
        {
            const VelkTest::CWatchdog watchdog("the dialogs to close", std::chrono::seconds(150),
                                               [this] { PostThreadMessageW(m_thread, WM_QUIT, 0, 0); });
            m_running = true;
            modal();
            m_running = false;
        }
        // The display follows what closed while the person looks.
        VelkTest::PumpLiveUntil([&] { return done.load(); }, 60);
        acting.join();
        StandIn::DiscardQuit();
        EXPECT_TRUE(done.load());
    }

    // The program's viewable window (in its frame), ready for input, whose
    // title holds `part` (0: none).
    static xcb_window_t Titled(VelkTest::CXUser& hand, const std::string& part)
    {
        for (const xcb_window_t top : hand.Children(hand.Root())) {
            if (!hand.IsViewable(top))
                continue;
            std::vector<xcb_window_t> candidates{top};
            for (const xcb_window_t inner : hand.Children(top)) {
                candidates.push_back(inner);
                for (const xcb_window_t deeper : hand.Children(inner))
                    candidates.push_back(deeper);
            }
            for (const xcb_window_t w : candidates)
                if (hand.IsViewable(w) && hand.IsReady(w) &&
                    hand.PropertyText(w, "_NET_WM_NAME").find(part) != std::string::npos)
                    return w;
        }
        return 0;
    }

    // A right click on a value of the product window (skin pixels); the menu
    // it opened once ready, or 0.
    xcb_window_t RightClickValue(VelkTest::CXUser& hand, int x, int y, int seconds = 60) const
    {
        hand.MoveTo(m_frameX, S(x), S(y));
        Pause(30);
        hand.Button(3, true);
        hand.Button(3, false);
        hand.Sync();
        return hand.WaitForReady(nullptr, seconds);
    }

    static xcb_window_t WaitTitled(VelkTest::CXUser& hand, const std::string& part, int seconds = 60)
    {
        const auto until = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < until) {
            if (const xcb_window_t w = Titled(hand, part))
                return w;
            Pause(10);
        }
        return 0;
    }

    template <class F>
    static bool WaitUntil(F condition, int seconds = 30)
    {
        return VelkTest::WaitUntil(condition, seconds, 10);
    }

    static uint32_t WindowProperty(VelkTest::CXUser& hand, xcb_window_t window, const char* name)
    {
        auto* r = xcb_get_property_reply(
            hand.Connection(), xcb_get_property(hand.Connection(), 0, window, hand.Atom(name), XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        const uint32_t value = r && r->format == 32 && xcb_get_property_value_length(r) == 4
                                   ? *static_cast<const uint32_t*>(xcb_get_property_value(r))
                                   : 0;
        std::free(r);
        return value;
    }

    // The window openbox holds active.
    static xcb_window_t Active(VelkTest::CXUser& hand) { return WindowProperty(hand, hand.Root(), "_NET_ACTIVE_WINDOW"); }

    // Where among the root's windows (bottom first) a window's frame stands.
    static int StackIndex(VelkTest::CXUser& hand, xcb_window_t window)
    {
        const std::vector<xcb_window_t> stack = hand.Children(hand.Root());
        const auto it = std::find(stack.begin(), stack.end(), hand.FrameOf(window));
        return it == stack.end() ? -1 : int(it - stack.begin());
    }

    // Whether the hints tell min = max = the window's size.
    static bool FixedSizeHints(VelkTest::CXUser& hand, xcb_window_t window, std::string& told)
    {
        auto* r = xcb_get_property_reply(hand.Connection(),
                                         xcb_get_property(hand.Connection(), 0, window, XCB_ATOM_WM_NORMAL_HINTS,
                                                          XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                                         nullptr);
        std::vector<uint32_t> hints;
        if (r && r->format == 32) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            hints.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        const VelkTest::CXUser::SPlace place = hand.Place(window);
        told = "size " + std::to_string(place.width) + "x" + std::to_string(place.height) + ", hints";
        for (uint32_t h : hints)
            told += " " + std::to_string(h);
        return hints.size() >= 9 && (hints[0] & (16 | 32)) == (16 | 32) && int(hints[5]) == place.width &&
               int(hints[7]) == place.width && int(hints[6]) == place.height && int(hints[8]) == place.height;
    }

    // The sizing actions the window manager allows a window ("": none).
    static std::string SizingAllowed(VelkTest::CXUser& hand, xcb_window_t window)
    {
        auto* r = xcb_get_property_reply(hand.Connection(),
                                         xcb_get_property(hand.Connection(), 0, window,
                                                          hand.Atom("_NET_WM_ALLOWED_ACTIONS"), XCB_ATOM_ATOM, 0, 64),
                                         nullptr);
        // A window manager that tells no actions allows anything.
        std::string allowed = r && r->format == 32 && xcb_get_property_value_length(r) > 0 ? "" : "(no list)";
        if (r && r->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
                for (const char* name : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
                    if (atoms[i] == hand.Atom(name))
                        allowed += std::string(allowed.empty() ? "" : " ") + name;
        }
        std::free(r);
        return allowed;
    }

    // The first visible child below a window whose text is `text` (depth first).
    static HWND FindChild(HWND parent, const std::u16string& text)
    {
        for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            WCHAR buffer[64] = {};
            GetWindowTextW(child, buffer, 64);
            if (IsWindowVisible(child) && std::u16string(buffer) == text)
                return child;
            if (HWND inner = FindChild(child, text))
                return inner;
        }
        return nullptr;
    }

    // The middle of a child window in its top-level window's client area.
    static SOffset MiddleOf(HWND child)
    {
        RECT r{};
        GetWindowRect(child, &r);
        POINT origin{0, 0};
        ClientToScreen(GetAncestor(child, GA_ROOT), &origin);
        return {(r.left + r.right) / 2 - origin.x, (r.top + r.bottom) / 2 - origin.y};
    }

    // A step of the modal loops to come, run when they wait, again until it
    // says it is done (bounded).
    static void AddStepUntilDone(const std::function<bool()>& step, int tries = 2000)
    {
        StandIn::AddModalStep(
            [step, tries] {
                if (step() || tries <= 1)
                    return;
                Pause(5);
                AddStepUntilDone(step, tries - 1);
            },
            "a look at the dialog");
    }

    // The visible window owned by the product window (null: none).
    HWND OwnedByProduct() const
    {
        for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (w != m_frame && IsWindowVisible(w) && GetWindow(w, GW_OWNER) == m_frame)
                return w;
        return nullptr;
    }

    // A click on the product's title bar, as a person takes the product
    // forward (nothing of the program's is pressed).
    void ClickTitleBar(VelkTest::CXUser& hand)
    {
        const xcb_window_t frame = hand.FrameOf(m_frameX);
        const VelkTest::CXUser::SPlace outer = hand.Place(frame);
        const VelkTest::CXUser::SPlace client = hand.Place(m_frameX);
        hand.Click(frame, outer.width / 2, std::max(1, (client.y - outer.y) / 2));
    }

    VelkTest::CXvfb m_xvfb;
    VelkTest::COpenbox m_openbox;
    std::unique_ptr<VelkTest::CXUser> m_user;
    DPI_AWARENESS_CONTEXT m_previous = nullptr;
    bool m_aware = false;
    double m_scale = 1.0;
    DWORD m_thread = 0;
    std::atomic<bool> m_running{false};
    Velk::GUI::CFrameWindow m_clock;
    Velk::System::CMutexThreadInvoker m_modelThread;
    std::unique_ptr<CAudioPluginInternalsBase> m_core;
    CAudioPluginSkinGUI* m_gui = nullptr;
    std::unique_ptr<CPluginHostFrame> m_host;
    HWND m_frame = nullptr;
    xcb_window_t m_frameX = 0;
};

// Global Settings... -> Browse...: "Open" is transient for the settings
// dialog and stays above it after a click on it; the settings dialog's
// Cancel is not taken while "Open" is up; Escape closes "Open" alone. The
// product window and the settings dialog tell the window manager that they
// are not to be sized.
TEST_P(ProductDialogsX11Test, TheBrowseDialogIsOwnedByItsSettingsDialogAndFixedWindowsSaySo)
{
    std::string told;
    EXPECT_TRUE(FixedSizeHints(*m_user, m_frameX, told)) << "the product window: " << told;
    EXPECT_EQ(SizingAllowed(*m_user, m_frameX), "") << "openbox lets the product window be sized";

    // Inside the settings dialog's loop: where its buttons are.
    std::atomic<bool> located{false};
    SOffset browse, cancel;
    AddStepUntilDone([&] {
        HWND dialog = OwnedByProduct();
        HWND browseButton = dialog ? FindChild(dialog, u"Browse...") : nullptr;
        HWND cancelButton = dialog ? FindChild(dialog, u"Cancel") : nullptr;
        if (!browseButton || !cancelButton)
            return false;
        browse = MiddleOf(browseButton);
        cancel = MiddleOf(cancelButton);
        located = true;
        return true;
    });
    std::string problem;
    bool settingsStayed = false, openAbove = false, transient = false, openClosedAlone = false, settingsFixed = false;
    RunWithPerson([&] { m_gui->OpenGlobalSettings(); },
                  [&](VelkTest::CXUser& hand) {
                      const xcb_window_t settings = WaitTitled(hand, "Global Settings");
                      if (!settings || !WaitUntil([&] { return located.load(); })) {
                          problem = "the settings dialog did not come up";
                          return;
                      }
                      WaitUntil([&] { return hand.FrameOf(settings) != settings; });
                      settingsFixed = FixedSizeHints(hand, settings, told) && SizingAllowed(hand, settings).empty();
                      hand.Click(settings, browse.x, browse.y);
                      const xcb_window_t open = WaitTitled(hand, "Open");
                      if (!open) {
                          problem = "Browse... opened no file dialog";
                          return;
                      }
                      WaitUntil([&] { return hand.FrameOf(open) != open; });
                      transient = WindowProperty(hand, open, "WM_TRANSIENT_FOR") == settings;
                      // A click on the settings dialog (its tab strip).
                      hand.Click(settings, S(20), S(12));
                      Pause(300);
                      hand.Sync();
                      openAbove = StackIndex(hand, open) > StackIndex(hand, settings);
                      // Its Cancel, while "Open" is up.
                      hand.Click(settings, cancel.x, cancel.y);
                      Pause(300);
                      settingsStayed = hand.IsViewable(settings);
                      // Escape goes to "Open", which closes alone.
                      constexpr uint32_t kEscape = 0xff1b;
                      hand.Key(kEscape, true);
                      hand.Key(kEscape, false);
                      hand.Sync();
                      openClosedAlone = WaitUntil([&] { return !hand.IsViewable(open); }) && hand.IsViewable(settings);
                      // Now its Cancel closes it.
                      Pause(100);
                      hand.Click(settings, cancel.x, cancel.y);
                      if (!WaitUntil([&] { return !hand.IsViewable(settings); }))
                          problem = "the settings dialog's Cancel did not close it once Open was gone";
                  });
    StandIn::ClearModalScript();
    EXPECT_TRUE(problem.empty()) << problem;
    EXPECT_TRUE(transient) << "Open is not transient for the settings dialog";
    EXPECT_TRUE(openAbove) << "a click on the settings dialog put it over Open";
    EXPECT_TRUE(settingsStayed) << "the settings dialog took its Cancel while Open was up";
    EXPECT_TRUE(openClosedAlone) << "Escape did not close Open alone";
    EXPECT_TRUE(settingsFixed) << "the settings dialog: " << told;
    EXPECT_TRUE(IsWindow(m_frame));
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// The about box: a framed dialog (no override-redirect window), transient for
// the product window, active when shown, closed by Alt+F4 (which openbox
// gives the active window) while the product window stays.
TEST_P(ProductDialogsX11Test, TheAboutBoxIsAFramedActiveDialogClosedByAltF4)
{
    std::atomic<uint32_t> boxX{0};
    AddStepUntilDone([&] {
        if (HWND box = OwnedByProduct())
            boxX = X11::WindowOf(box);
        return boxX.load() != 0;
    });
    std::string problem;
    bool framed = false, transient = false, active = false, closed = false;
    bool shown = false;
    RunWithPerson([&] { shown = m_gui->RunSkinAboutDialog(); },
                  [&](VelkTest::CXUser& hand) {
                      if (!WaitUntil([&] { return boxX.load() != 0 && hand.IsReady(boxX.load()); }, 60)) {
                          problem = "the about box did not come up";
                          return;
                      }
                      const xcb_window_t box = boxX.load();
                      framed = WaitUntil([&] { return hand.FrameOf(box) != box; }, 10);
                      transient = WindowProperty(hand, box, "WM_TRANSIENT_FOR") == m_frameX;
                      active = WaitUntil([&] { return Active(hand) == box; }, 10);
                      hand.MoveTo(box, S(20), S(20));
                      Pause(30);
                      hand.AltF4();
                      closed = WaitUntil([&] { return !hand.IsViewable(box); }, 20);
                  });
    StandIn::ClearModalScript();
    ASSERT_TRUE(problem.empty()) << problem;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(framed) << "openbox did not frame the about box";
    EXPECT_TRUE(transient) << "the about box is not transient for the product window";
    EXPECT_TRUE(active) << "the about box is not the active window";
    EXPECT_TRUE(closed) << "Alt+F4 did not close the about box";
    EXPECT_TRUE(IsWindow(m_frame)) << "Alt+F4 closed the product window";
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// "Control Settings..." of Send Gain, the product window taken forward by its
// title bar, then "Control Settings..." again: the open set-up dialog is the
// active window, and the next Alt+F4 closes it, not the product.
TEST_P(ProductDialogsX11Test, ASetUpDialogsCommandChosenAgainMakesItActive)
{
    std::string problem;
    std::atomic<bool> done{false};
    bool productActive = false, dialogActive = false, closed = false;
    std::thread person([&] {
        VelkTest::CXUser hand(m_xvfb.Display());
        const auto chooseControlSettings = [&] {
            const xcb_window_t menu = RightClickValue(hand, kSendX, kSendValueY);
            if (!menu)
                return false;
            hand.Click(menu, S(40), S(2 + kControlSettingsRow * 22 + 11));
            return true;
        };
        xcb_window_t dialog = 0;
        if (chooseControlSettings())
            dialog = WaitTitled(hand, "Input Settings");
        if (!dialog) {
            problem = "no set-up dialog came up";
            done = true;
            return;
        }
        WaitUntil([&] { return hand.FrameOf(dialog) != dialog; });
        {
            // Dragged by its title bar off the control the menu is opened on,
            // as a person moves a dialog that covers what they want to click.
            const xcb_window_t dialogFrame = hand.FrameOf(dialog);
            const VelkTest::CXUser::SPlace outer = hand.Place(dialogFrame);
            const int x = outer.x + outer.width / 2;
            const int y = outer.y + std::max(1, (hand.Place(dialog).y - outer.y) / 2);
            hand.MoveTo(hand.Root(), x, y);
            Pause(30);
            hand.Button(1, true);
            for (int step = 1; step <= 10; ++step) {
                hand.MoveTo(hand.Root(), x + step * S(40), y);
                Pause(15);
            }
            hand.Button(1, false);
            hand.Sync();
            Pause(100);
        }
        ClickTitleBar(hand);
        productActive = WaitUntil([&] { return Active(hand) == m_frameX; }, 10);
        WaitUntil([&] { return !hand.Find(nullptr); }, 5);
        if (!chooseControlSettings()) {
            problem = "the menu did not come up the second time";
            done = true;
            return;
        }
        dialogActive = WaitUntil([&] { return Active(hand) == dialog; }, 10);
        hand.MoveTo(dialog, S(30), S(30));
        Pause(30);
        hand.AltF4();
        closed = WaitUntil([&] { return !hand.IsViewable(dialog); }, 20);
        done = true;
    });
    VelkTest::PumpLiveUntil([&] { return done.load(); }, 120);
    person.join();
    StandIn::DiscardQuit();
    VelkTest::PumpLiveUntil([] { return false; }, 0);
    ASSERT_TRUE(problem.empty()) << problem;
    EXPECT_TRUE(productActive) << "a click on its title bar did not make the product window active";
    EXPECT_TRUE(dialogActive) << "the set-up dialog did not become active";
    EXPECT_TRUE(closed) << "Alt+F4 did not close the set-up dialog";
    EXPECT_TRUE(IsWindow(m_frame)) << "Alt+F4 closed the product window";
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// Out Gain's set-up dialog opened from its value's menu stands where the menu
// opened, its frame by the program's reckoning (a caption of its own) over
// that value where the display shows the product and openbox's thinner
// frame. With the product made active by a click, a right click on the value
// opens its menu every time, and "Control Settings..." brings the dialog
// forward.
TEST_P(ProductDialogsX11Test, AValueOpensItsMenuWhileItsSetUpDialogIsOpen)
{
    constexpr int kRounds = 3;
    constexpr uint32_t kEscape = 0xff1b;
    std::string problem;
    std::atomic<bool> done{false};
    int menus = 0;
    bool productActive = false, dialogActive = false;
    xcb_window_t dialog = 0;
    std::thread person([&] {
        VelkTest::CXUser hand(m_xvfb.Display());
        const auto openMenu = [&] { return RightClickValue(hand, kOutX, kSendValueY, 5); };
        const auto finish = [&](const char* why) {
            problem = why ? why : "";
            done = true;
        };
        if (const xcb_window_t menu = openMenu())
            hand.Click(menu, S(40), S(2 + kControlSettingsRow * 22 + 11));
        dialog = WaitTitled(hand, "\"Out Gain\"");
        if (!dialog)
            return finish("no set-up dialog came up");
        WaitUntil([&] { return hand.FrameOf(dialog) != dialog; });
        // A click on an empty part of the Send panel.
        hand.Click(m_frameX, S(96), S(335));
        productActive = WaitUntil([&] { return Active(hand) == m_frameX; }, 10);
        for (int round = 0; round < kRounds; ++round) {
            const xcb_window_t menu = openMenu();
            if (!menu)
                continue;
            ++menus;
            hand.Key(kEscape, true);
            hand.Key(kEscape, false);
            hand.Sync();
            WaitUntil([&] { return !hand.IsViewable(menu); }, 5);
        }
        if (const xcb_window_t menu = openMenu())
            hand.Click(menu, S(40), S(2 + kControlSettingsRow * 22 + 11));
        dialogActive = WaitUntil([&] { return Active(hand) == dialog; }, 10);
        finish(nullptr);
    });
    VelkTest::PumpLiveUntil([&] { return done.load(); }, 120);
    person.join();
    StandIn::DiscardQuit();
    VelkTest::PumpLiveUntil([] { return false; }, 0);
    ASSERT_TRUE(problem.empty()) << problem;
    // The clicks land inside the dialog's window as the program places it,
    // or they show nothing.
    HWND owned = OwnedByProduct();
    RECT frame{};
    POINT value{S(kOutX), S(kSendValueY)};
    ClientToScreen(m_frame, &value);
    ASSERT_TRUE(owned && GetWindowRect(owned, &frame));
    EXPECT_TRUE(value.x >= frame.left && value.x < frame.right && value.y >= frame.top && value.y < frame.bottom)
        << "the value is not under the dialog's own frame";
    EXPECT_TRUE(productActive) << "a click on it did not make the product window active";
    EXPECT_EQ(menus, kRounds) << "a click on the value opened no menu";
    EXPECT_TRUE(dialogActive) << "\"Control Settings...\" did not bring the set-up dialog forward";
    EXPECT_EQ(X11::ErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(AtXftDpi, ProductDialogsX11Test, ::testing::Values(96, 192));

} // namespace
