#include "core/system/CManualPerformanceClock.h"
#include "core/system/CMessageLoop.h"
#include "core/system/CThreadedTimer.h"
#include "core/system/CTimerSerializer.h"
#include "core/system/CTimerWithThreadSynchronization.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace Velk::System;
using VelkTest::CFunctionCommand;
using VelkTest::CManualInvoker;
using VelkTest::CManualTimerProvider;

TEST(TimerSerializer, PeriodsRoundUpToTensAndBaseIsTheirDivisor)
{
    struct Case
    {
        int period;
        int registered;
    };
    for (const Case& c : {Case{-4, 10}, Case{3, 10}, Case{5, 10}, Case{10, 10}, Case{11, 20}, Case{25, 30}}) {
        CManualTimerProvider provider;
        CTimerSerializer serializer(&provider, true);
        CFunctionCommand command;
        serializer.AddTimer(c.period, &command);
        EXPECT_EQ(provider.PeriodOf(&serializer), c.registered) << "period " << c.period;
        serializer.Enable(false);
    }
}

TEST(TimerSerializer, TwentyFiveAndFortyTickEveryThirdAndFourth)
{
    CManualTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    CFunctionCommand first, second;
    serializer.AddTimer(25, &first);
    serializer.AddTimer(40, &second);
    EXPECT_EQ(serializer.GetBasePeriod(), 10);
    EXPECT_EQ(provider.PeriodOf(&serializer), 10);
    std::vector<int> firstTicks, secondTicks;
    for (int tick = 1; tick <= 12; ++tick) {
        const int a = first.runs, b = second.runs;
        provider.TickAll();
        if (first.runs > a)
            firstTicks.push_back(tick);
        if (second.runs > b)
            secondTicks.push_back(tick);
    }
    EXPECT_EQ(firstTicks, (std::vector<int>{3, 6, 9, 12}));
    EXPECT_EQ(secondTicks, (std::vector<int>{4, 8, 12}));

    serializer.ResetTimers();
    provider.TickAll();
    provider.TickAll();
    EXPECT_EQ(first.runs.load(), 4); // the count starts again
    serializer.Enable(false);
}

TEST(TimerSerializer, BaseFollowsRemovalsAndRegistrationFollowsEntries)
{
    CManualTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    int notifications = 0;
    CFunctionCommand listener([&] { ++notifications; });
    serializer.GetEnabledEventProvider()->AddListener(&listener);
    CFunctionCommand twenty, thirty;
    serializer.AddTimer(20, &twenty);
    serializer.AddTimer(30, &thirty);
    EXPECT_EQ(provider.PeriodOf(&serializer), 10);
    serializer.RemoveTimer(&thirty, false);
    EXPECT_EQ(serializer.GetBasePeriod(), 20);
    EXPECT_EQ(provider.PeriodOf(&serializer), 20);

    serializer.RemoveTimer(&twenty, false);
    EXPECT_EQ(serializer.GetBasePeriod(), -1);
    EXPECT_EQ(provider.PeriodOf(&serializer), -1);
    serializer.AddTimer(50, &twenty);
    EXPECT_EQ(provider.PeriodOf(&serializer), 50);

    // Disabled it keeps its entries but stays unregistered.
    notifications = 0;
    serializer.Enable(false);
    EXPECT_EQ(provider.PeriodOf(&serializer), -1);
    serializer.AddTimer(70, &thirty);
    EXPECT_EQ(provider.PeriodOf(&serializer), -1);
    serializer.Enable(true);
    EXPECT_EQ(provider.PeriodOf(&serializer), 10);
    EXPECT_EQ(notifications, 2);

    // Moving to another provider moves the registration.
    CManualTimerProvider other;
    serializer.SetTimerProvider(&other);
    EXPECT_EQ(provider.PeriodOf(&serializer), -1);
    EXPECT_EQ(other.PeriodOf(&serializer), 10);
    serializer.GetEnabledEventProvider()->RemoveListener(&listener);
    serializer.Enable(false);

    std::atomic<int> deletions{0};
    serializer.RemoveTimer(new CFunctionCommand({}, &deletions), true);
    EXPECT_EQ(deletions.load(), 1);
}

TEST(TimerSerializer, CommandRemovingTimersDuringATick)
{
    CManualTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    CFunctionCommand last;
    CFunctionCommand next;
    CFunctionCommand* selfPointer = nullptr;
    CFunctionCommand self([&] {
        serializer.RemoveTimer(selfPointer, false);
        serializer.RemoveTimer(&next, false);
    });
    selfPointer = &self;
    serializer.AddTimer(10, &self);
    serializer.AddTimer(10, &next);
    serializer.AddTimer(10, &last);
    provider.TickAll();
    EXPECT_EQ(self.runs.load(), 1);
    EXPECT_EQ(next.runs.load(), 0);
    EXPECT_EQ(last.runs.load(), 1);
    EXPECT_EQ(serializer.GetTimerCount(), 1);
    serializer.Enable(false);
}

TEST(TimerSerializer, DestroyedWhileRegisteredUnregisters)
{
    CManualTimerProvider provider;
    CFunctionCommand command;
    {
        CTimerSerializer serializer(&provider, true);
        serializer.AddTimer(10, &command);
        EXPECT_EQ(provider.timers.size(), 1u);
    }
    EXPECT_TRUE(provider.timers.empty());
}

namespace {

class TimerSyncFixture : public ::testing::Test
{
protected:
    CManualTimerProvider provider;
    CManualInvoker target;
    CFunctionCommand command;

    Velk::Core::ICommand* Adapter()
    {
        return provider.timers.empty() ? nullptr : provider.timers.begin()->first;
    }
};

} // namespace

TEST_F(TimerSyncFixture, BusyTargetSkipsSixteenTicks)
{
    CTimerWithThreadSynchronization timer(&provider, &target);
    timer.AddTimer(10, &command);
    ASSERT_NE(Adapter(), nullptr);
    EXPECT_EQ(provider.PeriodOf(Adapter()), 10);
    std::vector<int> posting;
    for (int tick = 1; tick <= 20; ++tick) {
        const int before = target.posts;
        provider.TickAll();
        if (target.posts > before)
            posting.push_back(tick);
    }
    // Only the 1st and 18th ticks post while the target is busy.
    EXPECT_EQ(posting, (std::vector<int>{1, 18}));
    target.RunAll();
    EXPECT_EQ(command.runs.load(), 2);
    // Free again: the next tick posts at once.
    provider.TickAll();
    EXPECT_EQ(target.posts, 3);
    target.RunAll();
    EXPECT_EQ(command.runs.load(), 3);

    // Re-adding re-times the same adapter.
    timer.AddTimer(30, &command);
    EXPECT_EQ(provider.timers.size(), 1u);
    EXPECT_EQ(provider.PeriodOf(Adapter()), 30);
    EXPECT_EQ(timer.GetTimerCount(), 1);
}

TEST_F(TimerSyncFixture, RunPostedBeforeRemovalOrDestructionDoesNothing)
{
    {
        CTimerWithThreadSynchronization timer(&provider, &target);
        timer.AddTimer(10, &command);
        provider.TickAll();
        timer.RemoveTimer(&command, false);
        EXPECT_TRUE(provider.timers.empty()); // the adapter went with it
        target.RunAll();
        EXPECT_EQ(command.runs.load(), 0);

        timer.AddTimer(10, &command);
        provider.TickAll();
        EXPECT_EQ(target.Queued(), 1);
    }
    EXPECT_TRUE(provider.timers.empty());
    target.RunAll(); // the timer is gone: the run finds nothing
    EXPECT_EQ(command.runs.load(), 0);

    std::atomic<int> deletions{0};
    CTimerWithThreadSynchronization timer(&provider, &target);
    timer.RemoveTimer(new CFunctionCommand({}, &deletions), true);
    EXPECT_EQ(deletions.load(), 1);
}

TEST(TimerThreaded, EnableStartsAndStopsTheLoopAndNotifies)
{
    CManualPerformanceClock clock;
    CManualInvoker target;
    CThreadedTimer timer(&target, false, &clock);
    EXPECT_FALSE(timer.IsEnabled());
    EXPECT_FALSE(timer.GetMessageLoop().IsRunning());
    std::atomic<int> notifications{0};
    CFunctionCommand listener([&] { ++notifications; });
    timer.GetEnabledEventProvider()->AddListener(&listener);

    CFunctionCommand command;
    timer.AddTimer(10, &command);
    timer.Enable(true);
    timer.Enable(true); // unchanged: nothing
    EXPECT_TRUE(timer.GetMessageLoop().IsRunning());
    EXPECT_EQ(notifications.load(), 1);

    clock.AdvanceMilliseconds(10);
    ASSERT_TRUE(timer.GetMessageLoop().WaitUntilIdle(5000));
    EXPECT_EQ(target.RunAll(), 1);
    EXPECT_EQ(command.runs.load(), 1);

    timer.Enable(false);
    EXPECT_FALSE(timer.GetMessageLoop().IsRunning());
    EXPECT_EQ(notifications.load(), 2);
    clock.AdvanceMilliseconds(50);
    EXPECT_EQ(target.RunAll(), 0);
    timer.RemoveTimer(&command, false);
    timer.GetEnabledEventProvider()->RemoveListener(&listener);
}

TEST(TimerThreaded, DestroyedWhileEnabledWithARunQueued)
{
    CManualPerformanceClock clock;
    CManualInvoker target;
    CFunctionCommand command;
    {
        CThreadedTimer timer(&target, true, &clock);
        timer.AddTimer(10, &command);
        clock.AdvanceMilliseconds(10);
        ASSERT_TRUE(timer.GetMessageLoop().WaitUntilIdle(5000));
        EXPECT_EQ(target.Queued(), 1);
    }
    target.RunAll();
    EXPECT_EQ(command.runs.load(), 0);
}
