#include "core/system/CManualPerformanceClock.h"
#include "core/system/CEvent.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Velk::System {

namespace {

class CSteadyPerformanceClock : public IPerformanceClock
{
public:
    int64_t GetCount() override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    int64_t GetFrequency() override { return 1000000000; }
    bool WaitForEvent(CWaitableEvent& event, double milliseconds) override { return event.Wait(milliseconds); }
    void AddWakeEvent(CWaitableEvent*) override {}
    void RemoveWakeEvent(CWaitableEvent*) override {}
};

} // namespace

IPerformanceClock& GetDefaultPerformanceClock()
{
    static CSteadyPerformanceClock clock;
    return clock;
}

CManualPerformanceClock::CManualPerformanceClock(int64_t frequency, int64_t start)
    : m_frequency(frequency > 0 ? frequency : 1)
    , m_count(start)
{
}

CManualPerformanceClock::~CManualPerformanceClock() = default;

int64_t CManualPerformanceClock::GetCount()
{
    return m_count.load();
}

int64_t CManualPerformanceClock::GetFrequency()
{
    return m_frequency;
}

bool CManualPerformanceClock::WaitForEvent(CWaitableEvent& event, double milliseconds)
{
    // Only an immediate poll is bounded; any other wait lasts until a set or an Advance.
    if (milliseconds == 0.0)
        return event.Wait(0.0);
    return event.Wait(-1);
}

void CManualPerformanceClock::AddWakeEvent(CWaitableEvent* event)
{
    std::lock_guard lock(m_mutex);
    m_wakeEvents.push_back(event);
}

void CManualPerformanceClock::RemoveWakeEvent(CWaitableEvent* event)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find(m_wakeEvents.begin(), m_wakeEvents.end(), event);
    if (it != m_wakeEvents.end())
        m_wakeEvents.erase(it);
}

void CManualPerformanceClock::AdvanceTicks(int64_t ticks)
{
    std::lock_guard lock(m_mutex);
    m_count.fetch_add(ticks);
    for (CWaitableEvent* event : m_wakeEvents)
        event->Set();
}

void CManualPerformanceClock::AdvanceMilliseconds(double milliseconds)
{
    AdvanceTicks(std::llround(milliseconds * 0.001 * double(m_frequency)));
}

} // namespace Velk::System
