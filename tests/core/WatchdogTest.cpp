#include "tests/support/HostProcess.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using namespace std::chrono_literals;

TEST(Watchdog, AWaitPastItsBoundFailsNamingItAndIsUnblocked)
{
    // A wait that only the watchdog's action ends.
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        {
            std::mutex mutex;
            std::condition_variable answered;
            bool answer = false;
            const VelkTest::CWatchdog watchdog("the scripted answer", 50ms, [&] {
                std::lock_guard<std::mutex> guard(mutex);
                answer = true;
                answered.notify_all();
            });
            std::unique_lock<std::mutex> guard(mutex);
            answered.wait(guard, [&] { return answer; });
            EXPECT_TRUE(watchdog.Fired());
        },
        "waited more than 50 ms for the scripted answer");

    // Within the bound: nothing.
    const VelkTest::CWatchdog quiet("nothing", 10s);
    EXPECT_FALSE(quiet.Fired());
}

TEST(Watchdog, AChildPastItsBoundIsKilledAndTheTestFails)
{
    const std::string sleep = VelkTest::FindProgram("sleep");
    ASSERT_FALSE(sleep.empty());
    VelkTest::SChildOptions options;
    options.timeout = 100ms;
    VelkTest::SChildResult result;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(result = VelkTest::RunChild({sleep, "60"}, options),
                                           "for the child process to end: " + sleep + " 60");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(result.signal, SIGKILL);
}

} // namespace
