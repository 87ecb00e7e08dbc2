#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <memory>

// Mesa's off-screen renderer keeps a small record per context for the
// process, and cairo's font map keeps the fontconfig pattern of the first
// toy font (the message box icons) until cairo's static data is reset:
// known leaks of the libraries, not of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\nleak:libfontconfig.so\n";
}

// LeakSanitizer's tracking of dynamic TLS (threads' blocks of libraries opened
// with dlopen: Mesa, the script module) takes a heap block that happens to sit 16
// bytes into a page for an old C library's layout and scans a bogus range: "Tracer
// caught signal 11" at exit, now and then. Those blocks are heap blocks reachable
// from the thread's own data, so leaks are still found without the tracking.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

namespace {

// Every test within a bound: one that waits for good on a thread (or on
// anything the closer watchdogs of tests/support do not cover) fails naming
// itself, before CTest's timeout (300 s). The bound leaves room for the live
// tests' many rounds on a machine busy on every core.
class CTestBound : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        m_watchdog = std::make_unique<VelkTest::CWatchdog>(
            std::string("the test ") + test.test_suite_name() + "." + test.name() +
                " to end (a thread, loop or child it waits for)",
            std::chrono::seconds(240));
    }
    void OnTestEnd(const ::testing::TestInfo&) override { m_watchdog.reset(); }

    std::unique_ptr<VelkTest::CWatchdog> m_watchdog;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CTestBound);
    return RUN_ALL_TESTS();
}
