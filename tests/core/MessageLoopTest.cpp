#include "core/system/CEvent.h"
#include "core/system/CManualPerformanceClock.h"
#include "core/system/CMessageLoop.h"
#include "core/system/CPreciseCPUWatch.h"
#include "core/system/CThreadedTimer.h"
#include "core/system/CTimerSerializer.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Velk::System;
using VelkTest::CFunctionCommand;

namespace {

constexpr int kBound = 5000; // ms: generous bound for waits that end at once normally

// A loop on a clock the test moves; timestamps are in clock ticks (µs).
class MessageLoopFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(loop.Start(-1.0f)); }
    void TearDown() override { loop.Stop(); }

    int64_t Now() { return clock.GetCount(); }
    void AdvanceAndSettle(double ms)
    {
        clock.AdvanceMilliseconds(ms);
        ASSERT_TRUE(loop.WaitUntilIdle(kBound));
    }

    // Blocks the loop thread until Release().
    void Block()
    {
        ASSERT_TRUE(loop.Post(new CFunctionCommand([this] {
                                  blocked.Set();
                                  release.Wait(kBound);
                              }),
                              true));
        ASSERT_TRUE(blocked.Wait(kBound));
    }
    void Release() { release.Set(); }

    CManualPerformanceClock clock;
    CMessageLoop loop{&clock};
    CEvent blocked{false};
    CEvent release{false};
    std::mutex logMutex;
    std::vector<std::string> log;
    void Log(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(logMutex);
        log.push_back(entry);
    }
};

} // namespace

TEST(MessageLoopWatch, StartsStoppedAtZeroAndMeasuresTheClock)
{
    CManualPerformanceClock clock(1000);
    CPreciseCPUWatch watch(&clock);
    EXPECT_EQ(watch.GetElapsedTicks(), 0);
    EXPECT_EQ(watch.GetFrequency(), 1000);
    watch.Start();
    clock.AdvanceTicks(7);
    EXPECT_EQ(watch.GetElapsedTicks(), 7);
    watch.Stop();
    clock.AdvanceTicks(5);
    EXPECT_EQ(watch.GetElapsedTicks(), 7);
    CPreciseCPUWatch real;
    EXPECT_TRUE(real.HasFrequency());
    EXPECT_EQ(real.GetElapsedTicks(), 0);
}

TEST_F(MessageLoopFixture, PostFromACommandRunsAfterItAndInvokeOnTheLoopRunsAtOnce)
{
    Block();
    std::atomic<int> deletions{0};
    loop.Post(new CFunctionCommand([&] {
                  Log("A");
                  EXPECT_TRUE(loop.IsInvokerThread());
                  loop.Post(new CFunctionCommand([&] { Log("C"); }), true);
                  // On the loop thread Invoke runs at once and deletes an owned command.
                  EXPECT_TRUE(loop.Invoke(new CFunctionCommand([&] { Log("A2"); }, &deletions), true));
                  EXPECT_EQ(deletions.load(), 1);
              }),
              true);
    loop.Post(new CFunctionCommand([&] { Log("B"); }), true);
    Release();
    ASSERT_TRUE(loop.WaitUntilIdle(kBound));
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A2", "B", "C"}));
    EXPECT_FALSE(loop.IsInvokerThread());
}

TEST_F(MessageLoopFixture, StopInsideACommandLeavesLaterCommandsQueued)
{
    Block();
    CFunctionCommand stopper([&] {
        loop.Stop(); // returns at once on the loop thread
        Log("stop returned");
    });
    CFunctionCommand later([&] { Log("later"); });
    loop.Post(&stopper, false);
    loop.Post(&later, false);
    // An invoker waiting behind the stop is released with false, not left hanging.
    std::atomic<int> invokeResult{-1};
    std::atomic<int> deletions{0};
    std::thread invoker([&] {
        invokeResult = loop.Invoke(new CFunctionCommand([&] { Log("invoked"); }, &deletions), true);
    });
    VelkTest::CSignal never;
    // Bounded poll until the invoke is queued behind the posts.
    for (int i = 0; i < kBound && loop.GetQueuedCount() < 3; ++i)
        never.WaitFor([] { return false; }, 1);
    Release();
    invoker.join();
    EXPECT_EQ(invokeResult.load(), 0);
    EXPECT_EQ(deletions.load(), 1);
    loop.Stop();
    EXPECT_FALSE(loop.IsRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"stop returned"}));
    EXPECT_EQ(later.runs.load(), 0);
    EXPECT_EQ(loop.GetQueuedCount(), 1);

    // Refused while stopped; the posted command runs after a restart.
    EXPECT_FALSE(loop.Invoke(new CFunctionCommand({}, &deletions), true));
    EXPECT_EQ(deletions.load(), 2);
    ASSERT_TRUE(loop.Start(-1.0f));
    ASSERT_TRUE(loop.WaitUntilIdle(kBound));
    EXPECT_EQ(later.runs.load(), 1);
}

TEST_F(MessageLoopFixture, ClearReleasesAWaitingInvoker)
{
    Block();
    std::atomic<int> invokeResult{-1};
    CFunctionCommand command;
    std::thread invoker([&] { invokeResult = loop.Invoke(&command, false); });
    VelkTest::CSignal never;
    for (int i = 0; i < kBound && loop.GetQueuedCount() < 1; ++i)
        never.WaitFor([] { return false; }, 1);
    loop.Clear();
    invoker.join();
    EXPECT_EQ(invokeResult.load(), 0);
    Release();
    ASSERT_TRUE(loop.WaitUntilIdle(kBound));
    EXPECT_EQ(command.runs.load(), 0);
}

TEST_F(MessageLoopFixture, TimersStartFromTheirRunAndNeverCatchUp)
{
    const int64_t t0 = Now();
    std::vector<int64_t> starts;
    int slowRuns = 3;
    CFunctionCommand timer([&] {
        starts.push_back(Now() - t0);
        if (slowRuns-- > 0)
            clock.AdvanceMilliseconds(130); // the command takes longer than its period
    });
    loop.AddTimer(100, &timer);
    AdvanceAndSettle(99);
    EXPECT_TRUE(starts.empty());
    AdvanceAndSettle(1);
    // Each slow run moves the clock and so makes the next one due.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(loop.WaitUntilIdle(kBound));
    // Each slow run restarts the period from its own start: no extra runs.
    EXPECT_EQ(starts, (std::vector<int64_t>{100000, 230000, 360000, 490000}));
    AdvanceAndSettle(99);
    EXPECT_EQ(starts.size(), 4u);
    AdvanceAndSettle(1);
    EXPECT_EQ(starts.size(), 5u);
    EXPECT_EQ(starts.back(), 590000);

    // A late loop does not make up missed periods: one run, then a full period.
    AdvanceAndSettle(350);
    EXPECT_EQ(starts.size(), 6u);
    AdvanceAndSettle(99.5);
    EXPECT_EQ(starts.size(), 6u);
    loop.RemoveTimer(&timer, false);
    AdvanceAndSettle(500);
    EXPECT_EQ(starts.size(), 6u);
}

TEST_F(MessageLoopFixture, AddingAgainRetimesOneRecordAndPreciseFractions)
{
    std::atomic<int> runs{0};
    CFunctionCommand timer([&] { ++runs; });
    loop.AddTimer(100, &timer);
    AdvanceAndSettle(60);
    EXPECT_TRUE(loop.AddPreciseTimer(20.5, &timer)); // restarts from now with the new period
    AdvanceAndSettle(20);
    EXPECT_EQ(runs.load(), 0);
    AdvanceAndSettle(0.5);
    EXPECT_EQ(runs.load(), 1);
    AdvanceAndSettle(20.5);
    EXPECT_EQ(runs.load(), 2);
    loop.RemovePreciseTimer(&timer, false);
    AdvanceAndSettle(100);
    EXPECT_EQ(runs.load(), 2);
}

TEST_F(MessageLoopFixture, TimerRemovingItselfDuringItsTick)
{
    std::atomic<int> deletions{0};
    std::atomic<int> othersRuns{0};
    CFunctionCommand other([&] { ++othersRuns; });
    // Removes (and deletes) itself from inside its own tick.
    struct SelfRemoving : CFunctionCommand
    {
        SelfRemoving(CMessageLoop& loop, std::atomic<int>* deletions)
            : CFunctionCommand({}, deletions), loop(loop) {}
        void Execute() override { loop.RemovePreciseTimer(this, true); }
        CMessageLoop& loop;
    };
    loop.AddTimer(10, new SelfRemoving(loop, &deletions));
    loop.AddTimer(10, &other);
    AdvanceAndSettle(10);
    EXPECT_EQ(deletions.load(), 1);
    EXPECT_EQ(othersRuns.load(), 1);
    AdvanceAndSettle(10);
    EXPECT_EQ(othersRuns.load(), 2);

    // Removing with the delete flag deletes even without a timer.
    loop.RemoveTimer(new CFunctionCommand({}, &deletions), true);
    EXPECT_EQ(deletions.load(), 2);
    loop.RemoveTimer(&other, false);
}

TEST(MessageLoop, IdleLoopWakesOnPostAndRefusesInvokeWhenStopped)
{
    CMessageLoop loop;
    std::atomic<int> deletions{0};
    EXPECT_FALSE(loop.Invoke(new CFunctionCommand({}, &deletions), true));
    EXPECT_EQ(deletions.load(), 1);
    ASSERT_TRUE(loop.Start(0.5f));
    EXPECT_TRUE(loop.IsRunning());
    CFunctionCommand command;
    EXPECT_TRUE(loop.Invoke(&command, false)); // wakes a loop waiting without limit
    EXPECT_EQ(command.runs.load(), 1);
    loop.Stop();
    EXPECT_FALSE(loop.IsRunning());
    loop.Stop(); // nothing when stopped
}

// Two threads invoke and post into a loop while a threaded timer on the same
// clock drives a timer serializer (running on that loop) with two timers.
TEST(MessageLoopIntegration, ThreadsInvokeAndPostWhileTimersTick)
{
    CManualPerformanceClock clock;
    CMessageLoop loop(&clock);
    ASSERT_TRUE(loop.Start(-1.0f));
    CThreadedTimer threadedTimer(&loop, true, &clock);
    CTimerSerializer serializer(&threadedTimer, true);

    int first = 0;  // touched on the loop thread only
    int second = 0;
    CFunctionCommand firstTimer([&] { ++first; });
    CFunctionCommand secondTimer([&] { ++second; });
    CFunctionCommand add([&] {
        serializer.AddTimer(25, &firstTimer);
        serializer.AddTimer(40, &secondTimer);
    });
    ASSERT_TRUE(loop.Invoke(&add, false));
    EXPECT_EQ(serializer.GetBasePeriod(), 10);

    int loopCounter = 0; // only the loop thread changes it
    std::atomic<int> wrongThread{0};
    constexpr int kCommands = 200;
    std::thread invoking([&] {
        for (int i = 0; i < kCommands; ++i)
            EXPECT_TRUE(loop.Invoke(new CFunctionCommand([&] {
                                        wrongThread += !loop.IsInvokerThread();
                                        ++loopCounter;
                                    }),
                                    true));
    });
    std::thread posting([&] {
        for (int i = 0; i < kCommands; ++i)
            EXPECT_TRUE(loop.Post(new CFunctionCommand([&] {
                                      wrongThread += !loop.IsInvokerThread();
                                      ++loopCounter;
                                  }),
                                  true));
    });
    for (int tick = 0; tick < 12; ++tick) {
        clock.AdvanceMilliseconds(10);
        ASSERT_TRUE(threadedTimer.GetMessageLoop().WaitUntilIdle(kBound));
        ASSERT_TRUE(loop.WaitUntilIdle(kBound));
    }
    invoking.join();
    posting.join();
    ASSERT_TRUE(loop.WaitUntilIdle(kBound));

    int counted = 0, firstRuns = 0, secondRuns = 0;
    CFunctionCommand read([&] {
        counted = loopCounter;
        firstRuns = first;
        secondRuns = second;
        serializer.RemoveTimer(&firstTimer, false);
        serializer.RemoveTimer(&secondTimer, false);
    });
    ASSERT_TRUE(loop.Invoke(&read, false));
    EXPECT_EQ(counted, 2 * kCommands);
    EXPECT_EQ(wrongThread.load(), 0);
    EXPECT_EQ(firstRuns, 4);  // 30 ms: every 3rd of 12 ticks
    EXPECT_EQ(secondRuns, 3); // 40 ms: every 4th
    threadedTimer.Enable(false);
    EXPECT_FALSE(threadedTimer.GetMessageLoop().IsRunning());
    loop.Stop();
}

TEST(MessageLoop, TimersTickOnTheMonotonicClock)
{
    CMessageLoop loop;
    ASSERT_TRUE(loop.Start(-1.0f));
    VelkTest::CSignal signal;
    std::atomic<int> runs{0};
    CFunctionCommand timer([&] {
        ++runs;
        signal.Notify();
    });
    loop.AddPreciseTimer(1.5, &timer);
    EXPECT_TRUE(signal.WaitFor([&] { return runs >= 3; }));
    loop.RemoveTimer(&timer, false);
    loop.Stop();
}

namespace {
void WaitUntilStopped(CMessageLoop& loop)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBound);
    while (loop.IsRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}
} // namespace

// A loop stopped by one of its own commands is still leaving its Run when
// IsRunning() turns false; deleting it then must wait for the thread.
TEST(MessageLoop, DestroyedRightAfterStoppingItselfWaitsForItsThread)
{
    for (int round = 0; round < 200; ++round) {
        auto* loop = new CMessageLoop();
        ASSERT_TRUE(loop->Start(-1.0f));
        ASSERT_TRUE(loop->Post(new CFunctionCommand([loop] { loop->Stop(); }), true));
        WaitUntilStopped(*loop);
        ASSERT_FALSE(loop->IsRunning());
        delete loop;
    }
}

TEST(MessageLoop, ThreadedTimerDestroyedRightAfterItsLoopStoppedItself)
{
    VelkTest::CManualInvoker target;
    for (int round = 0; round < 200; ++round) {
        auto* timer = new CThreadedTimer(&target, true);
        CMessageLoop& loop = timer->GetMessageLoop();
        ASSERT_TRUE(loop.Post(new CFunctionCommand([&loop] { loop.Stop(); }), true));
        WaitUntilStopped(loop);
        ASSERT_FALSE(loop.IsRunning());
        delete timer;
    }
}
