// A worker model's log: a message that comes in a row on every tick of a
// timer is told once, then by counts, however long it goes on.
#include "appengine/model/CWorkerMessageLog.h"
#include "tests/appengine/RecordingLog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Messages = std::vector<std::pair<int, std::string>>;

TEST(WorkerMessageLogTest, ARepeatedMessageIsToldOnceThenByCounts)
{
    AppEngineTest::CRecordingLog target;
    {
        Velk::AppEngine::CWorkerMessageLog log;
        log.SetTarget(&target, nullptr);
        for (int tick = 0; tick < 125; ++tick)
            log.Log(0, "Script of 'tick': Exception: boom", 0);
        log.Log(1, "something else", 0);
        log.Log(1, "something else", 0);
        log.Log(1, "something else", 0);
        // The worker goes: the count of its last series is told.
    }
    const Messages expected{
        {0, "Script of 'tick': Exception: boom"},
        {1, "Repeated 10 times so far: Script of 'tick': Exception: boom"},
        {1, "Repeated 100 times so far: Script of 'tick': Exception: boom"},
        {1, "Repeated 124 times in all: Script of 'tick': Exception: boom"},
        {1, "something else"},
        {1, "Repeated 2 times in all: something else"},
    };
    EXPECT_EQ(target.messages, expected);

    // Ten repeats exactly: the count told at ten is the whole of it.
    AppEngineTest::CRecordingLog second;
    {
        Velk::AppEngine::CWorkerMessageLog log;
        log.SetTarget(&second, nullptr);
        for (int tick = 0; tick < 11; ++tick)
            log.Log(0, "again", 0);
        log.Log(0, "other", 0);
    }
    EXPECT_EQ(second.messages, (Messages{{0, "again"}, {1, "Repeated 10 times so far: again"}, {0, "other"}}));
}

} // namespace
