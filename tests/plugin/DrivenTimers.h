#pragma once

#include "core/events/ICommand.h"
#include "core/system/ITimerProvider.h"

#include <cstdint>
#include <vector>

namespace VelkPluginTest {

// A timer provider on a clock the test advances: each timer runs once per
// whole period passed.
class CDrivenTimers : public Velk::System::ITimerProvider
{
public:
    ~CDrivenTimers() override
    {
        for (STimer& timer : m_timers)
            if (timer.owned)
                delete timer.command;
    }
    void AddTimer(int periodMs, Velk::Core::ICommand* command) override
    {
        for (STimer& timer : m_timers)
            if (timer.command == command) {
                timer.period = periodMs;
                return;
            }
        m_timers.push_back({command, periodMs, m_now + periodMs, false});
    }
    void RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand) override
    {
        for (size_t i = 0; i < m_timers.size(); ++i)
            if (m_timers[i].command == command) {
                m_timers.erase(m_timers.begin() + long(i));
                break;
            }
        if (deleteCommand)
            delete command;
    }
    // Moves the clock on, running every timer that falls due, in time order.
    void Advance(int64_t milliseconds)
    {
        const int64_t end = m_now + milliseconds;
        for (;;) {
            int64_t next = end + 1;
            for (const STimer& timer : m_timers)
                next = timer.due < next ? timer.due : next;
            if (next > end)
                break;
            m_now = next;
            // A command may add or remove timers: find due ones afresh each time.
            for (size_t i = 0; i < m_timers.size(); ++i)
                if (m_timers[i].due == m_now) {
                    m_timers[i].due += m_timers[i].period > 0 ? m_timers[i].period : 1;
                    m_timers[i].command->Execute();
                }
        }
        m_now = end;
    }
    int Count() const { return int(m_timers.size()); }
    int PeriodOf(size_t i) const { return m_timers[i].period; }

private:
    struct STimer
    {
        Velk::Core::ICommand* command;
        int period;
        int64_t due;
        bool owned;
    };
    std::vector<STimer> m_timers;
    int64_t m_now = 0;
};

} // namespace VelkPluginTest
