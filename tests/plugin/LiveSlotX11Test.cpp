// The live slot demo (`velk-host gui --show --slot --plugin`) on a desktop of
// its own, the size of a laptop's (Xvfb 1600 x 1200 at 96 or 192 DPI), without
// a window manager and under openbox: a VST3 editor tells the window manager
// the size it shows at, and an editor larger than the room beside the slot
// leaves the slot's menu in reach.
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"
#include "tests/support/LiveLoop.h"
#include "tests/support/Openbox.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct SDesktop
{
    int dpi;
    bool openbox;
};

std::string DesktopName(const ::testing::TestParamInfo<SDesktop>& info)
{
    return std::to_string(info.param.dpi) + (info.param.openbox ? "UnderOpenbox" : "WithoutWindowManager");
}

class LiveSlotX11Test : public ::testing::TestWithParam<SDesktop>
{
protected:
    void SetUp() override
    {
        const std::string xvfb = VelkTest::FindXvfb();
        const std::string openbox = VelkTest::FindProgram("openbox");
        if (xvfb.empty() || (GetParam().openbox && openbox.empty())) {
            FAIL() << "needs " << (xvfb.empty() ? "Xvfb (Debian package xvfb)" : "openbox (Debian package openbox)")
                   << "; scripts/install-deps.sh installs it";
        }
        std::string why;
        ASSERT_TRUE(m_xvfb.Start(xvfb, why, "1600x1200x24")) << why;
        m_user = std::make_unique<VelkTest::CXUser>(m_xvfb.Display());
        ASSERT_TRUE(m_user->IsConnected());
        m_user->SetResources("Xft.dpi:\t" + std::to_string(GetParam().dpi) + "\n");
        if (GetParam().openbox) {
            ASSERT_TRUE(m_openbox.Start(openbox, m_xvfb.Display(), why)) << why;
        }
    }

    void TearDown() override
    {
        m_user.reset();
        m_openbox.Stop();
        m_xvfb.Stop();
    }

    // A Debian VST3 bundle of zam-plugins ("" when it is not installed).
    static std::string Bundle(const char* name)
    {
        const fs::path path = fs::path("/usr/lib/vst3") / name;
        return fs::exists(path) ? path.string() : std::string();
    }

    // The slot demo with a plug-in, shown live on the test's desktop.
    std::unique_ptr<VelkTest::CChild> ShowSlot(const std::string& module)
    {
        const TestSupport::CScopedEnv display("DISPLAY", m_xvfb.Display());
        VelkTest::SChildOptions options;
        options.timeout = std::chrono::seconds(240);
        std::vector<std::string> arguments {VelkTest::HostPath(), "gui", "--show", "--slot"};
        if (!module.empty())
            arguments.insert(arguments.end(), {"--plugin", module});
        return std::make_unique<VelkTest::CChild>(arguments, options);
    }

    // The viewable window (a client in its frame under a window manager)
    // whose title begins with `prefix`, once ready for input (bounded; 0: none).
    xcb_window_t WaitTitled(const std::string& prefix, int seconds = 90)
    {
        const auto until = Clock::now() + std::chrono::seconds(seconds);
        const auto find = [&](const auto& self, xcb_window_t parent, int depth) -> xcb_window_t {
            for (const xcb_window_t w : m_user->Children(parent)) {
                if (!m_user->IsViewable(w))
                    continue;
                if (m_user->PropertyText(w, "_NET_WM_NAME").rfind(prefix, 0) == 0 && m_user->IsReady(w))
                    return w;
                if (depth < 3)
                    if (const xcb_window_t inside = self(self, w, depth + 1))
                        return inside;
            }
            return 0;
        };
        while (Clock::now() < until) {
            if (const xcb_window_t w = find(find, m_user->Root(), 0))
                return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    // The plug-in's own view inside an editor window: the last child of the
    // host's X child (0: none yet).
    xcb_window_t ViewOf(xcb_window_t editor)
    {
        const std::vector<xcb_window_t> hosts = m_user->Children(editor);
        const std::vector<xcb_window_t> views = hosts.size() == 1 ? m_user->Children(hosts[0]) : std::vector<xcb_window_t>();
        return views.empty() ? 0 : views.back();
    }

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

    template <class F>
    static bool WaitUntil(F condition, int seconds = 60)
    {
        return VelkTest::WaitUntil(condition, seconds, 20);
    }

    VelkTest::CXvfb m_xvfb;
    VelkTest::COpenbox m_openbox;
    std::unique_ptr<VelkTest::CXUser> m_user;
};

// ZamComp's VST3 editor draws its view at the desktop's scale (1600 x 214 at
// 192 DPI): its window grows to that view after it opened at the 1x size, and
// tells each size in its hints; a window manager that keeps windows to their
// hints (openbox) shows it whole.
TEST_P(LiveSlotX11Test, AVST3EditorTellsItsRealSizeInItsSizeHints)
{
    const std::string module = Bundle("ZamComp.vst3");
    ASSERT_FALSE(module.empty()) << "ZamComp.vst3 of Debian's zam-plugins is not installed (scripts/install-deps.sh installs it)";
    const auto shown = ShowSlot(module);
    ASSERT_NE(WaitTitled("Plug-in Slot"), 0u) << "the slot window never showed ready for input";
    const xcb_window_t editor = WaitTitled("Slot 1 - ");
    ASSERT_NE(editor, 0u) << "the editor window never showed ready";
    // Settled: the window is its view's size, as the hints tell (bounded).
    const auto settled = [&] {
        const xcb_window_t view = ViewOf(editor);
        const std::vector<uint32_t> hints = SizeHints(editor);
        const VelkTest::CXUser::SPlace frame = m_user->Place(editor), own = m_user->Place(view);
        return view && hints.size() >= 9 && frame.width == own.width && frame.height == own.height &&
               int(hints[5]) == frame.width && int(hints[6]) == frame.height && int(hints[7]) == frame.width &&
               int(hints[8]) == frame.height;
    };
    WaitUntil(settled);
    const VelkTest::CXUser::SPlace frame = m_user->Place(editor), view = m_user->Place(ViewOf(editor));
    const std::vector<uint32_t> hints = SizeHints(editor);
    ASSERT_GE(hints.size(), 9u);
    EXPECT_EQ(frame.width, view.width) << "the editor's window is not its view's size";
    EXPECT_EQ(frame.height, view.height);
    EXPECT_GT(view.width, GetParam().dpi == 192 ? 1000 : 500) << "the view is drawn at the desktop's scale";
    EXPECT_EQ(int(hints[5]), frame.width) << "the smallest size told";
    EXPECT_EQ(int(hints[6]), frame.height);
    EXPECT_EQ(int(hints[7]), frame.width) << "the largest size told";
    EXPECT_EQ(int(hints[8]), frame.height);
    m_user->RequestClose(WaitTitled("Plug-in Slot"));
    const VelkTest::SChildResult closed = shown->Wait();
    EXPECT_EQ(closed.exitCode, 0) << closed.out << closed.err;
}

// ZaMultiCompX2's editor at 192 DPI is larger than the room beside the slot
// on every side: it is placed so that the slot's line stays uncovered, and a
// click there opens the slot's menu ("Hide Editor", "Center Editor"). Its
// "Center Editor" (the sixth row, after "Hide Editor", "Bypass", "Presets",
// "Cut" and "Copy") brings the editor over the slot, yet not over the place
// the menu was opened from: a click there opens it again.
TEST_P(LiveSlotX11Test, AnEditorLargerThanTheRoomBesideTheSlotLeavesTheSlotsMenuInReach)
{
    const std::string module = Bundle("ZaMultiCompX2.vst3");
    ASSERT_FALSE(module.empty()) << "ZaMultiCompX2.vst3 of Debian's zam-plugins is not installed (scripts/install-deps.sh installs it)";
    const auto shown = ShowSlot(module);
    const xcb_window_t slot = WaitTitled("Plug-in Slot");
    ASSERT_NE(slot, 0u) << "the slot window never showed ready for input";
    const xcb_window_t editor = WaitTitled("Slot 1 - ");
    ASSERT_NE(editor, 0u) << "the editor window never showed ready";
    // The editor settled at its view's size, where it goes (bounded).
    WaitUntil([&] {
        const xcb_window_t view = ViewOf(editor);
        const VelkTest::CXUser::SPlace frame = m_user->Place(editor), own = m_user->Place(view);
        return view && frame.width == own.width && frame.height == own.height;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double scale = GetParam().dpi / 96.0;
    // The slot's line (180, 53 in the skin) opens its menu.
    m_user->Click(slot, int(180 * scale), int(53 * scale));
    const xcb_window_t menu = m_user->WaitForReady(nullptr, 30);
    EXPECT_NE(menu, 0u) << "the click on the slot's line opened no menu: the editor covers it";
    if (menu) {
        const VelkTest::CXUser::SPlace before = m_user->Place(editor);
        m_user->Click(menu, int(40 * scale), int((2 + 5 * 22 + 11) * scale));
        WaitUntil([&] { return m_user->Find(nullptr) == 0; }, 20);
        // Centred: it moved, or stood where centring puts it already.
        WaitUntil([&] {
            const VelkTest::CXUser::SPlace now = m_user->Place(editor);
            return now.x != before.x || now.y != before.y;
        }, 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        m_user->Click(slot, int(180 * scale), int(53 * scale));
        const xcb_window_t again = m_user->WaitForReady(nullptr, 30);
        EXPECT_NE(again, 0u) << "after \"Center Editor\" the click on the slot's line opened no menu: the editor covers it";
        // Away from the menu: it closes.
        m_user->Key(0xff1b, true);
        m_user->Key(0xff1b, false);
        m_user->Sync();
        WaitUntil([&] { return m_user->Find(nullptr) == 0; }, 20);
    }
    m_user->RequestClose(slot);
    const VelkTest::SChildResult closed = shown->Wait();
    EXPECT_EQ(closed.exitCode, 0) << closed.out << closed.err;
}

// The slot's colour dialog, opened from its menu, closes on Alt+F4 right
// after it came up, each time: the F4 of the time before is not left held
// (a press of a key held down is a repeat, which closes nothing).
TEST_P(LiveSlotX11Test, TheSlotsColourDialogClosesOnAltF4RightAfterOpeningEachTime)
{
    const auto shown = ShowSlot("");
    const xcb_window_t slot = WaitTitled("Plug-in Slot");
    ASSERT_NE(slot, 0u) << "the slot window never showed ready for input";
    const double scale = GetParam().dpi / 96.0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // "Select Color..." follows 18 rows and 3 separators (7 pixels each).
        m_user->Click(slot, int(180 * scale), int(53 * scale));
        const xcb_window_t menu = m_user->WaitForReady(nullptr, 60);
        ASSERT_NE(menu, 0u) << "no menu window came up";
        m_user->Click(menu, int(40 * scale), int((2 + 18 * 22 + 3 * 7 + 11) * scale));
        const xcb_window_t dialog = WaitTitled("Color", 60);
        ASSERT_NE(dialog, 0u) << "no colour dialog came up";
        m_user->MoveTo(dialog, int(20 * scale), int(20 * scale));
        m_user->Sync();
        m_user->AltF4();
        EXPECT_TRUE(WaitUntil([&] { return !m_user->IsViewable(dialog); }, 30)) << "Alt+F4 did not close it";
    }
    m_user->RequestClose(slot);
    const VelkTest::SChildResult closed = shown->Wait();
    EXPECT_EQ(closed.exitCode, 0) << closed.out << closed.err;
}

INSTANTIATE_TEST_SUITE_P(AtXftDpi, LiveSlotX11Test,
                         ::testing::Values(SDesktop {96, false}, SDesktop {192, false}, SDesktop {96, true},
                                           SDesktop {192, true}),
                         DesktopName);

} // namespace
