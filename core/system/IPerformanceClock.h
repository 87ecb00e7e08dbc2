#pragma once

#include <cstdint>

namespace Velk::System {

class CWaitableEvent;

// The counter that precise timers are measured on. The default is the
// monotonic clock; tests substitute a clock they advance by hand.
class IPerformanceClock
{
public:
    virtual int64_t GetCount() = 0;
    // Ticks per second; constant for the clock's life.
    virtual int64_t GetFrequency() = 0;
    // Waits on `event` for `milliseconds` of this clock's time (negative:
    // without limit); true when the event was set.
    virtual bool WaitForEvent(CWaitableEvent& event, double milliseconds) = 0;
    // A waiter that measures time on this clock registers its wake-up event,
    // so that a clock moved by hand can wake it.
    virtual void AddWakeEvent(CWaitableEvent* event) = 0;
    virtual void RemoveWakeEvent(CWaitableEvent* event) = 0;
    virtual ~IPerformanceClock() = default;
};

// The process-wide monotonic clock (nanosecond ticks).
IPerformanceClock& GetDefaultPerformanceClock();

} // namespace Velk::System
