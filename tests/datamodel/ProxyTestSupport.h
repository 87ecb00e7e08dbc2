#pragma once

// Doubles shared by the proxy and metadata tests.

#include "core/events/ICommand.h"
#include "core/system/IThreadInvoker.h"
#include "core/system/ITimerProvider.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace VelkProxyTest {

class CFunctionCommand : public Velk::Core::ICommand
{
public:
    explicit CFunctionCommand(std::function<void()> function)
        : m_function(std::move(function))
    {
    }
    void Execute() override { m_function(); }

private:
    std::function<void()> m_function;
};

// Counts the notifications of an event provider (as a listener command).
class CCounter : public Velk::Core::ICommand
{
public:
    explicit CCounter(std::function<void()> onNotify = {})
        : m_onNotify(std::move(onNotify))
    {
    }
    void Execute() override
    {
        ++count;
        if (m_onNotify)
            m_onNotify();
    }
    int count = 0;

private:
    std::function<void()> m_onNotify;
};

// The proxy thread's invoker, pumped by the test: posts wait until RunAll.
class CPumpedInvoker : public Velk::System::IThreadInvoker
{
public:
    ~CPumpedInvoker() override { DropAll(); }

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
        ++posts;
        m_queue.emplace_back(command, owned);
        return true;
    }
    bool IsInvokerThread() override { return false; }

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
    void DropAll()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& item : m_queue)
            if (item.second)
                delete item.first;
        m_queue.clear();
    }
    int Pending()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_queue.size());
    }
    int posts = 0;

private:
    std::mutex m_mutex;
    std::deque<std::pair<Velk::Core::ICommand*, bool>> m_queue;
};

// A timer provider whose ticks the test drives.
class CDrivenTimers : public Velk::System::ITimerProvider
{
public:
    ~CDrivenTimers() override = default;
    void AddTimer(int periodMs, Velk::Core::ICommand* command) override { periods[command] = periodMs; }
    void RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand) override
    {
        periods.erase(command);
        if (deleteCommand)
            delete command;
    }
    void Tick()
    {
        auto copy = periods;
        for (auto& entry : copy)
            entry.first->Execute();
    }
    std::map<Velk::Core::ICommand*, int> periods;
};

} // namespace VelkProxyTest
