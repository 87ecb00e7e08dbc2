// A worker model's log: a message that comes again on every tick of a timer
// is told once, then by counts, however long it goes on and whatever else
// comes between.
#include "appengine/model/CRepeatedMessages.h"
#include "appengine/model/CWorkerMessageLog.h"
#include "tests/appengine/RecordingLog.h"
#include "tests/support/QueuedInvoker.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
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
        // The worker goes: the counts not told yet are.
    }
    const Messages expected{
        {0, "Script of 'tick': Exception: boom"},
        {1, "Repeated 10 times so far: Script of 'tick': Exception: boom"},
        {1, "Repeated 100 times so far: Script of 'tick': Exception: boom"},
        {1, "something else"},
        {1, "Repeated 124 times in all: Script of 'tick': Exception: boom"},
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

// Two timers that fail in turn: each text is counted on its own, so 372
// ticks of each make a handful of lines, not 744. Printed messages (of
// their own kind) count the same way; an error and a warning of one text
// are two texts.
TEST(WorkerMessageLogTest, MessagesThatTakeTurnsAreCountedEachOnItsOwn)
{
    AppEngineTest::CRecordingLog target;
    {
        Velk::AppEngine::CWorkerMessageLog log;
        log.SetTarget(&target, nullptr);
        for (int tick = 0; tick < 372; ++tick) {
            log.Log(0, "Script of 'a': Exception: A", 0);
            log.Log(0, "Script of 'b': Exception: B", 0);
            log.Log(2, "printed", 0);
        }
        log.Log(1, "Script of 'a': Exception: A", 0);
    }
    const Messages expected{
        {0, "Script of 'a': Exception: A"},
        {0, "Script of 'b': Exception: B"},
        {2, "printed"},
        {1, "Repeated 10 times so far: Script of 'a': Exception: A"},
        {1, "Repeated 10 times so far: Script of 'b': Exception: B"},
        {2, "Repeated 10 times so far: printed"},
        {1, "Repeated 100 times so far: Script of 'a': Exception: A"},
        {1, "Repeated 100 times so far: Script of 'b': Exception: B"},
        {2, "Repeated 100 times so far: printed"},
        {1, "Script of 'a': Exception: A"},
        {1, "Repeated 371 times in all: Script of 'a': Exception: A"},
        {1, "Repeated 371 times in all: Script of 'b': Exception: B"},
        {2, "Repeated 371 times in all: printed"},
    };
    EXPECT_EQ(target.messages, expected);
}

// Texts are counted up to a bound: a log of ever new texts keeps no more, and
// a text forgotten to make room has its count told then.
TEST(WorkerMessageLogTest, TheTextsCountedAreBounded)
{
    AppEngineTest::CRecordingLog target;
    Velk::AppEngine::CWorkerMessageLog log;
    log.SetTarget(&target, nullptr);
    log.Log(0, "first", 0);
    log.Log(0, "first", 0);
    for (size_t i = 0; i < Velk::AppEngine::CRepeatedMessages::kMaxTexts; ++i)
        log.Log(0, ("text " + std::to_string(i)).c_str(), 0);
    ASSERT_EQ(target.messages.size(), 2 + Velk::AppEngine::CRepeatedMessages::kMaxTexts);
    EXPECT_EQ(target.messages[target.messages.size() - 2], (std::pair<int, std::string>{1, "Repeated 1 time in all: first"}));
    // Forgotten: told again as new.
    log.Log(0, "first", 0);
    EXPECT_EQ(target.messages.back(), (std::pair<int, std::string>{0, "first"}));
}

// What a worker's thread logged and its owner's thread has not taken yet is
// handed over when the worker goes, during a load maybe: counted as run time
// for the log it goes to (a load does not take it for its own), logged all
// the same. What the owner's thread logs itself is not run time.
TEST(WorkerMessageLogTest, WhatTheWorkersThreadLoggedIsCountedAsRunTime)
{
    AppEngineTest::CRecordingLog target;
    AppEngineTest::CRecordingLog other;
    VelkTestSupport::CQueuedInvoker ownerThread(false);
    Velk::AppEngine::CWorkerRunTimeErrors runTime(&target);
    Velk::AppEngine::CWorkerRunTimeErrors elsewhere(&other);
    {
        Velk::AppEngine::CWorkerMessageLog log;
        log.SetTarget(&target, &ownerThread);
        std::thread worker([&log] {
            log.Log(0, "Script of 'tick': Exception: boom", 0);
            log.Log(1, "a warning", 0);
            log.Log(0, "Script of 'tock': Exception: bang", 0);
        });
        worker.join();
        EXPECT_TRUE(target.messages.empty());
        // The worker goes on the owner's thread.
    }
    EXPECT_EQ(target.Count(0), 2);
    EXPECT_EQ(runTime.GetCount(), 2);
    EXPECT_EQ(elsewhere.GetCount(), 0);

    Velk::AppEngine::CWorkerMessageLog built;
    built.SetTarget(&target, nullptr);
    built.Log(0, "a build error", 0);
    EXPECT_EQ(target.Count(0), 3);
    EXPECT_EQ(runTime.GetCount(), 2);
}

} // namespace
