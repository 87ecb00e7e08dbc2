#pragma once

#include "core/system/HeldLocks.h"

#include <condition_variable>
#include <mutex>

namespace Velk::System {

// Manual-reset event: Set wakes every waiter; waiting does not clear it.
class CEvent
{
public:
    explicit CEvent(bool initiallySet = false);
    virtual ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    // Waits at most `milliseconds` (negative: without limit); true when set.
    bool Wait(int milliseconds);

private:
    Velk::System::CMarkedCondition m_condition;
    Velk::System::TMutex<Velk::System::ELockKind::Leaf> m_mutex;
    bool m_set;
};

// Auto-reset event: Set wakes one waiter; a successful wait clears it.
class CWaitableEvent
{
public:
    explicit CWaitableEvent(bool initiallySet = false);
    virtual ~CWaitableEvent();
    CWaitableEvent(const CWaitableEvent&) = delete;
    CWaitableEvent& operator=(const CWaitableEvent&) = delete;

    void Set();
    // Negative: without limit. True when the event was set (it is then cleared).
    bool Wait(int milliseconds);
    bool Wait(double milliseconds);

private:
    bool WaitNanoseconds(long long nanoseconds, bool unlimited);

    Velk::System::CMarkedCondition m_condition;
    Velk::System::TMutex<Velk::System::ELockKind::Leaf> m_mutex;
    bool m_set;
};

} // namespace Velk::System
