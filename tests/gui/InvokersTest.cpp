// GUI-thread invokers and timer providers: the private message, commands
// that run once or never, sends from other threads, the main-thread invoker
// moving between threads.
#include "core/win32/Win32UTF8Windows.h"
#include "gui/core/TGUIWin32TimerProvider.h"
#include "core/system/HeldLocks.h"
#include "gui/core/ThreadInvokers.h"
#include "gui/windows/CWin32WindowClassManager.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/TestWidgets.h"
#include "tests/support/QueuedInvoker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Velk::GUI;
namespace StandIn = Velk::Platform::Test;

namespace {

struct CCommand : Velk::Core::ICommand
{
    explicit CCommand(std::atomic<int>* destroyed = nullptr) : destroyed(destroyed) {}
    ~CCommand() override
    {
        if (destroyed)
            ++*destroyed;
    }
    void Execute() override
    {
        ++runs;
        thread = GetCurrentThreadId();
    }
    std::atomic<int> runs{0};
    std::atomic<DWORD> thread{0};
    std::atomic<int>* destroyed;
};

thread_local CWin32ThreadInvokerBase* t_invoker = nullptr;
thread_local std::vector<std::pair<WPARAM, LPARAM>>* t_seen = nullptr;
thread_local bool t_answers = true;

// A window that hands 0x8001 to the invoker under test (or leaves it to
// the default procedure).
LRESULT InvokerTargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kInvokerMessage) {
        if (t_seen)
            t_seen->push_back({wParam, lParam});
        if (t_answers && t_invoker && t_invoker->RunPending(wParam, lParam))
            return 0;
    }
    if (message == WM_DESTROY && t_invoker)
        t_invoker->Flush();
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeTarget()
{
    static const Velk::Core::CCharString name =
        CWin32WindowClassManager::RegisterFrameworkClass("::Velk_Test_InvokerTarget", InvokerTargetProc);
    return Velk::System::Win32UTF8::CreateWindowExA(0, name.GetString(), "", WS_POPUP, 0, 0, 10, 10, nullptr,
                                                    nullptr, CWin32WindowClassManager::GetModuleInstance(), nullptr);
}

class InvokersTest : public Velk::Test::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        m_window = MakeTarget();
        ASSERT_NE(m_window, nullptr);
        m_invoker.SetWindow(m_window);
        t_invoker = &m_invoker;
        t_seen = &m_seen;
        t_answers = true;
    }
    void TearDown() override
    {
        if (IsWindow(m_window))
            DestroyWindow(m_window);
        m_invoker.SetWindow(nullptr);
        t_invoker = nullptr;
        t_seen = nullptr;
        GuiTest::TearDown();
    }

    HWND m_window = nullptr;
    CWin32WindowThreadInvoker m_invoker;
    std::vector<std::pair<WPARAM, LPARAM>> m_seen;
};

TEST_F(InvokersTest, RequestsTravelAsThePrivateMessage)
{
    CCommand command;
    EXPECT_TRUE(m_invoker.RunSync(&command, false)) << "on the window's thread it runs at once";
    EXPECT_EQ(command.runs, 1);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].second, 1234567);
    EXPECT_NE(m_seen[0].first, 0u) << "wParam is the record";
    EXPECT_TRUE(m_invoker.RunAsync(&command, false));
    EXPECT_EQ(command.runs, 1);
    StandIn::PumpMessages();
    EXPECT_EQ(command.runs, 2);
    // Other messages of that number are not the invoker's.
    EXPECT_FALSE(m_invoker.RunPending(0, 1234567));
    EXPECT_FALSE(m_invoker.RunPending(m_seen[0].first, 42));
    // A stale message finds nothing and touches nothing.
    EXPECT_TRUE(m_invoker.RunPending(m_seen[0].first, 1234567));
    EXPECT_EQ(command.runs, 2);
}

TEST_F(InvokersTest, APostedCommandRunsAtDestroyAndNeverAfter)
{
    std::atomic<int> destroyed{0};
    auto* command = new CCommand(&destroyed);
    CCommand kept;
    ASSERT_TRUE(m_invoker.RunAsync(&kept, false));
    ASSERT_TRUE(m_invoker.RunAsync(command, true));
    DestroyWindow(m_window);
    EXPECT_EQ(kept.runs, 1) << "flushed at WM_DESTROY";
    EXPECT_EQ(destroyed, 1) << "and the owned one went after its run";
    StandIn::PumpMessages();
    EXPECT_EQ(kept.runs, 1);
    // Without a window nothing is taken; an owned command stays the caller's.
    EXPECT_FALSE(m_invoker.RunAsync(&kept, true));
    EXPECT_EQ(kept.runs, 1);
}

TEST_F(InvokersTest, ClearedCommandsNeverRun)
{
    std::atomic<int> destroyed{0};
    auto* owned = new CCommand(&destroyed);
    CCommand kept;
    ASSERT_TRUE(m_invoker.RunAsync(owned, true));
    ASSERT_TRUE(m_invoker.RunAsync(&kept, false));
    m_invoker.Clear();
    EXPECT_EQ(destroyed, 1) << "an owned command goes at the clear";
    StandIn::PumpMessages();
    EXPECT_EQ(kept.runs, 0);
}

TEST_F(InvokersTest, RunSyncSucceedsOnlyWhenTheCommandRan)
{
    std::atomic<int> destroyed{0};
    CWin32WindowThreadInvoker unbound;
    EXPECT_FALSE(unbound.RunSync(new CCommand(&destroyed), true));
    EXPECT_EQ(destroyed, 1) << "no target: the owned command goes at once";
    // A window that takes the message but does not run it.
    t_answers = false;
    EXPECT_FALSE(m_invoker.RunSync(new CCommand(&destroyed), true));
    EXPECT_EQ(destroyed, 2);
    t_answers = true;
    // A window destroyed while the request travels.
    HWND gone = MakeTarget();
    CWin32WindowThreadInvoker late;
    DestroyWindow(gone);
    late.SetWindow(gone);
    EXPECT_FALSE(late.RunSync(new CCommand(&destroyed), true));
    EXPECT_EQ(destroyed, 3);
}

// A command run for the window's thread may reach a host: whether sent,
// posted or flushed at the window's end, it runs with no lock of ours held.
TEST_F(InvokersTest, CommandsRunWithNoLockOfOursHeld)
{
    std::atomic<int> runs{0};
    std::atomic<int> underALock{0};
    auto probe = [&] {
        return new VelkTestSupport::CFunctionCommand([&] {
            ++runs;
            if (Velk::System::HoldsRecordedLock())
                ++underALock;
        });
    };
    ASSERT_TRUE(m_invoker.RunSync(probe(), true));
    ASSERT_TRUE(m_invoker.RunAsync(probe(), true));
    StandIn::PumpMessages();
    // A message sent from another thread is answered inside WaitMessage,
    // which waits on for a queued one: the worker posts one once answered.
    std::thread worker([&] {
        m_invoker.Invoke(probe(), true);
        PostMessageW(m_window, WM_NULL, 0, 0);
    });
    EXPECT_TRUE(PumpUntil([&] { return runs == 3; }));
    worker.join();
    ASSERT_TRUE(m_invoker.RunAsync(probe(), true));
    DestroyWindow(m_window); // flushed at WM_DESTROY
    EXPECT_EQ(runs, 4);
    EXPECT_EQ(underALock, 0);
}

TEST_F(InvokersTest, WorkerThreadsRunCommandsOnTheWindowThread)
{
    constexpr int kCommands = 200;
    std::atomic<int> destroyed{0};
    std::atomic<int> syncOk{0};
    std::atomic<bool> done{false};
    CCommand shared;
    std::thread worker([&] {
        for (int i = 0; i < kCommands; ++i) {
            if (m_invoker.Invoke(new CCommand(&destroyed), true))
                ++syncOk;
            m_invoker.Post(&shared, false);
        }
        done = true;
        PostMessageW(m_window, WM_NULL, 0, 0);
    });
    EXPECT_TRUE(PumpUntil([&] { return done && shared.runs == kCommands; }));
    worker.join();
    EXPECT_EQ(syncOk, kCommands);
    EXPECT_EQ(destroyed, kCommands);
    EXPECT_EQ(shared.thread, GetCurrentThreadId());
}

TEST_F(InvokersTest, MainThreadInvokerMovesToTheCallingThread)
{
    auto main = std::make_unique<CMainThreadInvoker>();
    EXPECT_FALSE(main->HasWindow());
    CCommand command;
    EXPECT_FALSE(main->Post(&command, false));
    main->ResetOnCurrentThread();
    ASSERT_TRUE(main->HasWindow());
    const HWND first = main->GetWindow();
    main->ResetOnCurrentThread();
    EXPECT_EQ(main->GetWindow(), first) << "once per thread";
    EXPECT_TRUE(main->IsInvokerThread());
    ASSERT_TRUE(main->Post(&command, false));

    // Another thread takes it over; what was pending runs there.
    std::atomic<bool> reset{false}, release{false};
    std::atomic<DWORD> otherThread{0};
    std::atomic<HWND> otherWindow{nullptr};
    std::thread other([&] {
        otherThread = GetCurrentThreadId();
        main->ResetOnCurrentThread();
        otherWindow = main->GetWindow();
        reset = true;
        // The old window's stale message reaches nothing there.
        while (!release) {
            StandIn::PumpMessages();
            std::this_thread::yield();
        }
        StandIn::PumpMessages();
    });
    while (!reset)
        std::this_thread::yield();
    EXPECT_EQ(command.runs, 1);
    EXPECT_EQ(command.thread, otherThread);
    EXPECT_FALSE(main->IsInvokerThread());
    // Back on this thread: the other thread's window is cut off before the
    // invoker goes, and closes itself on its own thread.
    PostMessageW(otherWindow, kInvokerMessage, 0x1234, kInvokerTag); // stale, or for a gone invoker
    main->ResetOnCurrentThread();
    EXPECT_NE(main->GetWindow(), otherWindow);
    main.reset();
    release = true;
    other.join();
    EXPECT_FALSE(IsWindow(otherWindow));
    StandIn::PumpMessages();
    EXPECT_FALSE(IsWindow(first));
}

TEST_F(InvokersTest, TimersStartWithTheWindowAndStopOnRequest)
{
    struct COwner
    {
        HWND window = nullptr;
        HWND GetHandle() const { return window; }
    } owner;
    TGUIWin32TimerProvider<COwner> timers(&owner);
    CCommand early, removed;
    timers.StartTimer(100, &early);
    timers.StartTimer(30, &removed);
    timers.StopTimer(&removed, false);
    EXPECT_TRUE(timers.HasTimer(&early));
    EXPECT_FALSE(timers.HasTimer(&removed));
    owner.window = m_window;
    timers.OnWindowCreated();
    EXPECT_EQ(StandIn::CountTimers(m_window), 1);
    StandIn::AdvanceTime(100);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, m_window, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_TRUE(timers.OnTimer(msg.wParam));
    EXPECT_EQ(early.runs, 1);
    EXPECT_FALSE(timers.OnTimer(reinterpret_cast<WPARAM>(&removed)));
    std::atomic<int> destroyed{0};
    auto* owned = new CCommand(&destroyed);
    timers.StartTimer(10, owned);
    timers.StopTimer(owned, true);
    EXPECT_EQ(destroyed, 1);
    timers.StopTimer(&early, false);
    EXPECT_EQ(StandIn::CountTimers(m_window), 0);
}

} // namespace
