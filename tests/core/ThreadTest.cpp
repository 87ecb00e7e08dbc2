#include "core/system/CEvent.h"
#include "core/system/CThread.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Velk::System;
using VelkTest::CFunctionCommand;

TEST(ThreadPriority, SevenLevelMapping)
{
    struct Case
    {
        float priority;
        EThreadPriorityLevel level;
    };
    const Case cases[] = {
        {-3.0f, kThreadPriorityIdle},       {0.0f, kThreadPriorityIdle},
        {0.1666f, kThreadPriorityIdle},     {0.1667f, kThreadPriorityLowest},
        {0.34f, kThreadPriorityBelowNormal}, {0.5f, kThreadPriorityNormal},
        {0.67f, kThreadPriorityAboveNormal}, {0.84f, kThreadPriorityHighest},
        {0.99f, kThreadPriorityHighest},    {1.0f, kThreadPriorityTimeCritical},
        {7.5f, kThreadPriorityTimeCritical},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapThreadPriority(c.priority), c.level) << "priority " << c.priority;
}

namespace {

struct ThreadProbe
{
    CEvent release{false};
    std::atomic<int> nice{1000};
    std::atomic<bool> sawSelf{false};
    CThread* thread = nullptr;
};

bool ProbeProcedure(void* user)
{
    auto* probe = static_cast<ThreadProbe*>(user);
    probe->sawSelf = probe->thread && probe->thread->IsCurrentThread();
    probe->release.Wait(5000);
    probe->nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    return true;
}

} // namespace

TEST(ThreadCThread, NeverStartedIsNotCurrent)
{
    CThread thread(&ProbeProcedure, nullptr, false);
    EXPECT_FALSE(thread.IsCurrentThread());
    EXPECT_EQ(thread.GetThreadId(), 0u);
    EXPECT_EQ(thread.Wait(0), kWaitObject0);
    EXPECT_FALSE(SetThreadPriorityLevel(thread.GetHandle(), 0.5f));
}

TEST(ThreadCThread, StartRunsWaitJoinsAndPriorityIsBestEffort)
{
    ThreadProbe probe;
    const int callerNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    {
        CThread thread(&ProbeProcedure, &probe, false);
        probe.thread = &thread;
        EXPECT_NE(thread.Start(-1.0f), 0);
        EXPECT_NE(thread.GetThreadId(), 0u);
        EXPECT_FALSE(thread.IsCurrentThread());
        EXPECT_EQ(thread.Wait(1), kWaitTimeout);
        probe.release.Set();
        EXPECT_EQ(thread.Wait(5000), kWaitObject0);
        EXPECT_TRUE(probe.sawSelf.load());
        // A negative priority leaves the inherited one alone.
        EXPECT_EQ(probe.nice.load(), callerNice);

        // Started again at the lowest level: the start reports success even
        // where the system refuses the priority.
        probe.release.Reset();
        const ThreadId first = thread.GetThreadId();
        EXPECT_NE(thread.Start(0.2f), 0);
        EXPECT_NE(thread.GetThreadId(), first);
        probe.release.Set();
        EXPECT_EQ(thread.Wait(5000), kWaitObject0);
        // Lowest maps to nice 10 where the system allows it.
        EXPECT_TRUE(probe.nice.load() == 10 || probe.nice.load() == callerNice) << probe.nice.load();
        EXPECT_FALSE(SetThreadPriorityLevel(thread.GetHandle(), 0.5f)); // ended
        EXPECT_FALSE(thread.Terminate());
    }
}

TEST(ThreadCThread, DestroyedWhileItsThreadStillRuns)
{
    auto probe = std::make_shared<ThreadProbe>();
    ThreadId id;
    {
        CThread thread(&ProbeProcedure, probe.get(), true);
        id = thread.GetThreadId();
    } // the object goes first; the thread keeps its shared state
    probe->release.Set();
    WaitForThreadEnd(id);
    EXPECT_NE(probe->nice.load(), 1000);
    WaitForThreadEnd(id); // ended ids return at once
    WaitForThreadEnd(GetCurrentThreadId());
}

TEST(ThreadCommandThread, RunsAndOwnsItsCommand)
{
    std::atomic<int> deletions{0};
    auto* command = new CFunctionCommand({}, &deletions);
    {
        CCommandThread thread(command, true, true);
        EXPECT_EQ(thread.Wait(5000), kWaitObject0);
        EXPECT_EQ(command->runs.load(), 1);
    }
    EXPECT_EQ(deletions.load(), 1);

    CFunctionCommand unowned;
    {
        CCommandThread thread(&unowned, false, false);
        EXPECT_EQ(unowned.runs.load(), 0);
        EXPECT_NE(thread.Start(-1.0f), 0);
        EXPECT_EQ(thread.Wait(5000), kWaitObject0);
    }
    EXPECT_EQ(unowned.runs.load(), 1);
    EXPECT_GE(GetProcessorCount(), 1);
    EXPECT_TRUE(IsSameThread(GetCurrentThreadId(), GetCurrentThreadId()));
}

TEST(ThreadEvent, ManualResetWakesEveryWaiter)
{
    CEvent event(false);
    EXPECT_FALSE(event.Wait(0));
    std::atomic<int> woken{0};
    std::thread a([&] { woken += event.Wait(5000); });
    std::thread b([&] { woken += event.Wait(-1); });
    event.Set();
    a.join();
    b.join();
    EXPECT_EQ(woken.load(), 2);
    EXPECT_TRUE(event.Wait(0)); // waiting does not clear it
    event.Reset();
    EXPECT_FALSE(event.Wait(1));
    EXPECT_TRUE(CEvent(true).Wait(0));
}

TEST(ThreadEvent, AutoResetReleasesOneWaiterPerSet)
{
    CWaitableEvent event(false);
    CEvent bothStarted(false);
    VelkTest::CSignal signal;
    std::atomic<int> started{0};
    std::atomic<int> woken{0};
    std::atomic<int> finished{0};
    auto waiter = [&] {
        if (++started == 2)
            bothStarted.Set();
        woken += event.Wait(5000);
        ++finished;
        signal.Notify();
    };
    std::thread a(waiter);
    std::thread b(waiter);
    ASSERT_TRUE(bothStarted.Wait(5000));
    event.Set();
    EXPECT_TRUE(signal.WaitFor([&] { return finished >= 1; }));
    // The other one stays blocked until a second Set.
    EXPECT_FALSE(signal.WaitFor([&] { return finished >= 2; }, 20));
    EXPECT_EQ(woken.load(), 1);
    event.Set();
    a.join();
    b.join();
    EXPECT_EQ(woken.load(), 2);
    EXPECT_FALSE(event.Wait(0)); // each successful wait cleared it

    EXPECT_FALSE(event.Wait(0.25)); // fractional limit times out
    event.Set();
    EXPECT_TRUE(event.Wait(0.5));
    CWaitableEvent initially(true);
    EXPECT_TRUE(initially.Wait(-1.0));
}
