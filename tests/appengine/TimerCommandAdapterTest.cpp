#include "appengine/helpers/CTimerCommandAdapter.h"
#include "tests/appengine/AppEngineTestSupport.h"

#include <functional>

namespace {

using AppEngineTest::CManualTimerProvider;
using Velk::System::CTimerCommandAdapter;

struct CCountingCommand : Velk::Core::ICommand
{
    void Execute() override
    {
        ++runs;
        if (during)
            during();
    }
    ~CCountingCommand() override
    {
        if (destroyed)
            *destroyed = true;
    }
    int runs = 0;
    std::function<void()> during;
    bool* destroyed = nullptr;
};

// Fires the adapter's one timer as a tick of the provider would.
void Tick(CManualTimerProvider& timers)
{
    ASSERT_EQ(timers.timers.size(), 1u);
    timers.timers.begin()->first->Execute();
}

TEST(TimerCommandAdapter, RunsTheWrappedCommandAtMostOncePerTick)
{
    CManualTimerProvider timers;
    CCountingCommand command;
    CTimerCommandAdapter adapter(timers, &command, false);
    ASSERT_EQ(timers.timers.size(), 1u);
    EXPECT_EQ(timers.timers.begin()->second, 50);
    EXPECT_EQ(adapter.GetRefreshTime(), 50);

    // requests between two ticks -> runs of the wrapped command at the tick
    const struct
    {
        int requests;
        int runs;
    } cases[] = {{10, 1}, {0, 0}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        const int before = command.runs;
        for (int i = 0; i < c.requests; ++i)
            adapter.Execute();
        EXPECT_EQ(command.runs, before) << "Execute never runs the command itself";
        Tick(timers);
        EXPECT_EQ(command.runs - before, c.runs) << c.requests << " requests";
    }
}

TEST(TimerCommandAdapter, ARequestMadeWhileTheCommandRunsWaitsForTheNextTick)
{
    CManualTimerProvider timers;
    CCountingCommand command;
    CTimerCommandAdapter adapter(timers, &command, false);
    command.during = [&] {
        if (command.runs == 1)
            adapter.Execute();
    };
    adapter.Execute();
    Tick(timers);
    EXPECT_EQ(command.runs, 1);
    EXPECT_TRUE(adapter.IsPending());
    Tick(timers);
    EXPECT_EQ(command.runs, 2);
    Tick(timers);
    EXPECT_EQ(command.runs, 2);
}

TEST(TimerCommandAdapter, ANewPeriodRestartsTheTimerAndKeepsAPendingRequest)
{
    CManualTimerProvider timers;
    CCountingCommand command;
    CTimerCommandAdapter adapter(timers, &command, false);
    ASSERT_EQ(timers.adds, 1);
    adapter.Execute();
    adapter.SetRefreshTime(20);
    // Counted, not compared by address: the old timer's memory may be reused.
    EXPECT_EQ(timers.removes, 1);
    EXPECT_EQ(timers.adds, 2);
    ASSERT_EQ(timers.timers.size(), 1u);
    EXPECT_EQ(timers.timers.begin()->second, 20);
    EXPECT_EQ(adapter.GetRefreshTime(), 20);
    Tick(timers);
    EXPECT_EQ(command.runs, 1);
}

TEST(TimerCommandAdapter, DestructionStopsTheTimerAndDeletesOnlyAnOwnedCommand)
{
    for (const bool owned : {true, false}) {
        CManualTimerProvider timers;
        bool destroyed = false;
        auto* command = new CCountingCommand;
        command->destroyed = &destroyed;
        {
            CTimerCommandAdapter adapter(timers, command, owned);
            adapter.Execute();
        }
        EXPECT_TRUE(timers.timers.empty());
        EXPECT_EQ(timers.removes, 1);
        EXPECT_EQ(destroyed, owned);
        if (!owned) {
            EXPECT_EQ(command->runs, 0) << "a pending request dies with the adapter";
            delete command;
        }
    }
}

} // namespace
