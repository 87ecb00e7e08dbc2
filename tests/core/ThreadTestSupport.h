#pragma once

// Small doubles for the thread, invoker and timer tests.

#include "core/events/ICommand.h"
#include "core/system/IThreadInvoker.h"
#include "tests/support/QueuedInvoker.h"
#include "core/system/ITimerProvider.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace VelkTest {

using VelkTestSupport::CFunctionCommand;

// An invoker whose posts wait until the test runs them on its own thread.
class CManualInvoker : public VelkTestSupport::CQueuedInvoker
{
public:
    CManualInvoker()
        : CQueuedInvoker(true)
    {
    }
};

// A timer provider whose timers tick only when the test says so.
class CManualTimerProvider : public Velk::System::ITimerProvider
{
public:
    void AddTimer(int periodMs, Velk::Core::ICommand* command) override
    {
        ++adds;
        timers[command] = periodMs;
    }
    void RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand) override
    {
        ++removes;
        timers.erase(command);
        if (deleteCommand)
            delete command;
    }
    // Ticks every registered timer once (a copy: ticks may change the set).
    void TickAll()
    {
        auto copy = timers;
        for (auto& entry : copy)
            if (timers.count(entry.first))
                entry.first->Execute();
    }
    int PeriodOf(Velk::Core::ICommand* command) const
    {
        auto it = timers.find(command);
        return it == timers.end() ? -1 : it->second;
    }

    std::map<Velk::Core::ICommand*, int> timers;
    int adds = 0;
    int removes = 0;
};

// Waits (bounded) until `predicate` holds, re-checking whenever notified.
class CSignal
{
public:
    void Notify()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_generation;
        }
        m_condition.notify_all();
    }
    template <class Predicate>
    bool WaitFor(Predicate predicate, int timeoutMs = 5000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_condition.wait_for(lock, std::chrono::milliseconds(timeoutMs), predicate);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    int m_generation = 0;
};

} // namespace VelkTest
