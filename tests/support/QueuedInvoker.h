#pragma once

// Doubles shared by the thread tests and the proxy tests: a function command
// and an invoker whose posts wait until the test runs them.

#include "core/events/ICommand.h"
#include "core/system/IThreadInvoker.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace VelkTestSupport {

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

// An invoker whose posts wait until the test runs them (RunAll) on its own thread.
// `onInvokerThread` is what IsInvokerThread answers.
class CQueuedInvoker : public Velk::System::IThreadInvoker
{
public:
    explicit CQueuedInvoker(bool onInvokerThread)
        : m_onInvokerThread(onInvokerThread)
    {
    }
    ~CQueuedInvoker() override { DropAll(); }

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
    bool IsInvokerThread() override { return m_onInvokerThread; }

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
    // Runs the first command queued; false when there is none.
    bool RunOne()
    {
        std::pair<Velk::Core::ICommand*, bool> item;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_queue.empty())
                return false;
            item = m_queue.front();
            m_queue.pop_front();
        }
        item.first->Execute();
        if (item.second)
            delete item.first;
        return true;
    }
    // Drops everything unrun, as a target that goes away would (outside the
    // lock: a dropped command may post while it is deleted).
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
    const bool m_onInvokerThread;
    std::mutex m_mutex;
    std::deque<std::pair<Velk::Core::ICommand*, bool>> m_queue;
};

} // namespace VelkTestSupport
