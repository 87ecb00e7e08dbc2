#pragma once

// The clock and the thread of a model that velk-host drives by hand: timers
// run when the clock is advanced, posted commands when the queue is drained.

#include "core/events/ICommand.h"
#include "core/system/HeldLocks.h"
#include "core/system/IThreadInvoker.h"
#include "core/system/ITimerProvider.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace VelkHost {

// Runs every timer once per whole period passed. Periods are taken as the
// platform's timers take them: below its minimum they run at the minimum
// (a period of 0 from a model file never spins), and a negative one, read
// as unsigned, is its longest period.
class CDrivenTimers : public Velk::System::ITimerProvider
{
public:
    static constexpr int kMinimumPeriodMs = 10;
    static constexpr int kLongestPeriodMs = 0x7FFFFFFF;

    void AddTimer(int periodMs, Velk::Core::ICommand* command) override
    {
        const int period = periodMs < 0 ? kLongestPeriodMs : (periodMs < kMinimumPeriodMs ? kMinimumPeriodMs : periodMs);
        for (STimer& timer : m_timers)
            if (timer.command == command) {
                timer.period = period;
                timer.due = m_now + period;
                return;
            }
        m_timers.push_back({command, period, m_now + period});
    }
    void RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand) override
    {
        for (size_t i = 0; i < m_timers.size(); ++i)
            if (m_timers[i].command == command) {
                m_timers.erase(m_timers.begin() + static_cast<long>(i));
                break;
            }
        if (deleteCommand)
            delete command;
    }
    // Moves the clock on, running every timer that falls due in time order;
    // after each run, `between` runs (the posted work).
    template <class TBetween>
    void Advance(int64_t milliseconds, TBetween between)
    {
        const int64_t end = m_now + (milliseconds > 0 ? milliseconds : 0);
        for (;;) {
            int64_t next = end + 1;
            for (const STimer& timer : m_timers)
                next = timer.due < next ? timer.due : next;
            if (next > end)
                break;
            m_now = next;
            // A command may add or remove timers: look afresh after each run.
            for (size_t i = 0; i < m_timers.size(); ++i)
                if (m_timers[i].due == m_now) {
                    m_timers[i].due += m_timers[i].period;
                    m_timers[i].command->Execute();
                    between();
                }
        }
        m_now = end;
    }
    int64_t GetNow() const { return m_now; }

private:
    struct STimer
    {
        Velk::Core::ICommand* command;
        int period;
        int64_t due;
    };
    std::vector<STimer> m_timers;
    int64_t m_now = 0;
};

// The model's thread is the one that made the invoker: invoked commands run
// at once, posted ones when that thread drains the queue. A worker model's
// thread may post too (its messages for the model's log), so the queue has a
// lock.
class CQueuedInvoker : public Velk::System::IThreadInvoker
{
public:
    ~CQueuedInvoker() override
    {
        for (auto& [command, owned] : m_queue)
            if (owned)
                delete command;
    }
    bool Invoke(Velk::Core::ICommand* command, bool owned) override
    {
        if (!command)
            return false;
        command->Execute();
        if (owned)
            delete command;
        return true;
    }
    bool Post(Velk::Core::ICommand* command, bool owned) override
    {
        if (!command)
            return false;
        std::lock_guard lock(m_lock);
        m_queue.emplace_back(command, owned);
        return true;
    }
    bool IsInvokerThread() override { return std::this_thread::get_id() == m_thread; }
    // Runs what was posted, including what those runs post (bounded, so that
    // commands that keep posting themselves cannot hold the tool).
    void Drain()
    {
        for (int runs = 0; runs < kMaxRunsPerDrain; ++runs) {
            std::pair<Velk::Core::ICommand*, bool> next;
            {
                std::lock_guard lock(m_lock);
                if (m_queue.empty())
                    return;
                next = m_queue.front();
                m_queue.pop_front();
            }
            next.first->Execute();
            if (next.second)
                delete next.first;
        }
    }

private:
    static constexpr int kMaxRunsPerDrain = 100000;
    Velk::System::TMutex<Velk::System::ELockKind::HostTool> m_lock;
    std::deque<std::pair<Velk::Core::ICommand*, bool>> m_queue;
    const std::thread::id m_thread = std::this_thread::get_id();
};

} // namespace VelkHost
