#pragma once

#include "core/system/HeldLocks.h"
#include "core/system/IPerformanceClock.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace Velk::System {

// A clock that only moves when told to: every Advance wakes the registered
// waiters, which then re-read the time. Timed waits never end by themselves.
class CManualPerformanceClock : public IPerformanceClock
{
public:
    // Ticks per second: microseconds by default.
    explicit CManualPerformanceClock(int64_t frequency = 1000000, int64_t start = 1000000000);
    ~CManualPerformanceClock() override;

    int64_t GetCount() override;
    int64_t GetFrequency() override;
    bool WaitForEvent(CWaitableEvent& event, double milliseconds) override;
    void AddWakeEvent(CWaitableEvent* event) override;
    void RemoveWakeEvent(CWaitableEvent* event) override;

    void AdvanceTicks(int64_t ticks);
    void AdvanceMilliseconds(double milliseconds);

private:
    const int64_t m_frequency;
    std::atomic<int64_t> m_count;
    Velk::System::TMutex<Velk::System::ELockKind::Leaf> m_mutex;
    std::vector<CWaitableEvent*> m_wakeEvents;
};

} // namespace Velk::System
