#pragma once

// A bound on a wait that could otherwise hold a test until CTest's timeout (a
// modal loop waiting for input that never comes, a thread, a child process):
// when the guarded scope outlives the bound, the test fails naming what it
// waited for. The watchdog then runs the unblocking action it was given (a
// quit for a message loop, a kill for a child) and, when the scope still does
// not end within a grace period, ends the process: the failure is reported
// either way, long before CTest's timeout of 300 s.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace VelkTest {

// Long enough for a slow machine under ThreadSanitizer, well under CTest's timeout.
inline constexpr std::chrono::seconds kWatchdogLimit {120};
// How long the scope has to end once the unblocking action ran.
inline constexpr std::chrono::seconds kWatchdogGrace {20};

class CWatchdog
{
public:
    explicit CWatchdog(std::string what, std::chrono::milliseconds limit = kWatchdogLimit,
                       std::function<void()> unblock = {})
        : m_what(std::move(what))
        , m_limit(limit)
        , m_unblock(std::move(unblock))
        , m_thread([this] { Watch(); })
    {
    }
    ~CWatchdog()
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    CWatchdog(const CWatchdog&) = delete;
    CWatchdog& operator=(const CWatchdog&) = delete;

    // True once the bound was passed (the test has failed).
    bool Fired() const { return m_fired.load(); }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        if (m_wake.wait_for(guard, m_limit, [this] { return m_done; }))
            return;
        m_fired = true;
        const std::string message = "watchdog: waited more than " + std::to_string(m_limit.count()) +
                                    " ms for " + m_what;
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
        ADD_FAILURE() << message;
        if (m_unblock) {
            guard.unlock();
            m_unblock();
            guard.lock();
            if (m_wake.wait_for(guard, kWatchdogGrace, [this] { return m_done; }))
                return;
        }
        std::fprintf(stderr, "watchdog: still waiting for %s; ending the test process\n", m_what.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }

    const std::string m_what;
    const std::chrono::milliseconds m_limit;
    const std::function<void()> m_unblock;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_fired {false};
    std::thread m_thread; // last: starts once the rest is made
};

// Joins a thread within the bound; the test fails naming it otherwise.
inline void JoinWithin(std::thread& thread, const std::string& what,
                       std::chrono::milliseconds limit = kWatchdogLimit)
{
    const CWatchdog watchdog("the thread that " + what + " to end", limit);
    thread.join();
}

} // namespace VelkTest
