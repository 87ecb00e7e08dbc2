// The product's window on a real X display (an Xvfb of the test's own): it
// maps at its client size with the stand-in's pixels, a knob dragged through
// XTest lands where the injected drag lands, the footer's zoom resizes the X
// window, a right click opens a control menu (a delete from a host's thread
// ends it), timer proxies tick in real time,
// and `velk-host gui --show` runs until the close request, or fails without
// (or after losing) a display; under openbox at 192 DPI its menu button opens
// the main menu through fresh starts, dialogs, zoom and DPI changes.
#include "audio/dsp/midi/CMIDIEvent.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/core/CAudioPluginModel.h"
#include "audio/plugin/gui/dialogs/IMIDICCSetting.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CPluginHostFrame.h"
#include "audio/pluginhost/core/HostingInterfaces.h"
#include "audio/pluginhost/demo/CSlotDemoCore.h"
#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "datamodel/objects/CEmptyDynamicPropertyValue.h"
#include "datamodel/capture/CMTCaptureParam.h"
#include "datamodel/proxies/CCaptureParamTimerProxy.h"
#include "core/system/CMutexThreadInvoker.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinMenus.h"
#include "platform/win32/WinUser.h"
#include "platform/x11/X11Presenter.h"
#include "tests/plugin/PluginCoreFixture.h"
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"
#include "tests/support/LiveLoop.h"
#include "tests/support/Openbox.h"
#include "tests/support/StandInPixels.h"
#include "tests/support/RunQueueWait.h"
#include "tests/support/Xvfb.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>

using namespace Velk::Audio::Plugin;
namespace StandIn = Velk::Platform::Test;
namespace X11 = Velk::Platform::X11;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kTitle = "Corvanel's Vantrel";

// The knob of Send Gain in the factory skin (its value below it), and the
// footer's zoom control.
constexpr int kSendX = 66, kSendY = 146, kSendValueY = 200;
constexpr int kZoomX = 59, kZoomY = 385;

// Sets the knob of Send Gain in the same four steps as a person drags it up.
double DragSendGain(CAudioPluginInternalsBase& core, const std::function<void(int x, int y, int step)>& move)
{
    for (int step = 0; step <= 5; ++step)
        move(kSendX, kSendY - 10 * std::min(step, 4), step);
    return core.GetInputParam(1).GetValue();
}

class PluginWindowX11Test : public VelkPluginTest::PluginCoreFixture
{
protected:
    static void SetUpTestSuite()
    {
        s_xvfb = VelkTest::StartSuiteXvfb(s_program, s_why, "1280x1024x24");
    }

    static void TearDownTestSuite()
    {
        delete s_xvfb;
        s_xvfb = nullptr;
    }

    void SetUp() override
    {
        // scripts/install-deps.sh installs it: its absence is a broken set-up.
        ASSERT_FALSE(s_program.empty()) << "Xvfb is not installed (Debian package xvfb)";
        ASSERT_NE(s_xvfb, nullptr) << s_why;
        user = std::make_unique<VelkTest::CXUser>(s_xvfb->Display());
        ASSERT_TRUE(user->IsConnected());
    }

    void TearDown() override
    {
        clock.DestroySystemObject();
        X11::Disconnect();
    }

    bool ConnectPresenter()
    {
        std::string why;
        const bool ok = X11::Connect(s_xvfb->Display().c_str(), &why);
        EXPECT_TRUE(ok) << why;
        // The tests' loops take the user's input: each window says when it is ready.
        if (ok)
            X11::PublishReady();
        return ok;
    }

    // The window as a host opens it, its model on the clock window's timers.
    // A message box during the load fails the test instead of waiting for a
    // person.
    CAudioPluginSkinGUI& OpenWindow(CAudioPluginInternalsBase& core, CPluginHostFrame& host)
    {
        if (!clock.IsCreated()) {
            EXPECT_TRUE(clock.Create(nullptr));
        }
        EXPECT_TRUE(core.LoadPluginModel(clock.GetTimerProvider(), &modelThread));
        auto& gui = dynamic_cast<CAudioPluginSkinGUI&>(*core.CreatePluginGUI());
        gui.GetSkinWidget().GetSkinHost().SetShowMessages(false);
        const auto previous = StandIn::SetMessageBoxResponder([](const std::u16string& text, const std::u16string&, UINT) {
            ADD_FAILURE() << "a message box: " << std::string(text.begin(), text.end());
            return IDCANCEL;
        });
        EXPECT_TRUE(host.Open(kTitle));
        for (int i = 0; i < 5; ++i) {
            StandIn::PumpMessages();
            StandIn::AdvanceTime(60);
        }
        StandIn::PumpMessages();
        StandIn::SetMessageBoxResponder(previous);
        return gui;
    }

    // The slot demo with the sample slot skin, its window open as a host
    // opens it, and the skin's "plugin.show_editor" switch.
    struct SLiveSlot
    {
        Velk::Audio::PluginHost::CSlotDemoCore demo{44100.0, 256};
        std::unique_ptr<CPluginHostFrame> host;
        Velk::DataModel::ModelFaces::IParam* show = nullptr;
    };

    void OpenSlot(SLiveSlot& slot)
    {
        CAudioPluginInternalsBase& core = slot.demo.GetCore();
        core.GetPluginModel()->SetThreads(clock.GetTimerProvider(), &modelThread);
        const fs::path skin = fs::path(VELK_TEST_DATA_DIR).parent_path().parent_path() / "tools/samples/skin/Slot.xml";
        core.GetDefaultSettings().SetSkinFile(skin.c_str());
        auto& gui = dynamic_cast<CAudioPluginSkinGUI&>(*core.CreatePluginGUI());
        gui.GetSkinWidget().GetSkinHost().SetShowMessages(false);
        slot.host = std::make_unique<CPluginHostFrame>(gui);
        ASSERT_TRUE(slot.host->Open("Plug-in Slot"));
        PumpFor(100);
        slot.show = Velk::AppEngine::FindTypedObject<Velk::DataModel::ModelFaces::IParam>(
            gui.GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary(), "plugin.show_editor", false);
        ASSERT_NE(slot.show, nullptr);
    }

    // Runs the live loop until the condition holds (bounded: a machine busy
    // on every core may take seconds).
    template <class F>
    static bool PumpLive(F condition, int seconds = 30)
    {
        return VelkTest::PumpLiveUntil(condition, seconds);
    }

    // Runs the live loop until a window was exposed and says it is ready for
    // input (drawn on the display).
    bool WaitReady(HWND window)
    {
        return PumpLive([&] { return X11::ExposuresOf(window) > 0 && user->IsReady(X11::WindowOf(window)); }, 60);
    }

    static void PumpFor(int milliseconds)
    {
        const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
        PumpLive([&] { return Clock::now() >= until; });
    }

    // That drag with the stand-in's injected mouse, in the window's pixels.
    static double InjectedDrag(CAudioPluginInternalsBase& core, HWND window)
    {
        return DragSendGain(core, [&](int x, int y, int step) {
            StandIn::MouseMoveTo(window, x, y);
            if (step == 0)
                StandIn::MouseDown();
            if (step == 5)
                StandIn::MouseUp();
            StandIn::PumpMessages();
        });
    }

    // That drag through XTest on the X window, the skin's pixels shown at a zoom.
    double XTestDrag(CAudioPluginInternalsBase& core, uint32_t xid, double zoom = 1.0)
    {
        return DragSendGain(core, [&](int x, int y, int step) {
            user->MoveTo(xid, int(x * zoom + 0.5), int(y * zoom + 0.5));
            if (step == 0) {
                PumpFor(50);
                user->Button(1, true);
            }
            if (step == 5)
                user->Button(1, false);
            user->Sync();
            PumpFor(50);
        });
    }

    // The client size of a stand-in window.
    static VelkTest::CXUser::SPlace ClientOf(HWND window)
    {
        RECT client {};
        GetClientRect(window, &client);
        return {0, 0, client.right, client.bottom};
    }

    // Pixels of the X window that differ from the stand-in's own (-1: either
    // could not be read whole).
    int DifferingPixels(HWND window, bool quiet = false)
    {
        const VelkTest::CXUser::SPlace client = ClientOf(window);
        int width = 0, height = 0;
        const std::vector<uint32_t> own = VelkTest::ClientPixels(window, width, height);
        X11::Sync();
        const std::vector<uint32_t> x = user->Pixels(X11::WindowOf(window), client.width, client.height);
        if (x.size() != size_t(client.width) * size_t(client.height) || own.size() != x.size())
            return -1;
        int differing = 0;
        for (size_t i = 0; i < x.size(); ++i)
            if (own[i] != x[i] && ++differing <= 5 && !quiet)
                std::printf("differs at %d,%d: %06x here, %06x on X\n", int(i % size_t(client.width)),
                            int(i / size_t(client.width)), own[i], x[i]);
        return differing;
    }

    static inline std::string s_program;
    static inline std::string s_why;
    static inline VelkTest::CXvfb* s_xvfb = nullptr;
    std::unique_ptr<VelkTest::CXUser> user;
    Velk::GUI::CFrameWindow clock;
    Velk::System::CMutexThreadInvoker modelThread;
};

TEST_F(PluginWindowX11Test, TheWindowMapsAtItsClientSizeWithTheStandInsPixelsAndTheFooterZoomResizesIt)
{
    ASSERT_TRUE(ConnectPresenter());
    auto core = MakeCore();
    CPluginHostFrame host(*dynamic_cast<CAudioPluginSkinGUI*>(core->CreatePluginGUI()));
    CAudioPluginSkinGUI& gui = OpenWindow(*core, host);
    ASSERT_EQ(gui.GetSize(), Velk::Core::C2DSize(600, 400));
    const HWND frame = host.GetHandle();
    ASSERT_TRUE(WaitReady(frame)) << "the window never showed ready for input";
    const uint32_t xid = X11::WindowOf(frame);
    ASSERT_NE(xid, 0u);
    EXPECT_EQ(user->Find(kTitle), xid);
    const VelkTest::CXUser::SPlace shown = user->Place(xid);
    EXPECT_EQ(shown.width, 600);
    EXPECT_EQ(shown.height, 400);
    EXPECT_EQ(shown.width, ClientOf(frame).width);
    EXPECT_EQ(shown.height, ClientOf(frame).height);
    PumpLive([&] { return DifferingPixels(frame, true) == 0; });
    EXPECT_EQ(DifferingPixels(frame), 0);

    // 150 % from the footer's zoom menu, chosen with the mouse while the
    // menu's own loop runs on this thread.
    std::atomic<bool> sawMenu {false};
    std::thread person([&] {
        VelkTest::CXUser hand(s_xvfb->Display());
        // 70, 80, ... 150 is the ninth row.
        sawMenu = hand.ChooseFromMenu(xid, kZoomX, kZoomY, 8);
    });
    const bool resized = PumpLive([&] {
        const VelkTest::CXUser::SPlace now = user->Place(xid);
        return now.width == 900 && now.height == 600;
    });
    person.join();
    EXPECT_TRUE(sawMenu) << "no menu window came up";
    ASSERT_TRUE(resized) << user->Place(xid).width << "x" << user->Place(xid).height;
    EXPECT_EQ(gui.GetSkinZoom(), 1.5);
    EXPECT_EQ(ClientOf(frame).width, 900);
    PumpLive([&] { return DifferingPixels(frame, true) == 0; });
    EXPECT_EQ(DifferingPixels(frame), 0);
    EXPECT_EQ(X11::ErrorCount(), 0);
    host.Close();
}

TEST_F(PluginWindowX11Test, ADragOnSendGainThroughXTestLeavesTheValueTheInjectedDragLeaves)
{
    double injected = 0;
    {
        auto core = MakeCore();
        CPluginHostFrame host(*dynamic_cast<CAudioPluginSkinGUI*>(core->CreatePluginGUI()));
        OpenWindow(*core, host);
        const double before = core->GetInputParam(1).GetValue();
        injected = InjectedDrag(*core, host.GetHandle());
        ASSERT_NE(injected, before) << "the injected drag moved nothing";
        host.Close();
        StandIn::ResetInput();
    }

    ASSERT_TRUE(ConnectPresenter());
    auto core = MakeCore();
    CPluginHostFrame host(*dynamic_cast<CAudioPluginSkinGUI*>(core->CreatePluginGUI()));
    OpenWindow(*core, host);
    const HWND frame = host.GetHandle();
    ASSERT_TRUE(WaitReady(frame)) << "the window never showed ready for input";
    const uint32_t xid = X11::WindowOf(frame);
    const double live = XTestDrag(*core, xid);
    PumpFor(100);
    EXPECT_EQ(live, injected);
    EXPECT_EQ(core->GetInputParam(1).GetValue(), injected);
    EXPECT_EQ(X11::ErrorCount(), 0);
    host.Close();
}

// Pixels of one picture with no pixel like them (each channel within 24)
// within a pixel of their place in the other, both 0x00RRGGBB row by row.
int PixelsApart(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, int height)
{
    const auto near = [](uint32_t p, uint32_t q) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 24)
                return false;
        return true;
    };
    int apart = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = a[size_t(y) * size_t(width) + size_t(x)];
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int u = x + dx, v = y + dy;
                    found = u >= 0 && v >= 0 && u < width && v < height &&
                            near(p, b[size_t(v) * size_t(width) + size_t(u)]);
                }
            if (!found && ++apart <= 5)
                std::printf("apart at %d,%d: %06x\n", x, y, p);
        }
    return apart;
}

// A desktop at a scale: Xft.dpi on the root window, and the thread
// per-monitor aware as velk-host runs on a display. Both go at the end.
class CDesktopScale
{
public:
    CDesktopScale(VelkTest::CXUser& user, int dpi) : m_user(user)
    {
        m_user.SetResources("Xft.antialias:\t1\nXft.dpi:\t" + std::to_string(dpi) + "\n");
        m_previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }
    ~CDesktopScale()
    {
        SetThreadDpiAwarenessContext(m_previous);
        m_user.SetResources("");
    }
    CDesktopScale(const CDesktopScale&) = delete;
    CDesktopScale& operator=(const CDesktopScale&) = delete;

private:
    VelkTest::CXUser& m_user;
    DPI_AWARENESS_CONTEXT m_previous = nullptr;
};

TEST_F(PluginWindowX11Test, OnADesktopAt200And150PercentTheWindowIsTheHeadlessPictureAtThatZoomAndTakesDragsWhereDrawn)
{
    // The drag of the test above, injected at 96 DPI.
    double atNinetySix = 0;
    {
        auto core = MakeCore();
        CPluginHostFrame host(*dynamic_cast<CAudioPluginSkinGUI*>(core->CreatePluginGUI()));
        OpenWindow(*core, host);
        atNinetySix = InjectedDrag(*core, host.GetHandle());
        host.Close();
        StandIn::ResetInput();
    }
    for (const auto& [dpi, zoom] : {std::pair{192, 2.0}, std::pair{144, 1.5}}) {
        SCOPED_TRACE(dpi);
        std::vector<uint32_t> headless;
        int width = 0, height = 0;
        {
            auto core = MakeCore();
            auto& gui = *dynamic_cast<CAudioPluginSkinGUI*>(core->CreatePluginGUI());
            gui.SetHostZoom(zoom);
            CPluginHostFrame host(gui);
            OpenWindow(*core, host);
            headless = VelkTest::ClientPixels(host.GetHandle(), width, height);
            host.Close();
        }
        ASSERT_EQ(width, int(600 * zoom));
        ASSERT_EQ(height, int(400 * zoom));

        const CDesktopScale desktop(*user, dpi);
        ASSERT_TRUE(ConnectPresenter());
        ASSERT_EQ(X11::DisplayDpi(), UINT(dpi));
        auto core = MakeCore();
        CPluginHostFrame host(*dynamic_cast<CAudioPluginSkinGUI*>(core->CreatePluginGUI()));
        OpenWindow(*core, host);
        const HWND frame = host.GetHandle();
        ASSERT_TRUE(WaitReady(frame)) << "the window never showed ready for input";
        const uint32_t xid = X11::WindowOf(frame);
        const VelkTest::CXUser::SPlace shown = user->Place(xid);
        EXPECT_EQ(shown.width, width);
        EXPECT_EQ(shown.height, height);
        // Drawn whole: the picture holds still (bounded).
        std::vector<uint32_t> previous;
        auto next = Clock::now();
        PumpLive([&] {
            if (Clock::now() < next)
                return false;
            next = Clock::now() + std::chrono::milliseconds(50);
            std::vector<uint32_t> now = user->Pixels(xid, width, height);
            const bool still = !now.empty() && now == previous;
            previous = std::move(now);
            return still;
        });
        // The same picture. At 150 % the live window draws its 96-DPI layout
        // scaled where the headless zoom builds it at 1.5, so text and the
        // edges of pictures may fall half a pixel apart: a pixel matches one
        // within a pixel of its place, and a few edge pixels may not (a
        // picture at 1x in a corner, or shifted, leaves most of them apart).
        const std::vector<uint32_t> live = user->Pixels(xid, width, height);
        ASSERT_EQ(live.size(), headless.size());
        if (dpi == 192) {
            EXPECT_TRUE(live == headless) << "at 200 % the pictures are the same pixel for pixel";
        }
        EXPECT_LE(PixelsApart(live, headless, width, height), width * height / 200);

        // The knob where it is drawn, dragged as far as at 96 DPI.
        const double dragged = XTestDrag(*core, xid, zoom);
        PumpFor(100);
        EXPECT_EQ(dragged, atNinetySix);
        EXPECT_EQ(X11::ErrorCount(), 0);
        host.Close();
        X11::Disconnect();
        StandIn::ResetInput();
    }
}

TEST_F(PluginWindowX11Test, ARightClickOnSendGainOpensItsMenuAsAnOverrideRedirectWindowAndMIDILearnLearns)
{
    ASSERT_TRUE(ConnectPresenter());
    auto core = MakeCore();
    CPluginHostFrame host(*dynamic_cast<CAudioPluginSkinGUI*>(core->CreatePluginGUI()));
    OpenWindow(*core, host);
    const HWND frame = host.GetHandle();
    ASSERT_TRUE(WaitReady(frame)) << "the window never showed ready for input";
    const uint32_t xid = X11::WindowOf(frame);
    Velk::Audio::Plugin::IMIDICCSetting* send = core->GetMIDIController().GetInputCCSettings().GetAt(1);
    ASSERT_NE(send, nullptr);

    // The person right-clicks Send Gain's value under its knob, waits for the
    // menu, and clicks its first row, "MIDI Learn", while the menu's loop
    // runs on this thread.
    ASSERT_FALSE(send->IsMIDIEnabled());
    std::atomic<bool> sawMenu {false};
    std::thread person([&] {
        VelkTest::CXUser hand(s_xvfb->Display());
        sawMenu = hand.ChooseFromMenu(xid, kSendX, kSendValueY, 0, 3);
    });
    const bool chosen = PumpLive([&] { return send->IsMIDIEnabled() && !user->Find(nullptr); });
    person.join();
    EXPECT_TRUE(sawMenu) << "no menu window came up";
    ASSERT_TRUE(chosen);

    // Learning: the next controller moved becomes the knob's.
    const Velk::Audio::MIDI::CMIDIEvent cc(0xB0, 21, 64, 0.0);
    RunBlock(*core, &cc, 1);
    EXPECT_TRUE(PumpLive([&] { return send->GetNumber() == 21; }, 5)) << send->GetNumber();
    EXPECT_EQ(send->GetType(), 0);
    EXPECT_EQ(X11::ErrorCount(), 0);
    host.Close();
}

// A host deletes the instance on its own thread while the person has a
// control menu open in the editor (the menu's loop runs on the window's
// thread): the menu ends unchosen and delete returns with the core gone,
// without waiting out its bound for the window's thread.
TEST_F(PluginWindowX11Test, ADeleteWhileTheUserHasAMenuOpenEndsTheMenuAndReturnsAtOnce)
{
    ASSERT_TRUE(ConnectPresenter());
    auto core = MakeCore();
    Velk::GUI::CFrameWindow frame;
    ASSERT_TRUE(frame.Create(nullptr));
    SetWindowPos(frame.GetHandle(), nullptr, 0, 0, 640, 420, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(clock.Create(nullptr));
    ASSERT_TRUE(core->LoadPluginModel(clock.GetTimerProvider(), &modelThread));
    auto& gui = dynamic_cast<CAudioPluginSkinGUI&>(*core->CreatePluginGUI());
    gui.GetSkinWidget().GetSkinHost().SetShowMessages(false);
    ASSERT_TRUE(gui.AttachToParentWindow(frame.GetHandle()));
    ShowWindow(frame.GetHandle(), SW_SHOW);
    ASSERT_TRUE(WaitReady(frame.GetHandle())) << "the window never showed ready for input";
    const uint32_t xid = X11::WindowOf(frame.GetHandle());

    // The menu's loop runs inside this thread's pump: the person, then the
    // host, act from another thread.
    std::atomic<bool> menuUp {false}, done {false}, menuGoneWhenReturned {false};
    std::atomic<int64_t> deleteMs {-1};
    std::thread host([&, doomed = core.release()] {
        VelkTest::CXUser hand(s_xvfb->Display());
        hand.Click(xid, kSendX, kSendValueY, 3);
        menuUp = hand.WaitForReady(nullptr, 60) != 0;
        const auto start = Clock::now();
        delete doomed;
        deleteMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        menuGoneWhenReturned = hand.Find(nullptr) == 0;
        done = true;
    });
    EXPECT_TRUE(PumpLive([&] { return done.load(); }, 60)) << "delete did not return";
    host.join();
    EXPECT_TRUE(menuUp.load()) << "no menu window came up";
    EXPECT_TRUE(menuGoneWhenReturned.load()) << "the menu was still up when delete returned";
    // The bound a delete waits for the window's thread is 10 s.
    EXPECT_LT(deleteMs.load(), 8000);
    EXPECT_EQ(X11::ErrorCount(), 0);
    frame.DestroySystemObject();
    PumpFor(100);
}

// A proxy of the window's thread that counts its refreshes.
class CCountingProxy : public Velk::DataModel::Objects::CConstCaptureParamTimerProxy
{
public:
    using CConstCaptureParamTimerProxy::CConstCaptureParamTimerProxy;
    void OnTimer() override
    {
        ++ticks;
        CConstCaptureParamTimerProxy::OnTimer();
    }
    int ticks = 0;
};

TEST_F(PluginWindowX11Test, AFiftyMillisecondProxyTicksInRealTimeBesideTheLiveWindow)
{
    ASSERT_TRUE(ConnectPresenter());
    auto core = MakeCore();
    CPluginHostFrame host(*dynamic_cast<CAudioPluginSkinGUI*>(core->CreatePluginGUI()));
    OpenWindow(*core, host);
    // The first paints done (on the display), the window idles as a person sees it.
    ASSERT_TRUE(WaitReady(host.GetHandle())) << "the window never showed ready";
    CCountingProxy proxy(&core->GetInputParam(1), clock.GetTimerProvider());
    ASSERT_EQ(proxy.GetRefreshTime(), 50);
    proxy.SetAttached(true);
    // One second of wall time in the live loop, waiting on the queue.
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(1);
    const int64_t waitedBefore = VelkTest::RunQueueWaitMs();
    MSG msg;
    while (Clock::now() < end) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (Clock::now() < end)
            WaitMessage();
    }
    const int ticks = proxy.ticks;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    const int64_t starved = waitedBefore < 0 ? -1 : VelkTest::RunQueueWaitMs() - waitedBefore;
    proxy.SetAttached(false);
    // A loop the machine starves for a while loses the ticks due meanwhile
    // (at most one waits at a time), but keeps the rate the rest of the time
    // and never ticks ahead of the clock.
    EXPECT_LE(elapsed, 3000);
    EXPECT_GE(ticks, VelkTest::FewestTicks(elapsed, starved, 50)) << elapsed << " ms, starved " << starved << " ms";
    EXPECT_LE(ticks, int(elapsed / 50) + 2);
    host.Close();
}

// A skin whose click starts a chain of posted runs (each change of n posts
// the run that changes it again), shown on the display: the click through
// XTest starts the chain, and the next click, sent at once, is counted within
// a second: the chain never holds the window's input.
TEST_F(PluginWindowX11Test, AClickThatStartsAChainOfPostedRunsLeavesTheNextClickAnsweredWithinASecond)
{
    ASSERT_TRUE(ConnectPresenter());
    Velk::GUI::CFrameWindow frame;
    auto widget = std::make_unique<Velk::AppEngine::CGUISkinWidget>();
    const std::shared_ptr<void> down(nullptr, [&](void*) {
        widget.reset();
        frame.DestroySystemObject();
    });
    ASSERT_TRUE(frame.Create(nullptr));
    ASSERT_TRUE(widget->Create(frame.GetHandle()));
    widget->GetSkinHost().SetShowMessages(false);
    const std::string path = std::string(VELK_TEST_DATA_DIR) + "/attacks/actions/chains/skin.xml";
    ASSERT_NE(widget->PreParseSkin(path.c_str()), nullptr);
    ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0));
    Velk::Core::C2DSize size;
    widget->GetSize(size);
    frame.SetSize(size);
    frame.Show(true);
    ASSERT_TRUE(WaitReady(frame.GetHandle())) << "the window never showed ready for input";
    const auto value = [&](const char* id) {
        auto* param = Velk::AppEngine::FindTypedObject<Velk::DataModel::ModelFaces::IConstParam>(
            widget->GetSkinData().GetModel().GetObjectsDictionary(), id, false);
        return param ? param->GetValue() : -1.0;
    };
    const uint32_t xid = X11::WindowOf(frame.GetHandle());
    ASSERT_NE(xid, 0u);
    // Two clicks at once, apart enough not to make a double click.
    user->MoveTo(xid, 30, 50);
    user->Sync();
    PumpFor(50);
    user->Button(1, true);
    user->Button(1, false);
    user->MoveTo(xid, 70, 50);
    user->Button(1, true);
    user->Button(1, false);
    user->Sync();
    const auto sent = Clock::now();
    double chainRuns = 0;
    MSG msg;
    while (Clock::now() - sent < std::chrono::seconds(30) && value("clicks") < 2) {
        X11::Sync();
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (value("clicks") == 1)
            chainRuns = value("n") - 1;
    }
    const auto answered = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
    EXPECT_EQ(value("clicks"), 2);
    EXPECT_LT(answered, 1000);
    EXPECT_GE(chainRuns, 1) << "the first click's chain ran";
    // The chains end, cut by the window's budget; the loop goes on.
    PumpFor(300);
    EXPECT_EQ(value("clicks"), 2);
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// A key held down for three seconds, its repeats coming at the server's
// rate, where each press starts a script that never ends: the hold is one
// input with one allowance, so the window's thread computes a few seconds
// for it all, not a second for each repeat (a minute), and the key's release
// is taken soon after it comes.
TEST_F(PluginWindowX11Test, AKeyHeldDownIsOneInputAndCostsOneAllowance)
{
    ASSERT_TRUE(ConnectPresenter());
    const std::string path = temp / "held.xml";
    std::ofstream(path) << "<SKIN id=\"s\" name=\"Held\" width=\"200\" height=\"100\" handled_keys=\"all\" "
                           "show_messages=\"false\">\n"
                           "  <PARAM id=\"downs\" max=\"100000\" type=\"integer\"/>\n"
                           "  <ACTION id=\"count\" type=\"Script\" requires=\"downs\" script=\"downs = downs + 1;\"/>\n"
                           "  <ACTION id=\"spin\" type=\"Script\" script=\"while (true) {}\"/>\n"
                           "  <ACTION type=\"Sequence\" id=\"press\" action_ids=\"count;spin\"/>\n"
                           "  <ACTION_TRIGGER event_id=\"s.key_pressed\" action_id=\"press\"/>\n"
                           "</SKIN>\n";
    Velk::GUI::CFrameWindow frame;
    auto widget = std::make_unique<Velk::AppEngine::CGUISkinWidget>();
    const std::shared_ptr<void> down(nullptr, [&](void*) {
        widget.reset();
        frame.DestroySystemObject();
    });
    ASSERT_TRUE(frame.Create(nullptr));
    ASSERT_TRUE(widget->Create(frame.GetHandle()));
    widget->GetSkinHost().SetShowMessages(false);
    ASSERT_NE(widget->PreParseSkin(path.c_str()), nullptr);
    ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0));
    Velk::Core::C2DSize size;
    widget->GetSize(size);
    frame.SetSize(size);
    frame.Show(true);
    ASSERT_TRUE(WaitReady(frame.GetHandle())) << "the window never showed ready for input";
    SetFocus(widget->GetHandle());
    const auto value = [&](const char* id) {
        auto* param = Velk::AppEngine::FindTypedObject<Velk::DataModel::ModelFaces::IConstParam>(
            widget->GetSkinData().GetModel().GetObjectsDictionary(), id, false);
        return param ? param->GetValue() : -1.0;
    };
    const uint32_t xid = X11::WindowOf(frame.GetHandle());
    ASSERT_NE(xid, 0u);
    // A click gives the window the keys.
    user->Click(xid, 100, 50);
    PumpFor(200);
    const auto processor = [] {
        timespec t {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + t.tv_nsec * 1e-9;
    };
    constexpr uint32_t kSpace = 0x20;
    const double start = processor();
    std::thread person([&] {
        VelkTest::CXUser hand(s_xvfb->Display());
        hand.Key(kSpace, true);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        hand.Key(kSpace, false);
        hand.Sync();
    });
    // The release taken from the queue: what the key sent before it is done.
    const auto pressed = Clock::now();
    const bool released = PumpLive([&] { return Clock::now() - pressed > std::chrono::seconds(3) && GetKeyState(' ') >= 0; }, 40);
    person.join();
    PumpFor(200);
    const double spent = processor() - start;
    EXPECT_TRUE(released) << "the key's release was not answered within 40 s";
    EXPECT_GE(value("downs"), 2) << "the key did not repeat";
    // One allowance (1 s) and the skin's own share of the rest of the hold.
    EXPECT_LT(spent, 5.0) << value("downs") << " presses";
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// DISPLAY for the programs started while it lives (unset when null).
TestSupport::CScopedEnv DisplayFor(const char* display)
{
    return TestSupport::CScopedEnv("DISPLAY", display ? std::optional<std::string>(display) : std::nullopt);
}

// Ends the child if it outlives its time (a close request that went
// unanswered would hold the test for good).
class CWatchdog
{
public:
    CWatchdog(pid_t pid, int seconds)
        : m_thread([this, pid, seconds] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_stop; }))
                kill(pid, SIGKILL);
        })
    {
    }
    ~CWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stop = false;
    std::thread m_thread;
};

TEST_F(PluginWindowX11Test, GuiShowPlaysTheInputLoopedUntilTheCloseRequestAndNeedsADisplay)
{
    for (const char* display : {static_cast<const char*>(nullptr), ":4999"}) {
        const auto env = DisplayFor(display);
        const VelkTest::SChildResult none = VelkTest::RunHost({"gui", "--show", "--tone"});
        EXPECT_EQ(none.exitCode, 1) << none.out << none.err;
        EXPECT_NE(none.err.find("--show needs a display: "), std::string::npos) << none.err;
    }
    const VelkTest::SChildResult noPicture = VelkTest::RunHost({"gui", "--tone"});
    EXPECT_EQ(noPicture.exitCode, 2) << "the PNG file is required without --show";

    // A one-second file, looped: after two seconds the meters still show it.
    const std::string png = temp / "closed.png";
    const std::string tone = std::string(VELK_TEST_DATA_DIR) + "/../../tools/samples/tone-440-stereo.wav";
    std::optional<TestSupport::CScopedEnv> env;
    env.emplace("DISPLAY", s_xvfb->Display());
    VelkTest::CChild shown({VelkTest::HostPath(), "gui", "--show", "--input", tone, png});
    env.reset();
    CWatchdog watchdog(shown.GetPid(), 120);
    const xcb_window_t window = user->WaitForReady(kTitle);
    ASSERT_NE(window, 0u) << "the window never showed ready for input";
    const VelkTest::CXUser::SPlace place = user->Place(window);
    EXPECT_EQ(place.width, 600);
    EXPECT_EQ(place.height, 400);
    // The lowest segment of the Send column's left meter lights, and still
    // is after two seconds: past the one-second file's end, looped.
    const auto lit = [&] {
        const std::vector<uint32_t> pixels = user->Pixels(window, place.width, place.height);
        return pixels.size() == size_t(600 * 400) && ((pixels[250 * 600 + 150] >> 8) & 0xFF) > 0x80u;
    };
    const auto waitLit = [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!lit() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return lit();
    };
    ASSERT_TRUE(waitLit()) << "the meter never lit";
    const auto looped = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < looped)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(waitLit()) << "the meter went dark after the file's end";
    user->RequestClose(window);
    const VelkTest::SChildResult closed = shown.Wait();
    EXPECT_EQ(closed.exitCode, 0) << closed.out << closed.err;
    EXPECT_NE(closed.out.find("Send Gain = +0.00 dB"), std::string::npos) << closed.out;
    EXPECT_NE(closed.out.find("window 600x400"), std::string::npos) << closed.out;
    EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 1000u) << "the picture written at the end";
    EXPECT_EQ(user->Find(kTitle), 0u) << "the window went with the program";
}

TEST_F(PluginWindowX11Test, GuiShowEndsWithTheReasonWhenTheDisplayGoesAwayEvenInAMenu)
{
    VelkTest::CXvfb own;
    std::string why;
    ASSERT_TRUE(own.Start(s_program, why)) << why;
    VelkTest::CXUser watcher(own.Display());
    std::optional<TestSupport::CScopedEnv> env;
    env.emplace("DISPLAY", own.Display());
    VelkTest::CChild shown({VelkTest::HostPath(), "gui", "--show", "--tone"});
    env.reset();
    CWatchdog watchdog(shown.GetPid(), 120);
    // Gone while the zoom menu's own loop runs: the click once the window
    // takes input.
    const xcb_window_t window = watcher.WaitForReady(kTitle);
    ASSERT_NE(window, 0u) << "the window never showed ready for input";
    watcher.Click(window, kZoomX, kZoomY);
    EXPECT_NE(watcher.WaitForReady(nullptr), 0u) << "no menu window came up";
    own.Stop();
    const VelkTest::SChildResult lost = shown.Wait();
    EXPECT_EQ(lost.exitCode, 1) << lost.out << lost.err;
    EXPECT_NE(lost.out.find("Send Gain = "), std::string::npos) << "the values still printed\n" << lost.out;
    EXPECT_NE(lost.err.find("display"), std::string::npos) << lost.err;
}

// A skin whose every key press costs a second of script, given a press and a
// release every 100 ms: the close request, given while they come, takes the
// window off the display within about a second (the press in hand), not
// once every press queued before and after it had its second.
TEST_F(PluginWindowX11Test, GuiShowClosesAtOnceWhileKeysRepeatIntoACostlySkin)
{
    const std::string skin = temp / "costly.xml";
    std::ofstream(skin) << "<SKIN id=\"s\" name=\"Costly\" width=\"200\" height=\"100\" handled_keys=\"all\" "
                           "show_messages=\"false\">\n"
                           "  <ACTION id=\"spin\" type=\"Script\" script=\"while (true) {}\"/>\n"
                           "  <ACTION_TRIGGER event_id=\"s.key_pressed\" action_id=\"spin\"/>\n"
                           "</SKIN>\n";
    const std::string png = temp / "costly.png";
    std::optional<TestSupport::CScopedEnv> env;
    env.emplace("DISPLAY", s_xvfb->Display());
    VelkTest::CChild shown({VelkTest::HostPath(), "gui", "--show", "--skin", skin, png});
    env.reset();
    CWatchdog watchdog(shown.GetPid(), 120);
    const xcb_window_t window = user->WaitForReady(kTitle);
    ASSERT_NE(window, 0u) << "the window never showed ready for input";
    user->Click(window, 100, 50); // the keys go to the skin
    std::atomic<bool> stop {false};
    std::thread keys([&] {
        VelkTest::CXUser hand(s_xvfb->Display());
        constexpr uint32_t kSpace = 0x20;
        const auto start = Clock::now();
        while (!stop.load() && Clock::now() - start < std::chrono::seconds(10)) {
            hand.Key(kSpace, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            hand.Key(kSpace, false);
            hand.Sync();
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    user->RequestClose(window);
    const auto asked = Clock::now();
    while (user->IsViewable(window) && Clock::now() - asked < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto up = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
    stop = true;
    keys.join();
    const VelkTest::SChildResult closed = shown.Wait();
    EXPECT_LT(up, 3000) << "the window stayed up " << up << " ms after the close request";
    EXPECT_EQ(closed.exitCode, 0) << closed.out << closed.err;
    EXPECT_NE(closed.out.find("window 200x100"), std::string::npos) << closed.out;
}

// A window of forty dear knob pictures, closed while they are being drawn
// (and once more after a while): the process ends within half a second of
// the close, with the values printed and the picture written, without a
// window manager at 96 DPI. Once, it ended 3-6 s after its window went.
TEST_F(PluginWindowX11Test, GuiShowEndsWithinHalfASecondOfTheCloseWhilePicturesAreDrawn)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int kSanitizedTeardownMs = 1500;
#else
    constexpr int kSanitizedTeardownMs = 0;
#endif
#if defined(__SANITIZE_THREAD__)
    // This build checks each picture's cost about a hundred times slower: with
    // the optimised build's pictures its window would show after minutes.
    constexpr int kShapes = 200;
#else
    constexpr int kShapes = 8000;
#endif
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><radialGradient "
                      "id=\"r\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/>"
                      "</radialGradient>";
    for (int i = 0; i < kShapes; ++i)
        svg += "<rect width=\"100\" height=\"100\" fill=\"url(#r)\" fill-opacity=\"0.5\"/>";
    svg += "</svg>";
    std::string skin = "<SKIN id=\"s\" name=\"Dear\" show_messages=\"false\"><PARAM id=\"p\" min=\"0\" max=\"1\" "
                       "default=\"0\"/><ROW>";
    for (int i = 0; i < 40; ++i) {
        std::ofstream(temp / ("knob-" + std::to_string(i) + ".svg")) << svg;
        skin += "<IMAGE_PARAM_KNOB param_id=\"p\" image=\"knob-" + std::to_string(i) + ".svg\" images_count=\"2\"/>";
        if (i % 8 == 7)
            skin += "</ROW><ROW>";
    }
    const std::string skinFile = temp / "dear.xml";
    std::ofstream(skinFile) << skin << "</ROW></SKIN>\n";
    const struct
    {
        const char* what;
        int showMs;      // shown this long before the close
        bool picture;    // a PNG asked for
    } runs[] = {{"closed as it shows", 0, false}, {"closed as it shows, a picture asked for", 0, true},
                {"closed after a second", 1000, false}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        const std::string png = temp / "dear.png";
        fs::remove(png);
        std::vector<std::string> arguments = {VelkTest::HostPath(), "gui", "--show", "--skin", skinFile};
        if (run.picture)
            arguments.push_back(png);
        std::optional<TestSupport::CScopedEnv> env;
        env.emplace("DISPLAY", s_xvfb->Display());
        VelkTest::CChild shown(arguments);
        env.reset();
        CWatchdog watchdog(shown.GetPid(), 120);
        const xcb_window_t window = user->WaitForReady(kTitle);
        ASSERT_NE(window, 0u) << "the window never showed ready for input";
        std::this_thread::sleep_for(std::chrono::milliseconds(run.showMs));
        user->RequestClose(window);
        const auto asked = Clock::now();
        const VelkTest::SChildResult closed = shown.Wait();
        const auto ended = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
        // Half a second in an optimised build; this build's sanitizer frees
        // the pictures' 320,000 shapes (and ends the process) about 1 s slower.
        EXPECT_LT(ended, (500 + kSanitizedTeardownMs) * VelkTest::kBuildSlowdown)
            << "the process ended " << ended << " ms after the close";
        EXPECT_EQ(closed.exitCode, 0) << closed.out << closed.err;
        EXPECT_NE(closed.out.find("window "), std::string::npos) << closed.out;
        if (run.picture) {
            EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 1000u) << "the picture written at the end";
        }
    }
}

// Third-party editors: an OpenGL VST2 plug-in of Debian's dpf-plugins-vst in
// the slot demo, its editor drawing through GLX into the X child that the
// editor window's foreign host gets.
std::string DebianGLPlugin()
{
    for (const char* name : {"MVerb-vst.so", "Kars-vst.so", "3BandEQ-vst.so"})
        if (fs::exists(fs::path("/usr/lib/vst") / name))
            return (fs::path("/usr/lib/vst") / name).string();
    return {};
}

// The plug-in to host in this process, kept mapped with Mesa's GLX
// libraries: what they keep for the process would otherwise count as leaked
// once they are unloaded.
void MapDebianGLPlugin(std::string& module)
{
    module = DebianGLPlugin();
    ASSERT_FALSE(module.empty()) << "no OpenGL VST2 plug-in of Debian's dpf-plugins-vst in /usr/lib/vst (MVerb-vst.so, "
                                    "Kars-vst.so or 3BandEQ-vst.so; scripts/install-deps.sh installs the package)";
    ASSERT_NE(dlopen(module.c_str(), RTLD_NOW | RTLD_NODELETE), nullptr) << dlerror();
    for (const char* library : {"libGLX_mesa.so.0", "swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(library, RTLD_NOW | RTLD_NODELETE);
}

int OpenDescriptors()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

// The shown top-level stand-in windows other than these.
std::vector<HWND> OtherShownWindows(std::initializer_list<HWND> known)
{
    std::vector<HWND> out;
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (IsWindowVisible(w) && std::find(known.begin(), known.end(), w) == known.end())
            out.push_back(w);
    return out;
}

TEST_F(PluginWindowX11Test, ADebianOpenGLEditorOpensInTheSlotDemoIntoAnXChildOfItsForeignHost)
{
    std::string module;
    ASSERT_NO_FATAL_FAILURE(MapDebianGLPlugin(module));
    ASSERT_TRUE(ConnectPresenter());
    // The plug-in finds the display as any X client does.
    TestSupport::CScopedEnv display("DISPLAY", s_xvfb->Display());
    const auto previous = StandIn::SetMessageBoxResponder([](const std::u16string& text, const std::u16string&, UINT) {
        ADD_FAILURE() << "a message box: " << std::string(text.begin(), text.end());
        return IDCANCEL;
    });
    ASSERT_TRUE(clock.Create(nullptr));
    const int windowsBefore = user->CountWindows();
    {
        SLiveSlot live;
        ASSERT_NO_FATAL_FAILURE(OpenSlot(live));
        auto& demo = live.demo;
        CPluginHostFrame& host = *live.host;
        auto* const show = live.show;

        Velk::Audio::VSTHost::CVSTPluginPropertyLoader loader;
        std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue> value(loader.Load(module.c_str()));
        ASSERT_TRUE(value) << module;
        demo.GetSlot().SetValue(*value);
        value.reset();
        ASSERT_TRUE(PumpLive([&] { return !demo.GetPluginName().empty(); })) << "the slot never took " << module;

        // The editor window, its X window, the foreign host's X child in it
        // and the plug-in's own window in that.
        struct SShown
        {
            HWND editor = nullptr;
            xcb_window_t top = 0, host = 0, plugin = 0;
        };
        const auto shown = [&] {
            SShown s;
            const std::vector<HWND> others = OtherShownWindows({host.GetHandle(), clock.GetHandle()});
            if (others.size() != 1)
                return s;
            s.editor = others[0];
            s.top = X11::WindowOf(s.editor);
            const std::vector<xcb_window_t> hosts = s.top ? user->Children(s.top) : std::vector<xcb_window_t>();
            s.host = hosts.size() == 1 ? hosts[0] : 0;
            const std::vector<xcb_window_t> inside = s.host ? user->Children(s.host) : std::vector<xcb_window_t>();
            s.plugin = inside.size() == 1 && user->IsViewable(inside[0]) ? inside[0] : 0;
            return s;
        };
        const auto drawn = [&](const SShown& s) {
            const VelkTest::CXUser::SPlace at = user->Place(s.plugin);
            const std::vector<uint32_t> pixels = user->Pixels(s.plugin, at.width, at.height);
            return !pixels.empty() && std::any_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p != pixels[0]; });
        };

        // "Show Editor": the hosting action opens the plug-in's own editor.
        show->SetValue(1.0);
        SShown open;
        ASSERT_TRUE(PumpLive([&] { return (open = shown()).plugin != 0 && drawn(open); }))
            << "no drawn X child of the foreign host came up";
        const VelkTest::CXUser::SPlace client = ClientOf(open.editor);
        EXPECT_GE(client.width, 100);
        EXPECT_GE(client.height, 100);
        const VelkTest::CXUser::SPlace hostPlace = user->Place(open.host), pluginPlace = user->Place(open.plugin);
        EXPECT_EQ(hostPlace.width, client.width);
        EXPECT_EQ(hostPlace.height, client.height);
        EXPECT_EQ(pluginPlace.width, client.width) << "the editor's own window has the editor's size";
        EXPECT_EQ(pluginPlace.height, client.height);
        EXPECT_TRUE(user->IsViewable(open.top));

        // The user's close request closes the editor: the X child of the
        // foreign host goes with it and "plugin.show_editor" drops to 0.
        const auto closeByUser = [&](const SShown& s) {
            user->RequestClose(s.top);
            return PumpLive([&] { return show->GetValue() == 0.0 && user->Children(s.host).empty(); });
        };
        ASSERT_TRUE(closeByUser(open)) << "the X child stayed after the close request";
        EXPECT_FALSE(user->IsViewable(open.plugin));
        // Rounds after the first: what one round leaves (an X window, a
        // descriptor) shows in each, so a few tell as much as many.
        const int descriptors = OpenDescriptors();
        const int windows = user->CountWindows();
        constexpr int kRounds = 3;
        for (int round = 0; round < kRounds; ++round) {
            show->SetValue(1.0);
            // A fresh foreign host (the plug-in's own window id may come again:
            // its new connection can get the old one's id range).
            SShown again;
            ASSERT_TRUE(PumpLive([&] { return (again = shown()).plugin != 0 && again.host != open.host; }))
                << "round " << round;
            open = again;
            ASSERT_TRUE(closeByUser(open)) << "round " << round;
        }
        // What the last close lets go of may still be on its way (bounded).
        PumpLive([&] { return user->CountWindows() == windows && OpenDescriptors() == descriptors; });
        EXPECT_EQ(user->CountWindows(), windows) << "X windows left by " << kRounds << " open/close rounds";
        EXPECT_EQ(OpenDescriptors(), descriptors) << "descriptors left by " << kRounds << " open/close rounds";

        // The plug-in leaves the slot: its editor is closed and every X
        // window it or its host window made is gone.
        demo.GetSlot().SetValue(Velk::DataModel::Objects::CEmptyDynamicPropertyValue());
        ASSERT_TRUE(PumpLive([&] { return demo.GetPluginName().empty(); }));
        EXPECT_TRUE(PumpLive([&] { return user->Children(open.host).empty(); }));
        host.Close();
    }
    StandIn::SetMessageBoxResponder(previous);
    PumpLive([&] { return user->CountWindows() == windowsBefore; });
    EXPECT_EQ(user->CountWindows(), windowsBefore);
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// "Select Color..." of the live slot's menu opens the colour dialog on the
// display for the user to answer; nothing answers it for them.
TEST_F(PluginWindowX11Test, SelectColorInTheLiveSlotOpensTheLiveColourDialog)
{
    std::optional<TestSupport::CScopedEnv> env;
    env.emplace("DISPLAY", s_xvfb->Display());
    VelkTest::CChild shown({VelkTest::HostPath(), "gui", "--show", "--slot"});
    env.reset();
    CWatchdog watchdog(shown.GetPid(), 180);
    const xcb_window_t slot = user->WaitForReady("Plug-in Slot");
    ASSERT_NE(slot, 0u) << "the slot window never showed ready for input";
    // The test effect is loaded before the window takes input: one click on
    // the slot's line opens its menu (a second click, sent while a starved
    // loop is still opening it, would close it); "Select Color..." follows
    // 18 rows and 3 separators (7 pixels each).
    user->Click(slot, 180, 53);
    const xcb_window_t menu = user->WaitForReady(nullptr);
    ASSERT_NE(menu, 0u) << "no menu window came up";
    user->Click(menu, 40, 2 + 18 * 22 + 3 * 7 + 11);
    const xcb_window_t dialog = user->WaitForReady("Color");
    EXPECT_NE(dialog, 0u) << "no colour dialog came up";
    if (dialog) {
        user->RequestClose(dialog);
        for (int i = 0; i < 500 && user->Find("Color"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    user->RequestClose(slot);
    const VelkTest::SChildResult closed = shown.Wait();
    EXPECT_EQ(closed.exitCode, 0) << closed.out << closed.err;
    EXPECT_EQ(closed.out.find("colour dialog:"), std::string::npos) << "a script answered it: " << closed.out;
}

// On a desktop at 200 % the live slot demo is drawn at 2x and a hosted
// editor that draws its own view at the desktop's scale gets a frame the size
// of that view, not twice it.
TEST_F(PluginWindowX11Test, AtXftDpi192TheLiveSlotIsTwiceItsSizeAndAnEditorsFrameFitsItsView)
{
    const std::string module = DebianGLPlugin();
    ASSERT_FALSE(module.empty()) << "no OpenGL VST2 plug-in of Debian's dpf-plugins-vst in /usr/lib/vst "
                                    "(scripts/install-deps.sh installs the package)";
    user->SetResources("Xft.dpi:\t192\n");
    const std::shared_ptr<void> resources(nullptr, [&](void*) { user->SetResources(""); });
    std::optional<TestSupport::CScopedEnv> env;
    env.emplace("DISPLAY", s_xvfb->Display());
    VelkTest::CChild shown({VelkTest::HostPath(), "gui", "--show", "--slot", "--plugin", module});
    env.reset();
    CWatchdog watchdog(shown.GetPid(), 180);
    const xcb_window_t slot = user->WaitForReady("Plug-in Slot");
    ASSERT_NE(slot, 0u) << "the slot window never showed ready for input";
    xcb_window_t editor = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!editor && std::chrono::steady_clock::now() < until) {
        for (const xcb_window_t child : user->Children(user->Root()))
            if (child != slot && user->IsViewable(child) && user->IsReady(child) &&
                user->PropertyText(child, "_NET_WM_NAME").rfind("Slot 1 - ", 0) == 0)
                editor = child;
        if (!editor)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(editor, 0u) << "the editor window never showed ready";
    // The frame settles at the size of the plug-in's own view (bounded).
    const auto fits = [&] {
        const std::vector<xcb_window_t> hosts = user->Children(editor);
        const std::vector<xcb_window_t> views = hosts.size() == 1 ? user->Children(hosts[0]) : std::vector<xcb_window_t>();
        if (views.empty())
            return false;
        const VelkTest::CXUser::SPlace frame = user->Place(editor), view = user->Place(views.back());
        return frame.width == view.width && frame.height == view.height;
    };
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fits() && std::chrono::steady_clock::now() < settled)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The slot skin is 360 x 382 at 96 DPI.
    const VelkTest::CXUser::SPlace slotPlace = user->Place(slot);
    EXPECT_EQ(slotPlace.width, 720);
    EXPECT_EQ(slotPlace.height, 764);
    // The frame, the host's X child and the plug-in's own window inside it.
    const VelkTest::CXUser::SPlace frame = user->Place(editor);
    const std::vector<xcb_window_t> hosts = user->Children(editor);
    ASSERT_EQ(hosts.size(), 1u);
    const std::vector<xcb_window_t> views = user->Children(hosts[0]);
    ASSERT_FALSE(views.empty());
    const VelkTest::CXUser::SPlace view = user->Place(views.back());
    EXPECT_EQ(frame.width, view.width);
    EXPECT_EQ(frame.height, view.height);
    user->RequestClose(slot);
    const VelkTest::SChildResult closed = shown.Wait();
    EXPECT_EQ(closed.exitCode, 0) << closed.out << closed.err;
}

// The labels of a menu's entries (separators are empty).
std::vector<std::string> MenuLabels(HMENU menu)
{
    std::vector<std::string> labels;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        WCHAR buffer[128] = {};
        MENUITEMINFOW info {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STRING;
        info.dwTypeData = buffer;
        info.cch = 127;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
        labels.emplace_back(buffer, buffer + std::char_traits<WCHAR>::length(buffer));
    }
    return labels;
}

// On a desktop at 200 % with the slot's "Auto Scale Plugin Window" on (a
// stored slot may carry it), a Debian plug-in's editor draws into an X window
// of its own, which nothing can stretch, at the scale it takes from Xft.dpi:
// its frame is the size of that view, not twice it, and the slot's menu does
// not offer the option for it.
TEST_F(PluginWindowX11Test, AtXftDpi192WithAutoScaleOnAForeignEditorsFrameFitsItsViewAndItsMenuLacksTheOption)
{
    std::string module;
    ASSERT_NO_FATAL_FAILURE(MapDebianGLPlugin(module));
    const CDesktopScale desktop(*user, 192);
    ASSERT_TRUE(ConnectPresenter());
    TestSupport::CScopedEnv display("DISPLAY", s_xvfb->Display());
    const auto previousBox = StandIn::SetMessageBoxResponder([](const std::u16string& text, const std::u16string&, UINT) {
        ADD_FAILURE() << "a message box: " << std::string(text.begin(), text.end());
        return IDCANCEL;
    });
    std::vector<std::string> menu;
    const auto previousMenu = StandIn::SetMenuResponder([&](HMENU shown, HWND, POINT) {
        menu = MenuLabels(shown);
        return std::vector<int>();
    });
    const std::shared_ptr<void> responders(nullptr, [&](void*) {
        StandIn::SetMenuResponder(previousMenu);
        StandIn::SetMessageBoxResponder(previousBox);
    });
    ASSERT_TRUE(clock.Create(nullptr));
    {
        SLiveSlot live;
        ASSERT_NO_FATAL_FAILURE(OpenSlot(live));
        auto& demo = live.demo;
        CPluginHostFrame& host = *live.host;
        auto* const show = live.show;
        Velk::Audio::VSTHost::CVSTPluginPropertyLoader loader;
        std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue> value(loader.Load(module.c_str()));
        auto* scaling = dynamic_cast<Velk::Audio::PluginHost::IPluginEditorScaling*>(value.get());
        ASSERT_NE(scaling, nullptr) << module;
        scaling->SetAutoScaleEditor(true);
        demo.GetSlot().SetValue(*value);
        value.reset();
        ASSERT_TRUE(PumpLive([&] { return !demo.GetPluginName().empty(); })) << "the slot never took " << module;

        // The frame, the foreign host's X child and the plug-in's own window.
        show->SetValue(1.0);
        xcb_window_t frame = 0, view = 0;
        ASSERT_TRUE(PumpLive([&] {
            const std::vector<HWND> others = OtherShownWindows({host.GetHandle(), clock.GetHandle()});
            frame = others.size() == 1 ? X11::WindowOf(others[0]) : 0;
            const std::vector<xcb_window_t> hosts = frame ? user->Children(frame) : std::vector<xcb_window_t>();
            const std::vector<xcb_window_t> views = hosts.size() == 1 ? user->Children(hosts[0]) : std::vector<xcb_window_t>();
            view = views.size() == 1 && user->IsViewable(views[0]) ? views[0] : 0;
            return view != 0;
        })) << "the editor's own window never showed";
        // The frame settles at the view's size (bounded).
        PumpLive([&] {
            const VelkTest::CXUser::SPlace f = user->Place(frame), v = user->Place(view);
            return f.width == v.width && f.height == v.height;
        });
        const VelkTest::CXUser::SPlace framePlace = user->Place(frame), viewPlace = user->Place(view);
        EXPECT_EQ(framePlace.width, viewPlace.width);
        EXPECT_EQ(framePlace.height, viewPlace.height);

        // A click on the slot's line (180,53 in the skin) opens its menu,
        // once the slot's window takes input.
        ASSERT_TRUE(WaitReady(host.GetHandle())) << "the slot's window never showed ready for input";
        const xcb_window_t slot = X11::WindowOf(host.GetHandle());
        user->MoveTo(slot, 2 * 180, 2 * 53);
        user->Button(1, true);
        user->Button(1, false);
        user->Sync();
        ASSERT_TRUE(PumpLive([&] { return !menu.empty(); })) << "the slot's menu never showed";
        const auto offers = [&](const char* label) { return std::find(menu.begin(), menu.end(), label) != menu.end(); };
        EXPECT_TRUE(offers("Hide Editor"));
        EXPECT_FALSE(offers("Auto Scale Plugin Window"));

        demo.GetSlot().SetValue(Velk::DataModel::Objects::CEmptyDynamicPropertyValue());
        ASSERT_TRUE(PumpLive([&] { return demo.GetPluginName().empty(); }));
        host.Close();
        PumpFor(100);
    }
    EXPECT_EQ(X11::ErrorCount(), 0);
}

// Closing the live slot demo with a Debian plug-in's own editor open, after
// the user closed that editor's window, or after the user hid it with the
// slot menu's "Hide Editor": the editor lets go of its X window before the
// slot's windows go, no X error ends the host, and everything written after
// the close is there.
TEST_F(PluginWindowX11Test, ClosingTheLiveSlotWithADebianEditorEndsCleanlyAfterTheValuesAndPictures)
{
    struct SCase
    {
        const char* module;
        const char* editorTitle;
    };
    const SCase cases[] = {{"MVerb-vst.so", "Slot 1 - MVerb"}, {"3BandEQ-vst.so", "Slot 1 - 3 Band EQ"}};
    enum class EBefore { Nothing, EditorWindowClosed, HiddenThroughTheMenu };
    struct SWay
    {
        EBefore before;
        const char* name;
    };
    const SWay ways[] = {{EBefore::Nothing, "editor open"},
                         {EBefore::EditorWindowClosed, "editor window closed"},
                         {EBefore::HiddenThroughTheMenu, "hidden through the menu"}};
    // The slot's line in tools/samples/skin/Slot.xml: a click opens its menu,
    // whose first row is "Hide Editor" while the editor shows.
    constexpr int kSlotX = 180, kSlotY = 53;
    int ran = 0;
    for (const SCase& c : cases) {
        const fs::path module = fs::path("/usr/lib/vst") / c.module;
        if (!fs::exists(module))
            continue;
        for (const SWay& way : ways) {
            SCOPED_TRACE(std::string(c.module) + ", " + way.name);
            ++ran;
            const std::string png = temp / (std::to_string(int(way.before)) + "-" + c.module + ".png");
            std::optional<TestSupport::CScopedEnv> env;
            env.emplace("DISPLAY", s_xvfb->Display());
            VelkTest::CChild shown({VelkTest::HostPath(), "gui", "--show", "--slot", "--tone", "--plugin", module.string(), png});
            env.reset();
            CWatchdog watchdog(shown.GetPid(), 180);
            const xcb_window_t slot = user->WaitForReady("Plug-in Slot");
            ASSERT_NE(slot, 0u) << "the slot window never showed ready for input";
            const xcb_window_t editor = user->WaitForReady(c.editorTitle);
            ASSERT_NE(editor, 0u) << "the editor window never showed ready for input";
            if (way.before == EBefore::EditorWindowClosed)
                user->RequestClose(editor);
            if (way.before == EBefore::HiddenThroughTheMenu) {
                EXPECT_TRUE(user->ChooseFromMenu(slot, kSlotX, kSlotY, 0)) << "no menu window came up";
            }
            if (way.before != EBefore::Nothing) {
                for (int i = 0; i < 500 && user->Find(c.editorTitle); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                EXPECT_EQ(user->Find(c.editorTitle), 0u) << "the editor window stayed";
            }
            user->RequestClose(slot);
            const VelkTest::SChildResult closed = shown.Wait();
            EXPECT_EQ(closed.exitCode, 0) << closed.out << closed.err;
            EXPECT_EQ(closed.err.find("X Error of failed request"), std::string::npos) << closed.err;
            EXPECT_NE(closed.out.find(way.before == EBefore::Nothing ? "plugin.show_editor = 1" : "plugin.show_editor = 0"),
                      std::string::npos)
                << closed.out;
            EXPECT_NE(closed.out.find("window written to " + png), std::string::npos) << closed.out;
            EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 1000u);
            if (way.before == EBefore::Nothing) {
                // The editor's picture shows what the plug-in drew: a flat box
                // (its host's face alone) packs into a few hundred bytes.
                const fs::path editorPng = fs::path(png).parent_path() / (fs::path(png).stem().string() + "-editor.png");
                EXPECT_GT(fs::exists(editorPng) ? fs::file_size(editorPng) : 0, 8000u) << closed.out;
            }
            EXPECT_EQ(user->Find("Plug-in Slot"), 0u);
        }
    }
    EXPECT_GT(ran, 0) << "no plug-in of Debian's dpf-plugins-vst in /usr/lib/vst (scripts/install-deps.sh installs it)";
}


// The same window on a desktop at 96 and 200 %.
class PluginWindowAtDpiX11Test : public PluginWindowX11Test, public ::testing::WithParamInterface<int>
{
protected:
    // The top-level window whose title holds `part` (0: none).
    static xcb_window_t FindTitleHolding(VelkTest::CXUser& hand, const std::string& part)
    {
        for (const xcb_window_t child : hand.Children(hand.Root()))
            if (hand.IsViewable(child) && hand.PropertyText(child, "_NET_WM_NAME").find(part) != std::string::npos)
                return child;
        return 0;
    }

    // The person right-clicks Send Gain's value, takes "Control Settings..."
    // (the fourth row, after "Enable Automation") and types Alt+F4 (or
    // Escape) in the dialog, the pointer over it; the loop runs meanwhile.
    // Empty: the dialog closed; otherwise what went wrong.
    // whileUp: what the person does first while the dialog is up and active.
    std::string CloseASetUpDialogByAKey(uint32_t xid, double zoom, bool altF4,
                                        const std::function<void(VelkTest::CXUser&)>& whileUp = nullptr)
    {
        std::atomic<bool> closed {false};
        std::string problem;
        std::thread person([&] {
            VelkTest::CXUser hand(s_xvfb->Display());
            hand.MoveTo(xid, int(kSendX * zoom), int(kSendValueY * zoom));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            hand.Button(3, true);
            hand.Button(3, false);
            hand.Sync();
            const xcb_window_t menu = hand.WaitForReady(nullptr);
            if (!menu) {
                problem = "no menu window came up";
                return;
            }
            hand.Click(menu, int(40 * zoom), int((2 + 3 * 22 + 11) * zoom));
            xcb_window_t dialog = 0;
            const auto until = Clock::now() + std::chrono::seconds(60);
            while (!dialog && Clock::now() < until) {
                dialog = FindTitleHolding(hand, "Input Settings");
                if (dialog && !hand.IsReady(dialog))
                    dialog = 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!dialog) {
                problem = "no set-up dialog came up";
                return;
            }
            if (whileUp)
                whileUp(hand);
            hand.MoveTo(dialog, int(30 * zoom), int(30 * zoom));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (altF4) {
                hand.AltF4();
            } else {
                constexpr uint32_t kEscape = 0xff1b;
                hand.Key(kEscape, true);
                hand.Key(kEscape, false);
                hand.Sync();
            }
            const auto gone = Clock::now() + std::chrono::seconds(30);
            while (FindTitleHolding(hand, "Input Settings") && Clock::now() < gone)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            closed = !FindTitleHolding(hand, "Input Settings");
            if (!closed)
                problem = std::string(altF4 ? "Alt+F4" : "Escape") + " did not close the set-up dialog";
        });
        PumpLive([&] { return closed.load() || !problem.empty(); }, 90);
        person.join();
        StandIn::DiscardQuit();
        PumpFor(100);
        return closed ? std::string() : problem.empty() ? "the set-up dialog stayed" : problem;
    }
};

// Alt+F4 closes the set-up dialog a right click on Send Gain's value opened:
// the keys' releases went to a window that was gone by then, yet the next
// press on the knob is no Alt+click (which would reset it) and the drag
// moves it.
TEST_P(PluginWindowAtDpiX11Test, AfterAltF4ClosesASetUpDialogTheNextDragMovesTheKnob)
{
    const int dpi = GetParam();
    const double zoom = dpi / 96.0;
    std::optional<CDesktopScale> desktop;
    if (dpi != 96)
        desktop.emplace(*user, dpi);
    ASSERT_TRUE(ConnectPresenter());
    auto core = MakeCore();
    CPluginHostFrame host(*dynamic_cast<CAudioPluginSkinGUI*>(core->CreatePluginGUI()));
    OpenWindow(*core, host);
    const HWND frame = host.GetHandle();
    ASSERT_TRUE(WaitReady(frame)) << "the window never showed ready for input";
    const uint32_t xid = X11::WindowOf(frame);
    const double before = core->GetInputParam(1).GetValue();
    const std::string problem = CloseASetUpDialogByAKey(xid, zoom, true);
    ASSERT_TRUE(problem.empty()) << problem;

    const double dragged = XTestDrag(*core, xid, zoom);
    PumpFor(100);
    EXPECT_NE(dragged, before) << "the press reset the knob or the drag did nothing: Alt was still held";
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    EXPECT_EQ(X11::ErrorCount(), 0);
    host.Close();
}

// The set-up dialog closed by Alt+F4 or by Escape, the pointer where the
// dialog stood: without a window manager nothing else comes, yet the wheel
// over Send Gain's knob turns it at once, with no click in the window first.
TEST_P(PluginWindowAtDpiX11Test, TheWheelTurnsAKnobRightAfterASetUpDialogClosesByAKey)
{
    const int dpi = GetParam();
    const double zoom = dpi / 96.0;
    std::optional<CDesktopScale> desktop;
    if (dpi != 96)
        desktop.emplace(*user, dpi);
    ASSERT_TRUE(ConnectPresenter());
    auto core = MakeCore();
    CPluginHostFrame host(*dynamic_cast<CAudioPluginSkinGUI*>(core->CreatePluginGUI()));
    OpenWindow(*core, host);
    const HWND frame = host.GetHandle();
    ASSERT_TRUE(WaitReady(frame)) << "the window never showed ready for input";
    const uint32_t xid = X11::WindowOf(frame);
    for (const bool altF4 : {true, false}) {
        SCOPED_TRACE(altF4 ? "Alt+F4" : "Escape");
        const std::string problem = CloseASetUpDialogByAKey(xid, zoom, altF4);
        ASSERT_TRUE(problem.empty()) << problem;
        const double before = core->GetInputParam(1).GetValue();
        user->MoveTo(xid, int(kSendX * zoom), int(kSendY * zoom));
        user->Sync();
        PumpFor(50);
        for (int notch = 0; notch < 3; ++notch) {
            user->Button(4, true);
            user->Button(4, false);
        }
        user->Sync();
        EXPECT_TRUE(PumpLive([&] { return core->GetInputParam(1).GetValue() != before; }, 5))
            << "the wheel over the knob did nothing";
    }
    EXPECT_EQ(X11::ErrorCount(), 0);
    host.Close();
}

// While the set-up dialog is up and active, the wheel over Send Gain's knob
// in its owner turns the knob, as over any window of the desktop.
TEST_P(PluginWindowAtDpiX11Test, TheWheelTurnsAKnobOfTheOwnerWhileASetUpDialogIsActive)
{
    const int dpi = GetParam();
    const double zoom = dpi / 96.0;
    std::optional<CDesktopScale> desktop;
    if (dpi != 96)
        desktop.emplace(*user, dpi);
    ASSERT_TRUE(ConnectPresenter());
    auto core = MakeCore();
    CPluginHostFrame host(*dynamic_cast<CAudioPluginSkinGUI*>(core->CreatePluginGUI()));
    OpenWindow(*core, host);
    const HWND frame = host.GetHandle();
    ASSERT_TRUE(WaitReady(frame)) << "the window never showed ready for input";
    const uint32_t xid = X11::WindowOf(frame);
    const double before = core->GetInputParam(1).GetValue();
    const std::string problem = CloseASetUpDialogByAKey(xid, zoom, false, [&](VelkTest::CXUser& hand) {
        hand.MoveTo(xid, int(kSendX * zoom), int(kSendY * zoom));
        hand.Sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int notch = 0; notch < 3; ++notch) {
            hand.Button(4, true);
            hand.Button(4, false);
        }
        hand.Sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    });
    ASSERT_TRUE(problem.empty()) << problem;
    EXPECT_NE(core->GetInputParam(1).GetValue(), before) << "the wheel over the knob did nothing";
    EXPECT_EQ(X11::ErrorCount(), 0);
    host.Close();
}

// "Zoom" from the footer: 200 % fits the screen (1280 x 1024) at 96 DPI and
// is taken; at 192 DPI the window is 1200 x 800 at 100 % already, so 200 %
// (2400 x 1600) and every step above 100 % would take it past the screen: the
// window shows the largest zoom that fits, the window and its zoom control on
// the screen (the user's 200 % is what the state keeps), and a smaller zoom is
// taken again.
TEST_P(PluginWindowAtDpiX11Test, AZoomTheScreenHasNoRoomForIsNotTakenAsItIs)
{
    const int dpi = GetParam();
    const double scale = dpi / 96.0;
    std::optional<CDesktopScale> desktop;
    if (dpi != 96)
        desktop.emplace(*user, dpi);
    ASSERT_TRUE(ConnectPresenter());
    auto core = MakeCore();
    CPluginHostFrame host(*dynamic_cast<CAudioPluginSkinGUI*>(core->CreatePluginGUI()));
    CAudioPluginSkinGUI& gui = OpenWindow(*core, host);
    const HWND frame = host.GetHandle();
    ASSERT_TRUE(WaitReady(frame)) << "the window never showed ready for input";
    const uint32_t xid = X11::WindowOf(frame);
    // Rows 70, 80, ... 200 of the zoom menu, drawn at the desktop's scale.
    const auto choose = [&](int percent) {
        std::atomic<bool> sawMenu {false};
        const double zoomNow = gui.GetShownSkinZoom();
        std::thread person([&] {
            VelkTest::CXUser hand(s_xvfb->Display());
            if (!hand.WaitReady(xid))
                return;
            hand.Click(xid, int(kZoomX * scale * zoomNow), int(kZoomY * scale * zoomNow));
            const xcb_window_t menu = hand.WaitForReady(nullptr);
            if (!menu)
                return;
            sawMenu = true;
            hand.Click(menu, int(40 * scale), int((2 + (percent - 70) / 10 * 22 + 11) * scale));
        });
        PumpLive([&] { return sawMenu.load() && !user->Find(nullptr); }, 60);
        person.join();
        EXPECT_TRUE(sawMenu) << "no menu window came up";
        // The reload that follows, and the window at its new size.
        PumpFor(300);
        PumpLive([&] { return user->Place(xid).width == ClientOf(frame).width; });
    };
    choose(200);
    const double expected = dpi == 96 ? 2.0 : 1.0;
    EXPECT_EQ(gui.GetShownSkinZoom(), expected);
    EXPECT_EQ(gui.GetSkinZoom(), 2.0) << "the user's choice is what the state keeps";
    const VelkTest::CXUser::SPlace shown = user->Place(xid);
    EXPECT_EQ(shown.width, int(600 * scale * expected));
    EXPECT_LE(shown.x + shown.width, 1280);
    EXPECT_LE(shown.y + shown.height, 1024);
    // The way back: a smaller zoom is taken.
    choose(80);
    EXPECT_EQ(gui.GetSkinZoom(), 0.8);
    EXPECT_EQ(gui.GetShownSkinZoom(), 0.8);
    EXPECT_EQ(user->Place(xid).width, int(600 * scale * 0.8));
    EXPECT_EQ(X11::ErrorCount(), 0);
    host.Close();
}

INSTANTIATE_TEST_SUITE_P(AtXftDpi, PluginWindowAtDpiX11Test, ::testing::Values(96, 192));

// velk-host's product window, started afresh under openbox at Xft.dpi 192 and
// clicked on its menu button 0.1 to 2 s after it shows; then, in the last
// run, rounds of Global Settings... with its Browse..., zoom steps and the
// root's Xft.dpi set to 96 and back while the window is up. After each step a
// click on the menu button opens the main menu at the click. The starts and
// the rounds are VELK_STRESS_ROUNDS (1 unless set); VELK_STRESS_HOST names
// another velk-host to run (a release build).
class PluginWindowStressX11Test : public VelkPluginTest::PluginCoreFixture
{
protected:
    // The menu button and the zoom box in the factory skin's pixels; the main
    // menu is ten rows and four separators high, "Global Settings..." in it;
    // Browse... and Cancel in the settings dialog.
    static constexpr int kMenuX = 572, kMenuY = 22, kMainMenuHeight = 260, kGlobalSettingsY = 143;
    static constexpr int kBrowseX = 572, kBrowseY = 72, kCancelX = 677, kCancelY = 561;
    static constexpr uint32_t kEscape = 0xff1b;
    static constexpr double kScale = 2.0;

    void SetUp() override
    {
        const std::string xvfb = VelkTest::FindXvfb();
        const std::string openbox = VelkTest::FindProgram("openbox");
        ASSERT_FALSE(xvfb.empty() || openbox.empty()) << "needs Xvfb and openbox; scripts/install-deps.sh installs them";
        std::string why;
        ASSERT_TRUE(m_xvfb.Start(xvfb, why, "1600x1200x24")) << why;
        hand = std::make_unique<VelkTest::CXUser>(m_xvfb.Display());
        ASSERT_TRUE(hand->IsConnected());
        hand->SetResources("Xft.dpi:\t192\n");
        ASSERT_TRUE(m_openbox.Start(openbox, m_xvfb.Display(), why)) << why;
    }

    void TearDown() override
    {
        hand.reset();
        m_openbox.Stop();
        m_xvfb.Stop();
    }

    static int Rounds()
    {
        const char* text = std::getenv("VELK_STRESS_ROUNDS");
        return text ? std::clamp(std::atoi(text), 1, 1000) : 1;
    }

    std::unique_ptr<VelkTest::CChild> StartHost()
    {
        const char* other = std::getenv("VELK_STRESS_HOST");
        const auto env = DisplayFor(m_xvfb.Display().c_str());
        return std::make_unique<VelkTest::CChild>(
            std::vector<std::string>{other ? other : VelkTest::HostPath(), "gui", "--show", "--tone"});
    }

    static int S(double length) { return int(length * kScale + 0.5); }

    static void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

    template <class F>
    static bool WaitUntil(F condition, int seconds = 30)
    {
        return VelkTest::WaitUntil(condition, seconds, 5);
    }

    void PressEscape()
    {
        hand->Key(kEscape, true);
        hand->Key(kEscape, false);
        hand->Sync();
    }

    // A click on the menu button at the window's zoom; "" when the main menu
    // opened at the click (and was closed again), else what came.
    std::string MainMenuOpens(xcb_window_t window, double zoom)
    {
        const VelkTest::CXUser::SPlace at = hand->Place(window);
        const int x = S(kMenuX * zoom), y = S(kMenuY * zoom);
        hand->Click(window, x, y);
        const xcb_window_t menu = hand->WaitForReady(nullptr, 20);
        if (!menu)
            return "no menu came up";
        const VelkTest::CXUser::SPlace place = hand->Place(menu);
        PressEscape();
        WaitUntil([&] { return !hand->IsViewable(menu); }, 10);
        const int dx = place.x - (at.x + x), dy = place.y - (at.y + y);
        if (dx < 0 || dx > S(4) || dy < 0 || dy > S(4) || std::abs(place.height - S(kMainMenuHeight)) > 2)
            return "a menu " + std::to_string(place.width) + "x" + std::to_string(place.height) + " came up " +
                   std::to_string(dx) + "," + std::to_string(dy) + " from the click";
        return "";
    }

    // A row of the menu a click at a point of the window opens.
    bool ChooseAt(xcb_window_t window, int x, int y, int menuY)
    {
        hand->Click(window, x, y);
        const xcb_window_t menu = hand->WaitForReady(nullptr, 20);
        if (!menu)
            return false;
        hand->Click(menu, S(40), menuY);
        return WaitUntil([&] { return !hand->IsViewable(menu); }, 10);
    }

    bool SetZoom(xcb_window_t window, double& zoom, int percent)
    {
        // The zoom's list from 70 % in steps of 10, a row each.
        const int row = (percent - 70) / 10;
        if (!ChooseAt(window, S(59 * zoom), S(385 * zoom), S(2 + 22 * row + 11)))
            return false;
        zoom = percent / 100.0;
        return WaitUntil([&] { return hand->Place(window).width == S(600 * zoom); }, 20);
    }

    // Global Settings... and its Browse... opened and cancelled.
    std::string SettingsAndBrowse(xcb_window_t window, double zoom)
    {
        if (!ChooseAt(window, S(kMenuX * zoom), S(kMenuY * zoom), S(kGlobalSettingsY)))
            return "the main menu did not come up";
        const xcb_window_t settings = hand->WaitForReady("Corvanel's Vantrel Global Settings", 30);
        if (!settings)
            return "Global Settings did not come up";
        WaitUntil([&] { return hand->FrameOf(settings) != settings; }, 10);
        hand->Click(settings, S(kBrowseX), S(kBrowseY));
        const xcb_window_t open = hand->WaitForReady("Open", 30);
        if (!open)
            return "Browse... opened no file dialog";
        PressEscape();
        if (!WaitUntil([&] { return !hand->IsViewable(open); }, 10))
            return "Escape did not close Open";
        Pause(50);
        hand->Click(settings, S(kCancelX), S(kCancelY));
        if (!WaitUntil([&] { return !hand->IsViewable(settings); }, 10))
            return "Cancel did not close Global Settings";
        return "";
    }

    VelkTest::CXvfb m_xvfb;
    VelkTest::COpenbox m_openbox;
    std::unique_ptr<VelkTest::CXUser> hand;
};

// The window can be seen, and clicked, before the program's live loop runs:
// a click the moment it maps is a person's all the same (it was answered as
// a script's, the menu shut unseen). Without a window manager the window
// maps the soonest.
TEST_F(PluginWindowStressX11Test, AClickTheMomentTheWindowMapsOpensTheMainMenu)
{
    m_openbox.Stop();
    for (int start = 0; start < 3; ++start) {
        std::unique_ptr<VelkTest::CChild> host = StartHost();
        xcb_window_t window = 0;
        ASSERT_TRUE(WaitUntil([&] { return (window = hand->Find(kTitle)) != 0; }, 60));
        EXPECT_EQ(MainMenuOpens(window, 1.0), "") << "start " << start;
        hand->RequestClose(window);
        const VelkTest::SChildResult closed = host->Wait();
        EXPECT_EQ(closed.exitCode, 0) << closed.out << closed.err;
    }
}

// The Send knob's fine edit, "-5" typed, and the window closed while it is
// open: what was typed is kept, as Return would, with a window manager and
// without (under openbox the close once dropped it).
TEST_F(PluginWindowStressX11Test, AFineEditOpenWhenTheWindowClosesKeepsWhatWasTypedWithAndWithoutAWindowManager)
{
    constexpr int kSendX = 66, kSendY = 146;
    constexpr uint32_t kMinus = 0x2d, kFive = 0x35;
    for (const bool managed : {true, false}) {
        SCOPED_TRACE(managed ? "under openbox" : "without a window manager");
        if (!managed)
            m_openbox.Stop();
        std::unique_ptr<VelkTest::CChild> host = StartHost();
        xcb_window_t window = 0;
        ASSERT_TRUE(WaitUntil([&] { return (window = hand->Find(kTitle)) != 0 && hand->IsReady(window); }, 60));
        const int before = hand->CountWindows();
        hand->Click(window, S(kSendX), S(kSendY));
        Pause(60);
        hand->Click(window, S(kSendX), S(kSendY));
        ASSERT_TRUE(WaitUntil([&] { return hand->CountWindows() > before; }, 20)) << "no fine edit came up";
        Pause(200);
        for (const uint32_t key : {kMinus, kFive}) {
            hand->Key(key, true);
            hand->Key(key, false);
        }
        hand->Sync();
        Pause(300);
        hand->RequestClose(window);
        const VelkTest::SChildResult closed = host->Wait();
        EXPECT_EQ(closed.exitCode, 0) << closed.err;
        EXPECT_NE(closed.out.find("Send Gain = -5.00 dB\n"), std::string::npos) << closed.out;
    }
}

TEST_F(PluginWindowStressX11Test, TheMenuButtonOpensTheMainMenuAfterFreshStartsDialogsZoomAndDpiChanges)
{
    const int rounds = Rounds();
    int menus = 0, checks = 0;
    for (int start = 0; start < rounds; ++start) {
        std::unique_ptr<VelkTest::CChild> host = StartHost();
        xcb_window_t window = 0;
        ASSERT_TRUE(WaitUntil([&] { return (window = hand->Find(kTitle)) != 0; }, 60))
            << "start " << start << ": the window never showed";
        // A person's click 0.1 to 2 s after the window shows.
        Pause(100 + (start * 737) % 1901);
        const bool last = start + 1 == rounds;
        double zoom = 1.0;
        std::vector<std::pair<std::string, std::string>> steps;
        const auto check = [&](const std::string& step) {
            ++checks;
            const std::string came = MainMenuOpens(window, zoom);
            if (came.empty())
                ++menus;
            else
                steps.emplace_back(step, came);
        };
        check("start " + std::to_string(start));
        for (int round = 0; last && round < rounds; ++round) {
            const std::string problem = SettingsAndBrowse(window, zoom);
            ASSERT_EQ(problem, "") << "round " << round;
            check("Global Settings and Browse... round " + std::to_string(round));
        }
        if (last) {
            for (const int percent : {110, 90, 100}) {
                ASSERT_TRUE(SetZoom(window, zoom, percent)) << "the zoom did not go to " << percent << " %";
                check("zoom " + std::to_string(percent) + " %");
            }
            for (const char* dpi : {"96", "192"}) {
                hand->SetResources(std::string("Xft.dpi:\t") + dpi + "\n");
                Pause(100);
                check(std::string("Xft.dpi ") + dpi);
            }
        }
        for (const auto& [step, came] : steps)
            ADD_FAILURE() << step << ": " << came;
        hand->RequestClose(window);
        const VelkTest::SChildResult closed = host->Wait();
        EXPECT_EQ(closed.exitCode, 0) << closed.err;
    }
    EXPECT_EQ(menus, checks);
    std::printf("the main menu came %d of %d clicks in %d starts\n", menus, checks, rounds);
}

} // namespace
