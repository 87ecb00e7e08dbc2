#pragma once

// Doubles shared by the proxy and metadata tests.

#include "core/events/ICommand.h"
#include "core/system/IThreadInvoker.h"
#include "tests/support/QueuedInvoker.h"
#include "core/system/ITimerProvider.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace VelkProxyTest {

using VelkTestSupport::CFunctionCommand;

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
class CPumpedInvoker : public VelkTestSupport::CQueuedInvoker
{
public:
    CPumpedInvoker()
        : CQueuedInvoker(false)
    {
    }
    int Pending() { return Queued(); }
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
