#include "core/system/CCancellableThreadInvoker.h"
#include "core/system/CEvent.h"
#include "core/system/CLifeLine.h"
#include "core/system/HeldLocks.h"
#include "core/system/CManualPerformanceClock.h"
#include "core/system/CMessageLoop.h"
#include "core/system/CThreadInvokerSerializer.h"
#include "core/system/TAsyncCommand.h"
#include "datamodel/actions/CPostGuard.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Velk::System;
using VelkTest::CFunctionCommand;
using VelkTest::CManualInvoker;
using VelkTest::CManualTimerProvider;

namespace {

struct Recorder
{
    std::vector<std::string> log;
    Velk::Core::ICommand* Make(const std::string& name, std::atomic<int>* deletions = nullptr)
    {
        return new CFunctionCommand([this, name] { log.push_back(name); }, deletions);
    }
};

} // namespace

TEST(InvokerSerializer, BatchesPostsWithOneSelfPost)
{
    CManualInvoker target;
    CThreadInvokerSerializer serializer(&target, nullptr, 0);
    serializer.Activate();
    Recorder recorder;
    for (const char* name : {"1", "2", "3"})
        EXPECT_TRUE(serializer.Post(recorder.Make(name), true));
    EXPECT_EQ(target.posts, 1);
    EXPECT_TRUE(recorder.log.empty());
    target.RunAll();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(serializer.GetQueuedCount(), 0);
    // The next batch posts the serializer again.
    serializer.Post(recorder.Make("4"), true);
    EXPECT_EQ(target.posts, 2);
    target.RunAll();
    EXPECT_EQ(recorder.log.back(), "4");
    EXPECT_TRUE(serializer.IsInvokerThread());
}

// A command that posts the next one (a chain of posted work) has it run in
// the next batch, through a self-post of its own: the target's thread does
// what else it has between the two. One self-post at a time, however the
// chain posts.
TEST(InvokerSerializer, WhatABatchPostsWaitsForTheNextBatch)
{
    CManualInvoker target;
    CThreadInvokerSerializer serializer(&target, nullptr, 0);
    serializer.Activate();
    std::vector<std::string> log;
    int left = 3;
    std::function<void()> step = [&] {
        log.push_back("step");
        if (--left > 0) {
            serializer.Post(new CFunctionCommand(step), true);
            serializer.Post(new CFunctionCommand([&log] { log.push_back("after"); }), true);
        }
    };
    serializer.Post(new CFunctionCommand(step), true);
    EXPECT_EQ(target.posts, 1);
    for (int batch = 1; batch <= 3; ++batch) {
        EXPECT_EQ(target.Queued(), 1) << batch;
        target.RunOne();
        EXPECT_EQ(std::count(log.begin(), log.end(), "step"), batch);
    }
    EXPECT_EQ(target.Queued(), 0);
    EXPECT_EQ(target.posts, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"step", "step", "after", "step", "after"}));
    EXPECT_EQ(serializer.GetQueuedCount(), 0);
}

TEST(InvokerSerializer, TimerDrivenNeverPostsItself)
{
    CManualInvoker target;
    CManualTimerProvider timers;
    CThreadInvokerSerializer serializer(&target, &timers, 50);
    serializer.Activate();
    EXPECT_EQ(timers.PeriodOf(&serializer), 50);
    Recorder recorder;
    serializer.Post(recorder.Make("a"), true);
    serializer.Post(recorder.Make("b"), true);
    EXPECT_EQ(target.posts, 0);
    timers.TickAll();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"a", "b"}));

    serializer.SetRefreshTime(20); // re-registers at the new period
    EXPECT_EQ(timers.PeriodOf(&serializer), 20);
    EXPECT_EQ(serializer.GetRefreshTime(), 20);
    serializer.Deactivate();
    EXPECT_EQ(timers.PeriodOf(&serializer), -1);
}

TEST(InvokerSerializer, InactivePostsRunOnActivationAndFlushRunsOnCaller)
{
    CManualInvoker target;
    CThreadInvokerSerializer serializer(&target, nullptr, 0);
    Recorder recorder;
    serializer.Post(recorder.Make("x"), true);
    serializer.Post(recorder.Make("y"), true);
    target.RunAll(); // finds it inactive: nothing runs
    EXPECT_TRUE(recorder.log.empty());
    serializer.Activate();
    target.RunAll();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"x", "y"}));

    serializer.Post(recorder.Make("z"), true);
    serializer.Flush();
    EXPECT_EQ(recorder.log.back(), "z");
    EXPECT_EQ(serializer.GetQueuedCount(), 0);
    EXPECT_TRUE(serializer.Post(recorder.Make("after"), true)); // accepting again

    // Clear drops (and deletes) what is queued without running it.
    std::atomic<int> deletions{0};
    serializer.Deactivate();
    serializer.Post(recorder.Make("dropped", &deletions), true);
    serializer.Clear();
    EXPECT_EQ(deletions.load(), 1);
    target.RunAll();
    EXPECT_EQ(recorder.log.back(), "z");
}

TEST(InvokerSerializer, DestroyedWhileItsSelfPostWaits)
{
    CManualInvoker target;
    std::atomic<int> deletions{0};
    Recorder recorder;
    {
        CThreadInvokerSerializer serializer(&target, nullptr, 0);
        serializer.Activate();
        serializer.Post(recorder.Make("never", &deletions), true);
        EXPECT_EQ(target.Queued(), 1);
    }
    EXPECT_EQ(deletions.load(), 1);
    target.RunAll(); // the waiting self-post finds the serializer gone
    EXPECT_TRUE(recorder.log.empty());
}

TEST(InvokerCancellable, DisabledRefusesAndFlushRunsPendingOnce)
{
    CManualInvoker target;
    CCancellableThreadInvoker invoker(&target);
    Recorder recorder;
    std::atomic<int> deletions{0};
    EXPECT_TRUE(invoker.Post(recorder.Make("first", &deletions), true));
    EXPECT_TRUE(invoker.Post(recorder.Make("second", &deletions), true));
    EXPECT_EQ(invoker.GetPendingCount(), 2);

    invoker.SetEnabled(false);
    CFunctionCommand refused;
    EXPECT_FALSE(invoker.Post(&refused, false));
    EXPECT_EQ(target.Queued(), 2);

    const std::thread::id flusher = std::this_thread::get_id();
    std::thread::id ranOn;
    CFunctionCommand third([&] { ranOn = std::this_thread::get_id(); });
    invoker.SetEnabled(true);
    invoker.Post(&third, false);
    invoker.SetEnabled(false);

    invoker.FlushPending();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(third.runs.load(), 1);
    EXPECT_EQ(ranOn, flusher);
    EXPECT_EQ(invoker.GetPendingCount(), 0);
    EXPECT_EQ(deletions.load(), 0); // the wrappers in the target still hold them

    target.RunAll(); // wrappers find their commands run already
    EXPECT_EQ(recorder.log.size(), 2u);
    EXPECT_EQ(third.runs.load(), 1);
    EXPECT_EQ(refused.runs.load(), 0);
    EXPECT_EQ(deletions.load(), 2);
}

TEST(InvokerCancellable, RunByTheTargetLeavesNothingToFlush)
{
    CManualInvoker target;
    CCancellableThreadInvoker invoker(&target);
    CFunctionCommand command;
    invoker.Post(&command, false);
    target.RunAll();
    EXPECT_EQ(command.runs.load(), 1);
    EXPECT_EQ(invoker.GetPendingCount(), 0);
    invoker.FlushPending();
    EXPECT_EQ(command.runs.load(), 1);
}

TEST(InvokerCancellable, DestroyedWithPostsStillQueuedInTheTarget)
{
    CManualInvoker target;
    std::atomic<int> deletions{0};
    CFunctionCommand unowned;
    {
        CCancellableThreadInvoker invoker(&target);
        invoker.Post(new CFunctionCommand({}, &deletions), true);
        invoker.Post(&unowned, false);
    }
    EXPECT_EQ(deletions.load(), 0);
    target.RunAll(); // the wrappers outlive the invoker and run nothing
    EXPECT_EQ(unowned.runs.load(), 0);
    EXPECT_EQ(deletions.load(), 1);
}

TEST(InvokerCancellable, TargetRefusalLeavesTheCommandWithTheCaller)
{
    CManualInvoker target;
    target.accepting = false;
    CCancellableThreadInvoker invoker(&target);
    std::atomic<int> deletions{0};
    auto* command = new CFunctionCommand({}, &deletions);
    EXPECT_FALSE(invoker.Post(command, true));
    EXPECT_EQ(deletions.load(), 0);
    EXPECT_EQ(invoker.GetPendingCount(), 0);
    invoker.FlushPending();
    EXPECT_EQ(command->runs.load(), 0);
    delete command;
}

// Posts from one thread race a flush on another: every command runs once.
TEST(InvokerCancellable, ConcurrentPostsRunExactlyOnce)
{
    CMessageLoop loop;
    ASSERT_TRUE(loop.Start(-1.0f));
    constexpr int kCommands = 300;
    std::vector<std::unique_ptr<CFunctionCommand>> commands;
    for (int i = 0; i < kCommands; ++i)
        commands.push_back(std::make_unique<CFunctionCommand>());
    {
        CCancellableThreadInvoker invoker(&loop);
        std::thread poster([&] {
            for (auto& command : commands)
                EXPECT_TRUE(invoker.Post(command.get(), false));
        });
        for (int i = 0; i < 20; ++i)
            invoker.FlushPending();
        poster.join();
        invoker.SetEnabled(false);
        invoker.FlushPending();
        ASSERT_TRUE(loop.WaitUntilIdle(5000));
    }
    for (auto& command : commands)
        EXPECT_EQ(command->runs.load(), 1);
    loop.Stop();
}

// A serializer drained by a message loop's timer while two threads post.
TEST(InvokerSerializer, OnALoopTimerKeepsEachPostersOrder)
{
    CManualPerformanceClock clock;
    CMessageLoop loop(&clock);
    ASSERT_TRUE(loop.Start(-1.0f));
    std::vector<int> order; // written on the loop thread only
    {
        CThreadInvokerSerializer serializer(&loop, &loop, 50);
        serializer.Activate();
        auto poster = [&](int base) {
            for (int i = 0; i < 100; ++i)
                EXPECT_TRUE(serializer.Post(new CFunctionCommand([&order, base, i] { order.push_back(base + i); }),
                                            true));
        };
        std::thread a(poster, 0);
        std::thread b(poster, 1000);
        a.join();
        b.join();
        ASSERT_TRUE(loop.WaitUntilIdle(5000));
        EXPECT_EQ(serializer.GetQueuedCount(), 200); // nothing before the tick
        clock.AdvanceMilliseconds(50);
        ASSERT_TRUE(loop.WaitUntilIdle(5000));
        EXPECT_EQ(serializer.GetQueuedCount(), 0);
        serializer.SetRefreshTime(20);
        serializer.Post(new CFunctionCommand([&order] { order.push_back(-1); }), true);
        clock.AdvanceMilliseconds(20);
        ASSERT_TRUE(loop.WaitUntilIdle(5000));
        serializer.Deactivate();
    }
    ASSERT_EQ(order.size(), 201u);
    EXPECT_EQ(order.back(), -1);
    int nextA = 0, nextB = 1000;
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        if (order[i] < 1000)
            EXPECT_EQ(order[i], nextA++);
        else
            EXPECT_EQ(order[i], nextB++);
    }
    loop.Stop();
}

TEST(AsyncCommand, PostsTheCallWithoutWaitingAndKeepsIt)
{
    struct Counter
    {
        int calls = 0;
        void Hit() { ++calls; }
    } counter;
    CManualInvoker invoker;
    TAsyncCommand<Counter> command(&invoker, &counter, &Counter::Hit);
    command.Execute();
    command.Execute();
    EXPECT_EQ(counter.calls, 0) << "nothing runs before the invoker's thread does";
    EXPECT_EQ(invoker.RunAll(), 2);
    EXPECT_EQ(counter.calls, 2) << "the posted command stays the async command's, reused each time";
    TAsyncCommand<Counter> unbound;
    unbound.Execute();
    EXPECT_EQ(invoker.RunAll(), 0);
}

namespace {

// Runs a probe through one of the ways a command is run for its owner, on
// the calling thread or the loop's, and waits for it.
struct SRunner
{
    const char* what;
    std::function<void(Velk::Core::ICommand* probe)> run;
};

struct SProbeTarget
{
    std::atomic<int> runs {0};
    std::atomic<bool> heldALock {false};
    void Probe()
    {
        heldALock = heldALock || HoldsRecordedLock();
        ++runs;
    }
};

} // namespace

// What a queue, a timer or a life line runs for its owner may reach a host:
// it runs with no lock of ours held.
TEST(CommandRuns, HoldNoLockOfOursWhileTheCommandRuns)
{
    const SRunner runners[] = {
        {"a life line's command",
         [](Velk::Core::ICommand* probe) {
             auto lifeLine = std::make_shared<CLifeLine>();
             TLifeLineCommand<Velk::Core::ICommand> command(lifeLine, probe, &Velk::Core::ICommand::Execute);
             command.Execute();
         }},
        {"a serializer's batch drained from its target",
         [](Velk::Core::ICommand* probe) {
             CManualInvoker target;
             CThreadInvokerSerializer serializer(&target, nullptr, 0);
             serializer.Activate();
             serializer.Post(probe, false);
             target.RunAll();
         }},
        {"a serializer's batch on a timer",
         [](Velk::Core::ICommand* probe) {
             CManualInvoker target;
             CManualTimerProvider timers;
             CThreadInvokerSerializer serializer(&target, &timers, 50);
             serializer.Activate();
             serializer.Post(probe, false);
             timers.TickAll();
             serializer.Deactivate();
         }},
        {"a serializer flushed",
         [](Velk::Core::ICommand* probe) {
             CManualInvoker target;
             CThreadInvokerSerializer serializer(&target, nullptr, 0);
             serializer.Activate();
             serializer.Post(probe, false);
             serializer.Flush();
         }},
        {"a message loop's timer",
         [](Velk::Core::ICommand* probe) {
             CManualPerformanceClock clock;
             CMessageLoop loop(&clock);
             ASSERT_TRUE(loop.Start(-1.0f));
             loop.AddTimer(10, probe);
             clock.AdvanceMilliseconds(10);
             ASSERT_TRUE(loop.WaitUntilIdle(5000));
             loop.RemoveTimer(probe, false);
             loop.Stop();
         }},
        {"a post guard's run",
         [](Velk::Core::ICommand* probe) {
             CManualInvoker target;
             Velk::DataModel::Objects::CPostGuard guard;
             ASSERT_TRUE(guard.Post(target, [probe] { probe->Execute(); }));
             target.RunAll();
         }},
    };
    for (const SRunner& runner : runners) {
        SCOPED_TRACE(runner.what);
        SProbeTarget target;
        CFunctionCommand probe([&target] { target.Probe(); });
        runner.run(&probe);
        EXPECT_EQ(target.runs.load(), 1);
        EXPECT_FALSE(target.heldALock.load());
        EXPECT_FALSE(HoldsRecordedLock());
    }
}

// A life line cut from inside its own command's run (the target deleted by
// what it called) does not wait for itself; the run goes on and nothing runs
// through the line after.
TEST(CommandRuns, ALifeLineCutFromInsideItsRunEndsThatRunOnly)
{
    auto lifeLine = std::make_shared<CLifeLine>();
    int runs = 0;
    bool wentOn = false;
    CFunctionCommand body([&] {
        ++runs;
        lifeLine->Cut();
        wentOn = !lifeLine->IsAlive();
    });
    TLifeLineCommand<Velk::Core::ICommand> command(lifeLine, &body, &Velk::Core::ICommand::Execute);
    command.Execute();
    EXPECT_TRUE(wentOn);
    command.Execute();
    EXPECT_EQ(runs, 1);
}

// Cutting waits for a run under way on another thread: what the run uses is
// still there until it ends.
TEST(CommandRuns, ALifeLineCutWaitsForARunOnAnotherThread)
{
    auto lifeLine = std::make_shared<CLifeLine>();
    CEvent entered {false};
    CEvent release {false};
    std::atomic<bool> cut {false};
    std::atomic<bool> cutBeforeTheRunEnded {false};
    CFunctionCommand body([&] {
        entered.Set();
        release.Wait(5000);
        cutBeforeTheRunEnded = cut.load();
    });
    TLifeLineCommand<Velk::Core::ICommand> command(lifeLine, &body, &Velk::Core::ICommand::Execute);
    std::thread runner([&] { command.Execute(); });
    ASSERT_TRUE(entered.Wait(5000));
    std::thread cutter([&] {
        lifeLine->Cut();
        cut = true;
    });
    // The cutter is inside Cut once the line reads as cut.
    for (int i = 0; i < 5000 && lifeLine->IsAlive(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(lifeLine->IsAlive());
    EXPECT_FALSE(cut.load());
    release.Set();
    runner.join();
    cutter.join();
    EXPECT_FALSE(cutBeforeTheRunEnded.load());
    EXPECT_TRUE(cut.load());
}
