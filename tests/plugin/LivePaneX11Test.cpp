// Scrolling panes on a real X display (an Xvfb of the suite's own), driven
// through XTest as a person drives them: `velk-host controls --show`'s
// parameter page and the Audio I/O window's channel rows scroll by the wheel
// over them, the down arrow, a click in the track and a thumb drag, and the
// thumb shows where the view is, at 96 and 192 DPI.
#include "audio/dsp/io/CProcessInfo.h"
#include "audio/pluginhost/maps/CProcessorIOMap.h"
#include "audio/plugin/hosting/IAudioProcessor.h"
#include "audio/pluginhost/gui/CAudioPluginIOWindow.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinControls.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinUser.h"
#include "platform/x11/X11Presenter.h"
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"
#include "tests/support/LiveLoop.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace StandIn = Velk::Platform::Test;
namespace X11 = Velk::Platform::X11;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t kTrackColour = 0xF0F0F0;

// A window's vertical scroll bar as the display shows it: a column of the X
// window, from the top of its up arrow to the bottom of its down arrow.
struct SBar
{
    int x = 0;      // the column through the bar's middle
    int top = 0;    // of the up arrow
    int bottom = 0; // below the down arrow
    int arrow = 0;  // each arrow's length
};

// Where the thumb lies: its distance from the up arrow and its length (both
// -1 when no thumb shows).
struct SThumb
{
    int offset = -1;
    int length = -1;
};

class CPane
{
public:
    CPane(VelkTest::CXUser& user, xcb_window_t window, const SBar& bar, std::function<void()> settle)
        : m_user(user), m_window(window), m_bar(bar), m_settle(std::move(settle))
    {
    }

    SThumb Thumb()
    {
        const int height = m_bar.bottom;
        const std::vector<uint32_t> pixels = m_user.Pixels(m_window, m_bar.x + 1, height);
        SThumb thumb;
        if (pixels.size() != size_t(m_bar.x + 1) * size_t(height))
            return thumb;
        const int first = m_bar.top + m_bar.arrow, end = m_bar.bottom - m_bar.arrow;
        int last = -1;
        for (int y = first; y < end; ++y)
            if (pixels[size_t(y) * size_t(m_bar.x + 1) + size_t(m_bar.x)] != kTrackColour) {
                if (thumb.offset < 0)
                    thumb.offset = y - first;
                last = y;
            }
        if (thumb.offset >= 0)
            thumb.length = last - first - thumb.offset + 1;
        return thumb;
    }
    int Track() const { return m_bar.bottom - m_bar.top - 2 * m_bar.arrow; }

    // The thumb once it changed from before (and reached `want`, when given),
    // bounded in time, not in tries: a crowded machine can take seconds to
    // paint; the last seen when it never did.
    SThumb ThumbAfter(const SThumb& before, int want = -1)
    {
        SThumb now = Thumb();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((now.offset == before.offset || (want >= 0 && now.offset != want)) &&
               std::chrono::steady_clock::now() < until) {
            m_settle();
            now = Thumb();
        }
        // Then until it holds still (a drag's moves may still be on their
        // way); the content is copied to the display with the frame.
        for (int i = 0; i < 50; ++i) {
            Settle(5);
            const SThumb later = Thumb();
            if (later.offset == now.offset)
                break;
            now = later;
        }
        return now;
    }

    void Settle(int times = 4)
    {
        for (int i = 0; i < times; ++i)
            m_settle();
    }

    void Wheel(int x, int y, bool down)
    {
        m_user.MoveTo(m_window, x, y);
        Settle();
        const int button = down ? 5 : 4;
        m_user.Button(button, true);
        m_user.Button(button, false);
        m_user.Sync();
    }
    void Click(int y)
    {
        m_user.MoveTo(m_window, m_bar.x, y);
        Settle();
        m_user.Button(1, true);
        m_user.Button(1, false);
        m_user.Sync();
    }
    void Drag(int fromY, int toY)
    {
        m_user.MoveTo(m_window, m_bar.x, fromY);
        Settle();
        m_user.Button(1, true);
        m_user.Sync();
        Settle();
        for (int step = 1; step <= 4; ++step) {
            m_user.MoveTo(m_window, m_bar.x, fromY + (toY - fromY) * step / 4);
            m_user.Sync();
            Settle(2);
        }
        m_user.Button(1, false);
        m_user.Sync();
    }

    // Every way a person scrolls, each moving the thumb where the view went.
    // `content` gives the pixels the pane's content shows.
    void ScrollEveryWay(int wheelX, int wheelY, const std::function<std::vector<uint32_t>()>& content)
    {
        // The window drawn whole: its bar shows a thumb shorter than its
        // track and its content holds still. A slow machine maps the window
        // well before it paints it, and an unpainted window holds still too.
        std::vector<uint32_t> top = content(), again;
        SThumb start = Thumb();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            Settle(5);
            again = content();
            const SThumb now = Thumb();
            const bool drawn = now.offset >= 0 && now.length > 0 && now.length < Track();
            if (drawn && again == top && now.offset == start.offset && now.length == start.length)
                break;
            top = std::move(again);
            start = now;
        }
        ASSERT_EQ(start.offset, 0) << "the top rows show: the thumb is at the top of the track";
        ASSERT_GT(start.length, 0);
        const int room = Track() - start.length;
        ASSERT_GT(room, 4 * m_bar.arrow / 17) << "a pane that scrolls some way";

        Wheel(wheelX, wheelY, true);
        const SThumb wheeled = ThumbAfter(start);
        EXPECT_GT(wheeled.offset, 0) << "a notch of the wheel over the pane scrolls it down";
        EXPECT_NE(content(), top) << "and its content with it";

        Click(m_bar.bottom - m_bar.arrow / 2);
        const SThumb arrowed = ThumbAfter(wheeled);
        EXPECT_GT(arrowed.offset, wheeled.offset) << "the down arrow scrolls a line";

        const int below = m_bar.top + m_bar.arrow + arrowed.offset + arrowed.length + 2;
        ASSERT_LT(below, m_bar.bottom - m_bar.arrow) << "room below the thumb";
        Click(below);
        const SThumb paged = ThumbAfter(arrowed);
        EXPECT_GT(paged.offset - arrowed.offset, arrowed.offset - wheeled.offset)
            << "a click in the track scrolls a page, more than a line";

        // The thumb dragged beyond the bottom, then back beyond the top.
        const int grab = m_bar.top + m_bar.arrow + paged.offset + paged.length / 2;
        Drag(grab, m_bar.bottom + 40);
        const SThumb bottom = ThumbAfter(paged, room);
        EXPECT_EQ(bottom.offset, room) << "dragged to the end: the thumb rests on the down arrow";
        const std::vector<uint32_t> last = content();
        EXPECT_NE(last, top);
        Drag(m_bar.top + m_bar.arrow + bottom.offset + bottom.length / 2, m_bar.top - 40);
        const SThumb back = ThumbAfter(bottom, 0);
        EXPECT_EQ(back.offset, 0);
        for (int i = 0; i < 100 && content() != top; ++i)
            Settle();
        EXPECT_EQ(content(), top) << "dragged back to the top: the top rows show again as at first";
    }

private:
    VelkTest::CXUser& m_user;
    xcb_window_t m_window;
    SBar m_bar;
    std::function<void()> m_settle;
};

// A plug-in offering 32 inputs and outputs and nothing else.
class CWideProcessor : public Velk::Audio::Plugin::IAudioProcessor
{
public:
    CWideProcessor() : m_info(32, 32) {}
    const Velk::Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_info; }
    const Velk::Audio::DSP::IIOConfiguration& GetIOConfiguration() const override { return m_info; }
    int32_t GetTailSize() const override { return 0; }
    int32_t GetLatency() const override { return 0; }
    void Initialize(double, const Velk::Audio::Plugin::CProcessorSetup&) override {}
    void Start() override {}
    void Process(const Velk::Audio::Plugin::CProcessBlock&) override {}
    void Reset() override {}
    void Stop() override {}
    void SetBypass(bool) override {}
    bool IsBypassed() const override { return false; }
    Velk::Core::IEventProvider* GetBypassEvents() override { return nullptr; }
    const Velk::Audio::Plugin::IPluginParams* GetParams() const override { return nullptr; }
    Velk::Audio::Plugin::IPluginParams* GetParams() override { return nullptr; }
    const Velk::Audio::Plugin::IPluginParams* GetOutputParams() const override { return nullptr; }
    Velk::Audio::Plugin::IPluginParams* GetOutputParams() override { return nullptr; }
    void SetParamValue(int32_t, double) override {}

private:
    Velk::Audio::DSP::CProcessInfo m_info;
};

class LivePaneX11Test : public ::testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite() { s_xvfb = VelkTest::StartSuiteXvfb(s_program, s_why, "1600x1200x24"); }
    static void TearDownTestSuite()
    {
        delete s_xvfb;
        s_xvfb = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(s_program.empty()) << "Xvfb is not installed (Debian package xvfb)";
        ASSERT_NE(s_xvfb, nullptr) << s_why;
        user = std::make_unique<VelkTest::CXUser>(s_xvfb->Display());
        ASSERT_TRUE(user->IsConnected());
        user->SetResources("Xft.dpi:\t" + std::to_string(GetParam()) + "\n");
    }
    void TearDown() override
    {
        if (user)
            user->SetResources("");
        X11::Disconnect();
        StandIn::ResetInput();
    }

    int Scale(int length) const { return length * GetParam() / 96; }

    static inline std::string s_program;
    static inline std::string s_why;
    static inline VelkTest::CXvfb* s_xvfb = nullptr;
    std::unique_ptr<VelkTest::CXUser> user;
};

} // namespace

TEST_P(LivePaneX11Test, TheControlsWindowsParameterPageScrollsByWheelArrowTrackAndThumb)
{
    std::optional<TestSupport::CScopedEnv> env;
    env.emplace("DISPLAY", s_xvfb->Display());
    VelkTest::CChild shown({VelkTest::HostPath(), "controls", "--show"});
    env.reset();
    const xcb_window_t window = user->WaitForReady("Velk controls");
    ASSERT_NE(window, 0u) << "the window never showed ready for input";

    // The page's pane: 406 x 200 at (16, 108) of the client area, its bar on
    // the right.
    const int left = Scale(16), top = Scale(108), width = Scale(406), height = Scale(200), bar = Scale(17);
    const SBar geometry{left + width - bar / 2, top, top + height, bar};
    CPane pane(*user, window, geometry, [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    const auto content = [&] {
        const std::vector<uint32_t> all = user->Pixels(window, left + width - bar, top + height);
        std::vector<uint32_t> inside;
        for (int y = top; y < top + height && !all.empty(); ++y)
            inside.insert(inside.end(), all.begin() + (y * (left + width - bar) + left), all.begin() + (y + 1) * (left + width - bar));
        return inside;
    };
    // The wheel over the page's background, left of the edit boxes (the
    // focus is in none of them).
    pane.ScrollEveryWay(left + Scale(40), top + Scale(100), content);

    user->RequestClose(window);
    const VelkTest::SChildResult closed = shown.Wait();
    EXPECT_EQ(closed.exitCode, 0) << closed.out << closed.err;
}

TEST_P(LivePaneX11Test, TheAudioIOWindowsChannelRowsScrollByWheelArrowTrackAndThumb)
{
    const DPI_AWARENESS_CONTEXT previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const std::shared_ptr<void> restore(nullptr, [&](void*) { SetThreadDpiAwarenessContext(previous); });
    std::string why;
    ASSERT_TRUE(X11::Connect(s_xvfb->Display().c_str(), &why)) << why;
    X11::PublishReady(); // this test's loop takes the user's input
    ASSERT_EQ(X11::DisplayDpi(), UINT(GetParam()));

    CWideProcessor wide;
    Velk::Audio::DSP::CProcessorIOMap map;
    map.SetInputsCount(32);
    Velk::Audio::PluginHost::CAudioPluginIOWindow window(map, wide, 32, 32);
    window.SetTitle("Wide Audio I/O");
    ASSERT_TRUE(window.Create(nullptr));
    window.Show(true);
    const HWND frame = window.GetHandle();
    ASSERT_TRUE(VelkTest::PumpLiveUntil(
        [&] { return X11::ExposuresOf(frame) > 0 && user->IsReady(X11::WindowOf(frame)); }, 60));
    const auto settle = [] {
        const auto until = Clock::now() + std::chrono::milliseconds(20);
        VelkTest::PumpLiveUntil([&] { return Clock::now() >= until; }, 5);
    };
    settle();
    const xcb_window_t xid = X11::WindowOf(frame);
    ASSERT_NE(xid, 0u);

    // The pane's place in the client area, in display pixels.
    HWND pane = window.GetChannelPane().GetHandle();
    ASSERT_TRUE(GetWindowLongW(pane, GWL_STYLE) & WS_VSCROLL);
    RECT paneRect{};
    GetWindowRect(pane, &paneRect);
    POINT origin{0, 0};
    ClientToScreen(frame, &origin);
    const int left = paneRect.left - origin.x, top = paneRect.top - origin.y;
    const int right = paneRect.right - origin.x, bottom = paneRect.bottom - origin.y;
    const int bar = GetSystemMetricsForDpi(SM_CXVSCROLL, UINT(GetParam()));
    ASSERT_EQ(bar, Scale(17));
    CPane live(*user, xid, SBar{right - bar / 2, top, bottom, bar}, settle);
    const auto content = [&] {
        const std::vector<uint32_t> all = user->Pixels(xid, right - bar, bottom);
        std::vector<uint32_t> inside;
        for (int y = top; y < bottom && !all.empty(); ++y)
            inside.insert(inside.end(), all.begin() + (y * (right - bar) + left), all.begin() + (y + 1) * (right - bar));
        return inside;
    };
    // The wheel over a row's number.
    live.ScrollEveryWay(left + Scale(10), top + Scale(30), content);
    EXPECT_EQ(GetScrollPos(pane, SB_VERT), 0);
    EXPECT_EQ(X11::ErrorCount(), 0);
    window.DestroySystemObject();
    settle();
}

INSTANTIATE_TEST_SUITE_P(Dpi, LivePaneX11Test, ::testing::Values(96, 192),
                         [](const ::testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param); });
