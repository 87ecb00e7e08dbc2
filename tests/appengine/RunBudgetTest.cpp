// The run budget of a skin window: its timers' and triggers' runs are cut
// per turn, the user's input is exempt once within a finite allowance, and
// what a run for the user posts is the skin's own work again.
#include "../support/QueuedInvoker.h"
#include "RecordingLog.h"

#include "appengine/access/CRunBudget.h"
#include "appengine/access/ContentBudgets.h"
#include "appengine/helpers/CActionTrigger.h"
#include "platform/win32/UserActivation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Velk::AppEngine::CActionTrigger;
using Velk::AppEngine::CRunBudget;
using VelkTestSupport::CFunctionCommand;
using VelkTestSupport::CQueuedInvoker;

namespace {

using Clock = std::chrono::steady_clock;

double ThreadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Computes inside one run until the budget says the run is spent (at most
// five seconds); returns the thread's processor time in ms since `since`
// (by default from before the run starts, so that it holds all the budget
// counted of the run, however a crowded machine splits it), or -1 when it
// never was spent.
double SpinUntilSpent(CRunBudget& budget, uint64_t input, double since = ThreadMs())
{
    const CRunBudget::CRun run(budget, input);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline)
        if (budget.IsSpent(input))
            return ThreadMs() - since;
    return -1;
}

// A turn far longer than the test: what is spent stays spent. The window's
// threads together may compute far more than one of them.
constexpr CRunBudget::SLimits kLimits {60000, 5, 1, 40, 1000};

TEST(RunBudgetTest, TheSkinsWorkIsCutPerTurnAndEachInputOfTheUserOnceWithinItsAllowance)
{
    CRunBudget budget(kLimits);
    EXPECT_FALSE(budget.IsSpent(0));
    EXPECT_GE(SpinUntilSpent(budget, 0), 1.0);
    EXPECT_TRUE(budget.IsSpent(0));

    // An input the budget has not seen has its whole allowance, spent turn
    // or not; once spent, the same input gets no second one.
    EXPECT_FALSE(budget.IsSpent(7));
    EXPECT_GE(SpinUntilSpent(budget, 7), 1.0);
    EXPECT_TRUE(budget.IsSpent(7));
    EXPECT_EQ(budget.TakeCutReport(7), CRunBudget::GetUserCutMessage());
    EXPECT_EQ(budget.TakeCutReport(0), "") << "one series, told once";
    EXPECT_FALSE(budget.IsSpent(8));
}

TEST(RunBudgetTest, AnEarlierInputsRunsCountAsTheSkinsOnceALaterInputRan)
{
    CRunBudget budget(kLimits);
    // The input's run counts in the turn too: measured from before it.
    const double since = ThreadMs();
    { const CRunBudget::CRun run(budget, 7); }
    EXPECT_GE(SpinUntilSpent(budget, 0, since), 1.0);
    EXPECT_FALSE(budget.IsSpent(7)) << "its allowance is hardly used";
    { const CRunBudget::CRun run(budget, 8); }
    EXPECT_TRUE(budget.IsSpent(7)) << "what input 7 posted now meets the spent turn";
    EXPECT_FALSE(budget.IsSpent(8));
}

TEST(RunBudgetTest, EachThreadOfAWindowAndEachWindowHasItsOwnTurns)
{
    CRunBudget window(kLimits);
    CRunBudget other(kLimits);
    bool spentThere = false;
    std::thread worker([&] { spentThere = SpinUntilSpent(window, 0) >= 1.0 && window.IsSpent(0); });
    worker.join();
    EXPECT_TRUE(spentThere);
    EXPECT_FALSE(window.IsSpent(0));
    EXPECT_GE(SpinUntilSpent(other, 0), 1.0);
    EXPECT_FALSE(window.IsSpent(0));
    EXPECT_TRUE(other.IsSpent(0));
}

// A sequence asks the budget of the run it is part of; outside any run
// nothing is spent.
TEST(RunBudgetTest, TheCurrentRunIsTheInnermostOnThisThread)
{
    CRunBudget spent(kLimits);
    CRunBudget fresh(kLimits);
    EXPECT_GE(SpinUntilSpent(spent, 0), 1.0);
    EXPECT_EQ(CRunBudget::GetCurrent(), nullptr);
    EXPECT_FALSE(CRunBudget::IsCurrentRunSpent());
    {
        const CRunBudget::CRun outer(spent, 0);
        EXPECT_TRUE(CRunBudget::IsCurrentRunSpent());
        {
            const CRunBudget::CRun inner(fresh, 0);
            EXPECT_EQ(CRunBudget::GetCurrent(), &fresh);
            EXPECT_FALSE(CRunBudget::IsCurrentRunSpent());
        }
        EXPECT_EQ(CRunBudget::GetCurrent(), &spent);
    }
    EXPECT_EQ(CRunBudget::GetCurrent(), nullptr);
}

// A trigger whose action fires it again, posted: the run the user's click
// posts runs although the skin's own turn is spent, and is exempt once; the
// run it posts in turn is the skin's, cut, and the chain ends with one line.
TEST(RunBudgetTest, WhatARunForTheUserPostsIsTheSkinsWork)
{
    auto budget = std::make_shared<CRunBudget>(kLimits);
    EXPECT_GE(SpinUntilSpent(*budget, 0), 1.0);
    CQueuedInvoker invoker(true);
    AppEngineTest::CRecordingLog log;
    CActionTrigger trigger(&invoker, nullptr);
    CFunctionCommand action([&trigger] { trigger.Execute(); });
    trigger.SetAsynchronous(true);
    trigger.SetAction(&action);
    trigger.SetMessageLog(&log);
    trigger.SetRunBudget(budget);
    trigger.FollowObjects(nullptr, "act", "tick");
    {
        const Velk::Platform::CUserInputScope click(Velk::Platform::EUserInput::Start);
        trigger.Execute();
    }
    EXPECT_EQ(invoker.RunAll(), 2);
    EXPECT_EQ(action.runs.load(), 1);
    // The line names what was cut.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].second, CRunBudget::GetCutMessage("the trigger on 'tick' did not run 'act'"));
    EXPECT_NE(log.messages[0].second.find("'tick'"), std::string::npos);

    // Without the user, the first run already meets the spent turn.
    trigger.Execute();
    EXPECT_EQ(invoker.RunAll(), 1);
    EXPECT_EQ(action.runs.load(), 1);
}

// The threads of one window (its own, its workers', its items' workers')
// share one account of processor time: what one of them computed is spent
// for the others, beside busy threads of no window, and another window is
// untouched.
TEST(RunBudgetTest, TheThreadsOfAWindowShareOneAccountOfProcessorTime)
{
    std::atomic<bool> stop {false};
    std::vector<std::thread> busy;
    for (int i = 0; i < 2; ++i)
        busy.emplace_back([&stop] {
            volatile unsigned spin = 0;
            while (!stop.load(std::memory_order_relaxed))
                spin = spin + 1;
        });
    // Each thread's own turn is far larger than the window's account.
    const CRunBudget::SLimits limits {60000, 1000, 1, 40, 8};
    CRunBudget window(limits);
    CRunBudget other(limits);
    double first = -1;
    bool secondSpent = false;
    std::string report;
    std::thread worker([&] { first = SpinUntilSpent(window, 0); });
    worker.join();
    std::thread itemWorker([&] {
        secondSpent = window.IsSpent(0);
        report = window.TakeCutReport(0, "the script was stopped");
    });
    itemWorker.join();
    const bool windowThreadSpent = window.IsSpent(0);
    const bool otherSpent = other.IsSpent(0);
    stop = true;
    for (std::thread& thread : busy)
        thread.join();
    EXPECT_GE(first, 8.0) << "cut by the window's account, after it was spent";
    EXPECT_LT(first, 500.0) << "not by the thread's own turn";
    EXPECT_TRUE(secondSpent);
    EXPECT_TRUE(windowThreadSpent);
    EXPECT_FALSE(otherSpent);
    EXPECT_EQ(report, CRunBudget::GetWindowCutMessage("the script was stopped"));
}

// Computes this much processor time without asking the budget anything.
void Compute(double ms)
{
    const double until = ThreadMs() + ms;
    volatile unsigned spin = 0;
    while (ThreadMs() < until)
        spin = spin + 1;
}

// The window's account drains at one processor's pace for all the time since
// it last drained. Before, what a run computed was added after the drain, and
// a drain after a long pause paid off one account at most: one thread's long
// call was cut although it used one processor, and a debt stayed.
TEST(RunBudgetTest, OneThreadWithinOneProcessorIsNotCutAndADebtDrainsInItsOwnTime)
{
    {
        CRunBudget window(CRunBudget::SLimits {100, 60000, 1, 40, 100});
        const CRunBudget::CRun run(window, 0);
        Compute(300);
        EXPECT_FALSE(window.IsSpent(0)) << "300 ms computed in one go on one thread";
    }
    // A twentieth of a processor: 60 ms computed is a debt past the account
    // (unless the run took a second), paid off in 1.2 s at most.
    CRunBudget window(CRunBudget::SLimits {200, 60000, 1, 40, 10});
    {
        const CRunBudget::CRun run(window, 0);
        Compute(60);
    }
    EXPECT_TRUE(window.IsSpent(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(1400));
    EXPECT_FALSE(window.IsSpent(0)) << "the debt is paid off after its time";
}

// Every worker of a window counts, whichever build made it, until it goes.
TEST(RunBudgetTest, AWindowHasAtMostSoManyWorkersAtOnce)
{
    CRunBudget window;
    std::vector<std::shared_ptr<void>> workers;
    for (int i = 0; i < Velk::AppEngine::ContentBudgets::kMaxWorkerModelsPerWindow; ++i)
        workers.push_back(window.ReserveWorker());
    for (const auto& slot : workers)
        EXPECT_NE(slot, nullptr);
    EXPECT_EQ(window.ReserveWorker(), nullptr);
    EXPECT_NE(CRunBudget().ReserveWorker(), nullptr) << "another window's are its own";
    workers.pop_back();
    EXPECT_NE(window.ReserveWorker(), nullptr);
}

} // namespace
