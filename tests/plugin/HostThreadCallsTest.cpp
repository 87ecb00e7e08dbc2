// A host may call the plug-in window's operations from any thread. While the
// window's thread runs a preset load a click posted (telling parameter 1's
// listeners, one of which takes a millisecond, as a host's automation
// callback may), a host thread re-connects the window, disconnects it as the
// core does when it goes, or closes the editor: the call returns and the
// window is gone, destroyed on its own thread, never left alive and
// forgotten.
#include "audio/plugin/core/CAudioPluginDataPath.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CPluginHostFrame.h"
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
#include <mutex>
#include <string>
#include <thread>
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
// thread go; with the widening each call then takes a millisecond.
class CLoadListener : public Velk::Core::ICommand
{
public:
    explicit CLoadListener(bool widened) : m_widened(widened) {}
    void Execute() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_told = true;
        }
        m_changed.notify_all();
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

// Ends the run with a message when a test thread hangs: a wait that never
// returns would otherwise hold the whole suite.
class CWatchdog
{
public:
    CWatchdog(std::chrono::seconds limit, const char* what)
        : m_thread([this, limit, what] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) {
                  std::fprintf(stderr, "HostThreadCalls: %s did not return within %d s: a hang\n", what,
                               int(limit.count()));
                  std::abort();
              }
          })
    {
    }
    ~CWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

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
// alive and forgotten), and a host's call gives up within the wait a sent
// message has, without making the call.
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
    EXPECT_EQ(stalls.size(), 3u);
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
}
