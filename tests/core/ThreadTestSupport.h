#pragma once

// Small doubles for the thread, invoker and timer tests.

#include "core/events/ICommand.h"
#include "core/system/IThreadInvoker.h"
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

// A command running a function; counts live instances to catch leaks and
// double deletes of owned commands.
class CFunctionCommand : public Velk::Core::ICommand
{
public:
    explicit CFunctionCommand(std::function<void()> function = {}, std::atomic<int>* deletions = nullptr)
        : m_function(std::move(function))
        , m_deletions(deletions)
    {
    }
    ~CFunctionCommand() override
    {
        if (m_deletions)
            ++*m_deletions;
    }
    void Execute() override
    {
        ++runs;
        if (m_function)
            m_function();
    }
    std::atomic<int> runs{0};

private:
    std::function<void()> m_function;
    std::atomic<int>* m_deletions;
};

// An invoker whose posts wait until the test runs them on its own thread.
class CManualInvoker : public Velk::System::IThreadInvoker
{
public:
    ~CManualInvoker() override { DropAll(); }

    bool Invoke(Velk::Core::ICommand* command, bool owned) override
    {
        command->Execute();
        if (owned)
            delete command;
        return true;
    }
    bool Post(Velk::Core::ICommand* command, bool owned) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!accepting)
            return false;
        ++posts;
        m_queue.emplace_back(command, owned);
        return true;
    }
    bool IsInvokerThread() override { return true; }

    // Runs what is queued, including what the runs post; returns the count.
    int RunAll()
    {
        int count = 0;
        for (;;) {
            std::pair<Velk::Core::ICommand*, bool> item;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_queue.empty())
                    return count;
                item = m_queue.front();
                m_queue.pop_front();
            }
            item.first->Execute();
            if (item.second)
                delete item.first;
            ++count;
        }
    }
    // Drops everything unrun, as a target that goes away would.
    void DropAll()
    {
        std::deque<std::pair<Velk::Core::ICommand*, bool>> queue;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            queue.swap(m_queue);
        }
        for (auto& item : queue)
            if (item.second)
                delete item.first;
    }
    int Queued()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_queue.size());
    }

    bool accepting = true;
    int posts = 0;

private:
    std::mutex m_mutex;
    std::deque<std::pair<Velk::Core::ICommand*, bool>> m_queue;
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
