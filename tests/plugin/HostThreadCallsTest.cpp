// A host may call the plug-in window's operations from any thread, and
// destroy the core from any thread, often under a lock of its own that the
// window's thread may need (its automation callback). While the window's
// thread runs a preset load a click posted (telling parameter 1's listeners,
// one of which is the host's callback), a host thread re-connects the window,
// disconnects it, closes the editor, saves the state or destroys the core:
// the call returns at once or after a short wait, is made on the window's
// thread once the load is over, and the window goes on its own thread.
#include "audio/plugin/core/CAudioPluginDataPath.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CPluginHostFrame.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "tests/plugin/PluginCoreFixture.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Velk::Audio::Plugin;
namespace StandIn = Velk::Platform::Test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

enum class ECall
{
    Reconnect,
    Disconnect,
    CloseEditor
};

struct SRow
{
    const char* name;
    ECall call;
    bool widened;
};

const SRow kRows[] = {
    {"re-connect, a listener taking 1 ms", ECall::Reconnect, true},
    {"re-connect", ECall::Reconnect, false},
    {"disconnect (null), a listener taking 1 ms", ECall::Disconnect, true},
    {"disconnect (null)", ECall::Disconnect, false},
    {"close the editor, a listener taking 1 ms", ECall::CloseEditor, true},
    {"close the editor", ECall::CloseEditor, false},
};

// Told by the load on the window's thread: the first time lets the host
// thread go; with the widening each call then takes a millisecond. Given the
// host's lock, it takes it as a host's automation callback does.
class CLoadListener : public Velk::Core::ICommand
{
public:
    explicit CLoadListener(bool widened, std::mutex* hostLock = nullptr) : m_widened(widened), m_hostLock(hostLock) {}
    void Execute() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_told = true;
        }
        m_changed.notify_all();
        if (m_hostLock) {
            // Waits while the host's thread holds it.
            const std::lock_guard<std::mutex> host(*m_hostLock);
        }
        if (m_widened)
            std::this_thread::sleep_for(1ms);
    }
    bool WaitTold(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [this] { return m_told; });
    }

private:
    const bool m_widened;
    std::mutex* const m_hostLock;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_told = false;
};

class HostThreadCalls : public VelkPluginTest::PluginCoreFixture
{
protected:
    HostThreadCalls() : installed(InstallProductData(fs::path(temp.Path()) / "install"))
    {
        core = MakeCore();
        gui = &dynamic_cast<CAudioPluginSkinGUI&>(*core->CreatePluginGUI());
    }
    ~HostThreadCalls() override
    {
        if (host)
            host->Close();
        host.reset();
    }

    void Open(const std::string& text)
    {
        const fs::path folder = fs::path(temp.Path()) / "install" / "CV Vantrel data" / "Skins" / "Load";
        fs::create_directories(folder);
        skinPath = (folder / "skin.xml").string();
        std::ofstream(skinPath) << text;
        host = std::make_unique<CPluginHostFrame>(*gui);
        ASSERT_TRUE(host->Open("Host"));
        ASSERT_TRUE(gui->SelectListedSkin(skinPath.c_str()));
        Settle();
        for (const auto& message : gui->GetSkinWidget().GetLastLoadMessages())
            EXPECT_NE(message.first, 0) << message.second;
    }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            StandIn::PumpMessages();
            StandIn::AdvanceTime(60);
        }
        StandIn::PumpMessages();
    }
    TestSupport::CScopedEnv installed;
    std::unique_ptr<CAudioPluginInternalsBase> core;
    CAudioPluginSkinGUI* gui = nullptr;
    std::unique_ptr<CPluginHostFrame> host;
    std::string skinPath;
};

using VelkPluginTest::CWatchdog;

} // namespace

TEST_F(HostThreadCalls, AHostsCallDuringAPostedPresetLoadReturnsAndLeavesNoWindowAlive)
{
    Open(R"(<SKIN>
  <ACTION type="LoadPresetFile" id="load" file_path="Thru Only.preset"/>
  <INVISIBLE_ACTION_BUTTON action_id="load" width="40" height="40"/>
</SKIN>
)");
    const CGUIConnections& connections = core->GetConnections();
    for (const SRow& row : kRows) {
        SCOPED_TRACE(row.name);
        if (!gui->GetWindowHandle()) {
            if (!gui->GetConnections().GetPresetsManager())
                gui->SetConnections(&connections);
            host = std::make_unique<CPluginHostFrame>(*gui);
            ASSERT_TRUE(host->Open("Host"));
            // A connection takes the global skin again.
            ASSERT_TRUE(gui->SelectListedSkin(skinPath.c_str()));
            Settle();
        }
        const HWND skin = gui->GetWindowHandle();
        ASSERT_NE(skin, nullptr);
        // The load changes parameter 1 (to -60).
        core->GetInputParam(1).SetValue(0.5);
        CLoadListener listener(row.widened);
        core->GetInputParam(1).GetValueChangedEventProvider().AddListener(&listener);

        std::atomic<bool> returned {false};
        std::thread caller;
        {
            const CWatchdog watchdog(20s, row.name);
            caller = std::thread([&] {
                // The call goes while the load tells its listeners (or,
                // should none come, on its own).
                listener.WaitTold(2s);
                switch (row.call) {
                case ECall::Reconnect: gui->SetConnections(&connections); break;
                case ECall::Disconnect: gui->SetConnections(nullptr); break;
                case ECall::CloseEditor: gui->DetachFromParentWindow(); break;
                }
                returned = true;
            });
            StandIn::Click(host->GetHandle(), 20, 20);
            // The window's thread goes on with its messages meanwhile.
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (!returned && std::chrono::steady_clock::now() < deadline) {
                StandIn::PumpMessages();
                std::this_thread::sleep_for(1ms);
            }
            EXPECT_TRUE(returned) << "the host's call did not return within 5 s";
            while (!returned) {
                StandIn::PumpMessages();
                std::this_thread::sleep_for(1ms);
            }
            caller.join();
        }
        // Made once the load is over.
        Settle();
        core->GetInputParam(1).GetValueChangedEventProvider().RemoveListener(&listener);
        EXPECT_TRUE(listener.WaitTold(0ms)) << "the preset load did not run";
        // Destroyed on its own thread, and the widget knows it.
        EXPECT_FALSE(IsWindow(skin));
        EXPECT_EQ(gui->GetWindowHandle(), nullptr);
        EXPECT_FALSE(gui->GetSkinWidget().IsCreated());
        Settle();
        host->Close();
        host.reset();
    }
}

// A widget's window goes on its own thread: asked from another thread while
// that thread takes its messages, it is destroyed there; while that thread
// does not answer, the window stays and the widget still holds it (never
// alive and forgotten). A host's call meanwhile returns after a short wait,
// not made yet, and is made once that thread answers: never lost.
TEST_F(HostThreadCalls, AWindowIsDestroyedOnItsOwnThreadOrKeptWhenThatThreadDoesNotAnswer)
{
    Open("<SKIN><INVISIBLE_ACTION_BUTTON action_id=\"OpenMenu\" width=\"40\" height=\"40\"/></SKIN>");
    Velk::AppEngine::CGUISkinWidget& widget = gui->GetSkinWidget();
    const HWND skin = gui->GetWindowHandle();
    ASSERT_NE(skin, nullptr);

    // Not answering: this thread only waits.
    std::vector<std::string> stalls;
    auto stallHandler = StandIn::SetStallHandler([&](const std::string& report) { stalls.push_back(report); });
    const uint32_t blockLimit = StandIn::SetBlockLimit(200);
    {
        const CWatchdog watchdog(20s, "a call to a thread that does not answer");
        std::thread([&] { widget.DestroySystemObject(); }).join();
        std::thread([&] { gui->DetachFromParentWindow(); }).join();
        std::thread([&] { gui->SetConnections(nullptr); }).join();
    }
    StandIn::SetBlockLimit(blockLimit);
    StandIn::SetStallHandler(stallHandler);
    EXPECT_EQ(stalls.size(), 1u) << "a host's call waited for the window's thread as long as a sent message";
    EXPECT_TRUE(IsWindow(skin));
    EXPECT_EQ(gui->GetWindowHandle(), skin);
    EXPECT_NE(gui->GetConnections().GetPresetsManager(), nullptr) << "the call was made off its thread";

    // Answering: destroyed there.
    std::atomic<bool> returned {false};
    {
        const CWatchdog watchdog(20s, "a widget's destruction from another thread");
        std::thread caller([&] {
            widget.DestroySystemObject();
            returned = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!returned && std::chrono::steady_clock::now() < deadline) {
            StandIn::PumpMessages();
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(returned);
        while (!returned)
            StandIn::PumpMessages();
        caller.join();
    }
    EXPECT_FALSE(IsWindow(skin));
    EXPECT_FALSE(widget.IsCreated());
    Settle();
    EXPECT_EQ(gui->GetConnections().GetPresetsManager(), nullptr) << "the disconnection was lost";
}

namespace {

enum class EHostCall
{
    DestroyCore,
    SaveState,
    Reconnect,
    CloseEditor
};

struct SLockedRow
{
    const char* name;
    EHostCall call;
    bool widened;
};

const SLockedRow kLockedRows[] = {
    {"destroy the core, a listener taking 1 ms", EHostCall::DestroyCore, true},
    {"destroy the core", EHostCall::DestroyCore, false},
    {"save the state, a listener taking 1 ms", EHostCall::SaveState, true},
    {"save the state", EHostCall::SaveState, false},
    {"re-connect, a listener taking 1 ms", EHostCall::Reconnect, true},
    {"re-connect", EHostCall::Reconnect, false},
    {"close the editor, a listener taking 1 ms", EHostCall::CloseEditor, true},
    {"close the editor", EHostCall::CloseEditor, false},
};

// How long a host's thread may take where it should be back at once: far
// above the short wait of a host's call, far below a hang.
constexpr auto kBackAtOnce = 3s;

// The host's own frame, shown, with the GUI attached: the core may go
// while it shows the editor, so the frame holds nothing of the GUI.
void OpenFrame(Velk::GUI::CFrameWindow& frame, CAudioPluginSkinGUI& gui, const std::string& skin)
{
    ASSERT_TRUE(frame.Create(nullptr));
    SetWindowPos(frame.GetHandle(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(frame.GetHandle(), SW_SHOW);
    ASSERT_TRUE(gui.AttachToParentWindow(frame.GetHandle()));
    ASSERT_TRUE(gui.SelectListedSkin(skin.c_str()));
}

const char* const kLoadSkin = R"(<SKIN>
  <ACTION type="LoadPresetFile" id="load" file_path="Thru Only.preset"/>
  <INVISIBLE_ACTION_BUTTON action_id="load" width="40" height="40"/>
</SKIN>
)";

} // namespace

// A host's thread B holds a lock of its own while the window's thread A,
// inside a preset load a click posted, is told of a parameter by the host's
// automation callback, which waits for that lock. B saves the state,
// re-connects or closes the editor (or, its lock let go, destroys the core):
// B is back at once (it never waits on A's work), and once B lets its lock go
// and A's load is over, what B asked is made on A: the state B saved is
// whole, the re-connect made, no window left alive.
TEST_F(HostThreadCalls, AHostHoldingALockTheWindowsThreadWaitsForIsBackAtOnceAndItsCallIsMade)
{
    const fs::path folder = fs::path(temp.Path()) / "install" / "CV Vantrel data" / "Skins" / "Load";
    fs::create_directories(folder);
    skinPath = (folder / "skin.xml").string();
    std::ofstream(skinPath) << kLoadSkin;
    for (const SLockedRow& row : kLockedRows) {
        SCOPED_TRACE(row.name);
        if (!core) {
            core = MakeCore();
            gui = &dynamic_cast<CAudioPluginSkinGUI&>(*core->CreatePluginGUI());
        }
        Velk::GUI::CFrameWindow frame;
        OpenFrame(frame, *gui, skinPath);
        Settle();
        const HWND skin = gui->GetWindowHandle();
        ASSERT_NE(skin, nullptr);
        // The load changes parameter 1 (to -60).
        core->GetInputParam(1).SetValue(0.5);
        std::mutex hostLock;
        CLoadListener listener(row.widened, &hostLock);
        core->GetInputParam(1).GetValueChangedEventProvider().AddListener(&listener);
        const CGUIConnections& connections = core->GetConnections();

        std::atomic<bool> returned {false};
        std::chrono::steady_clock::duration took {};
        std::string saved;
        {
            const CWatchdog watchdog(30s, row.name);
            std::thread caller([&] {
                std::unique_lock<std::mutex> held(hostLock);
                listener.WaitTold(5s);
                // Delete waits for the callback under way: a host that deletes
                // holding the lock its callback waits for makes its own cycle.
                if (row.call == EHostCall::DestroyCore)
                    held.unlock();
                const auto start = std::chrono::steady_clock::now();
                switch (row.call) {
                case EHostCall::DestroyCore: core.reset(); break;
                case EHostCall::SaveState: saved = core->SaveStateText(nullptr); break;
                case EHostCall::Reconnect: gui->SetConnections(&connections); break;
                case EHostCall::CloseEditor: gui->DetachFromParentWindow(); break;
                }
                took = std::chrono::steady_clock::now() - start;
                returned = true;
            });
            StandIn::Click(frame.GetHandle(), 20, 20);
            while (!returned) {
                StandIn::PumpMessages();
                std::this_thread::sleep_for(1ms);
            }
            caller.join();
        }
        EXPECT_LT(took, kBackAtOnce) << "the host's thread waited on the window's thread";
        Settle();
        EXPECT_TRUE(listener.WaitTold(0ms)) << "the preset load did not run";
        switch (row.call) {
        case EHostCall::DestroyCore:
            // Destroyed on the window's thread once the load was over.
            EXPECT_FALSE(IsWindow(skin));
            gui = nullptr;
            break;
        case EHostCall::SaveState: {
            core->GetInputParam(1).GetValueChangedEventProvider().RemoveListener(&listener);
            EXPECT_NE(saved.find("Load/skin.xml"), std::string::npos) << saved;
            const auto reader = MakeCore();
            EXPECT_TRUE(reader->LoadStateText(saved.data(), saved.size(), nullptr)) << saved;
            EXPECT_TRUE(IsWindow(skin));
            break;
        }
        case EHostCall::Reconnect:
            core->GetInputParam(1).GetValueChangedEventProvider().RemoveListener(&listener);
            EXPECT_FALSE(IsWindow(skin)) << "the re-connect was not made";
            EXPECT_NE(gui->GetConnections().GetPresetsManager(), nullptr);
            break;
        case EHostCall::CloseEditor:
            core->GetInputParam(1).GetValueChangedEventProvider().RemoveListener(&listener);
            EXPECT_FALSE(IsWindow(skin)) << "the editor was not closed";
            EXPECT_EQ(gui->GetWindowHandle(), nullptr);
            break;
        }
        if (gui)
            gui->DetachFromParentWindow();
        frame.DestroySystemObject();
        Settle();
    }
}

// A host restores a state that names another skin on its own thread and
// saves at once (to compare, or to store the project): the save names the
// restored skin, not the one the window's thread still shows until it
// applies the state.
TEST_F(HostThreadCalls, AStateRestoredOnAHostsThreadIsWhatASaveStraightAfterGives)
{
    Open(kLoadSkin);
    const fs::path otherFolder = fs::path(temp.Path()) / "install" / "CV Vantrel data" / "Skins" / "Other";
    fs::create_directories(otherFolder);
    const std::string otherPath = (otherFolder / "skin.xml").string();
    std::ofstream(otherPath) << "<SKIN><WIDGET width=\"50\" height=\"30\"/></SKIN>\n";
    ASSERT_TRUE(gui->SelectListedSkin(otherPath.c_str()));
    Settle();
    const std::string other = core->SaveStateText(nullptr);
    ASSERT_NE(other.find("Other/skin.xml"), std::string::npos) << other;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(gui->SelectListedSkin(skinPath.c_str()));
        Settle();
        std::atomic<bool> returned {false};
        std::string saved;
        {
            const CWatchdog watchdog(30s, "a state restored and saved");
            std::thread host([&] {
                core->LoadStateText(other.data(), other.size(), nullptr);
                saved = core->SaveStateText(nullptr);
                returned = true;
            });
            while (!returned) {
                StandIn::PumpMessages();
                std::this_thread::sleep_for(1ms);
            }
            host.join();
        }
        EXPECT_NE(saved.find("Other/skin.xml"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("Load/skin.xml"), std::string::npos) << saved;
        Settle();
        EXPECT_EQ(gui->GetSkinFilePath(), otherPath);
    }
}

namespace {

struct SBoxRow
{
    const char* name;
    // The calls come from A's own listener inside a preset load, else from
    // a host's thread while the box is up.
    bool fromListener;
};

const SBoxRow kBoxRows[] = {
    {"from a host's thread", false},
    {"from the window thread's listener inside a preset load", true},
};

// Runs `calls` when told (the window's thread, inside a preset load).
class CCallingListener : public Velk::Core::ICommand
{
public:
    explicit CCallingListener(std::function<void()> calls) : m_calls(std::move(calls)) {}
    void Execute() override
    {
        if (auto calls = std::exchange(m_calls, nullptr))
            calls();
    }

private:
    std::function<void()> m_calls;
};

} // namespace

// A skin's message box is up (the click that opened it still on the window
// thread's stack) when the host disconnects the window, closes the editor and
// destroys the core: from another thread while the box runs, or from the
// window's own thread inside a preset load. The box is closed, what it and
// the click use lives until they return, and all of it then goes on the
// window's thread.
TEST_F(HostThreadCalls, TheCoreGoesWhileASkinsMessageBoxIsUpAndTheBoxCloses)
{
    const fs::path folder = fs::path(temp.Path()) / "install" / "CV Vantrel data" / "Skins" / "Box";
    fs::create_directories(folder);
    skinPath = (folder / "skin.xml").string();
    std::ofstream(skinPath) << R"(<SKIN>
  <ACTION type="DisplayMessageBox" id="box" title="Box" message="Up"/>
  <INVISIBLE_ACTION_BUTTON action_id="box" width="40" height="40"/>
</SKIN>
)";
    for (const SBoxRow& row : kBoxRows) {
        SCOPED_TRACE(row.name);
        if (!core) {
            core = MakeCore();
            gui = &dynamic_cast<CAudioPluginSkinGUI&>(*core->CreatePluginGUI());
        }
        Velk::GUI::CFrameWindow frame;
        OpenFrame(frame, *gui, skinPath);
        Settle();
        const HWND skin = gui->GetWindowHandle();
        ASSERT_NE(skin, nullptr);

        const auto hostCalls = [this] {
            gui->SetConnections(nullptr);
            gui->DetachFromParentWindow();
            core.reset();
        };
        std::vector<std::string> stalls;
        auto stallHandler = StandIn::SetStallHandler([&](const std::string& report) { stalls.push_back(report); });
        bool boxUp = false;
        core->GetInputParam(1).SetValue(0.5);
        CCallingListener listener(hostCalls);
        {
            const CWatchdog watchdog(30s, row.name);
            StandIn::AddModalStep(
                [&] {
                    boxUp = true;
                    if (row.fromListener) {
                        // A load on the window's thread tells the host, whose
                        // callback disconnects, closes and destroys.
                        core->GetInputParam(1).GetValueChangedEventProvider().AddListener(&listener);
                        const std::string preset =
                            std::string(CAudioPluginDataPath().GetFactoryPresetsFolder()) + "Thru Only.preset";
                        gui->LoadPresetFile(preset.c_str(), nullptr);
                        return;
                    }
                    std::thread(hostCalls).join();
                },
                "the host's calls while the box is up");
            StandIn::Click(frame.GetHandle(), 20, 20);
            Settle();
        }
        StandIn::SetStallHandler(stallHandler);
        StandIn::ClearModalScript();
        EXPECT_TRUE(boxUp);
        EXPECT_TRUE(stalls.empty()) << "the box did not close: " << (stalls.empty() ? "" : stalls.front());
        EXPECT_EQ(core, nullptr);
        EXPECT_FALSE(IsWindow(skin));
        gui = nullptr;
        frame.DestroySystemObject();
        Settle();
    }
}

// A re-connect from a host's thread destroys the window and takes the global
// skin again, as every connection does; the editor attached again from that
// thread gets a window at once, made on the window's thread: empty here,
// where the global skin cannot load without the plug-in's model, and a skin
// picked then shows in it.
TEST_F(HostThreadCalls, AnEditorAttachedAgainAfterAReconnectFromAHostsThreadHasAWindow)
{
    Open(kLoadSkin);
    const HWND skin = gui->GetWindowHandle();
    ASSERT_NE(skin, nullptr);
    std::atomic<bool> returned {false};
    {
        const CWatchdog watchdog(30s, "a re-connect and an attachment");
        std::thread caller([&] {
            gui->SetConnections(&core->GetConnections());
            gui->AttachToParentWindow(host->GetHandle());
            returned = true;
        });
        while (!returned) {
            StandIn::PumpMessages();
            std::this_thread::sleep_for(1ms);
        }
        caller.join();
    }
    Settle();
    EXPECT_FALSE(IsWindow(skin));
    const HWND window = gui->GetWindowHandle();
    ASSERT_TRUE(window && IsWindow(window)) << "no window after the editor was attached again";
    EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
    std::string global;
    gui->GetGlobalSkinPath(global);
    EXPECT_EQ(gui->GetSkinFilePath(), global);
    ASSERT_TRUE(gui->SelectListedSkin(skinPath.c_str()));
    Settle();
    EXPECT_EQ(gui->GetWindowHandle(), window);
    EXPECT_EQ(std::string(gui->GetSkinWidget().GetLoadedPath()), skinPath);
}

// A reload due while the skin's own message box is up (the click that opened
// it still on the window's stack): the skin's own reload and the host's zoom
// are made once the box has closed and the click returned, never failed.
TEST_F(HostThreadCalls, AReloadDueWhileTheSkinsOwnMessageBoxIsUpLoadsOnceTheBoxCloses)
{
    Open(R"(<SKIN>
  <ACTION type="DisplayMessageBox" id="box" title="Box" message="Up"/>
  <INVISIBLE_ACTION_BUTTON action_id="box" width="40" height="40"/>
</SKIN>
)");
    const struct
    {
        const char* name;
        std::function<void()> due;
    } rows[] = {
        {"the skin's own reload", [this] { gui->ReloadSkin(); }},
        {"the host's zoom", [this] { gui->SetHostZoom(1.5); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int loads = gui->GetSkinLoadCount();
        const int failed = gui->GetFailedSkinLoadCount();
        std::vector<std::u16string> boxes;
        const auto responder = StandIn::SetMessageBoxResponder([&](const std::u16string& text, const std::u16string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        bool boxUp = false;
        StandIn::AddModalStep(
            [&] {
                boxUp = true;
                row.due();
                Settle();
            },
            "a reload due while the box is up");
        StandIn::AddModalStep([] { PostMessageW(GetActiveWindow(), WM_CLOSE, 0, 0); }, "the box closed");
        StandIn::Click(host->GetHandle(), 20, 20);
        Settle();
        StandIn::ClearModalScript();
        StandIn::SetMessageBoxResponder(responder);
        EXPECT_TRUE(boxUp);
        EXPECT_EQ(gui->GetFailedSkinLoadCount(), failed);
        EXPECT_TRUE(boxes.empty()) << "a box told a failed load";
        EXPECT_EQ(gui->GetSkinLoadCount(), loads + 1);
        EXPECT_EQ(std::string(gui->GetSkinWidget().GetLoadedPath()), skinPath);
        EXPECT_TRUE(gui->GetWindowHandle() && IsWindowVisible(gui->GetWindowHandle()));
    }
}
