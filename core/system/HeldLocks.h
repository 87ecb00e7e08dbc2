#pragma once

#include "core/system/CCriticalSection.h"

#include <mutex>

namespace Velk::System {

// The plug-in's own locks, each kind named for the check below. Every such
// lock records itself per thread while it is held; builds with assertions
// check the record at each call into a host.
enum class ELockKind
{
    HostTurn,      // the window's turn for host calls made without its thread
    WindowLock,    // the window's values
    WindowPublish, // the window's published state
    CoreState,     // the core's state owner
    CoreApply,     // the core's restore apply
    ModelState,    // the product model's state
    kCount
};

void MarkLockTaken(ELockKind kind);
void MarkLockReleased(ELockKind kind);
// Whether the calling thread holds any lock of ours (a timer that tells the
// host skips its round inside a modal loop run under one).
bool HoldsMarkedLock();
#ifndef NDEBUG
// Stops the process with a message naming `what` and the lock held, when the
// calling thread holds one of ours: a call into a host must not.
void CheckNoMarkedLockHeld(const char* what);
#else
inline void CheckNoMarkedLockHeld(const char*) {}
#endif

// A standard mutex (plain or recursive) that records itself while held.
template <class TMutex, ELockKind Kind>
class TMarkedMutex
{
public:
    void lock()
    {
        m_mutex.lock();
        MarkLockTaken(Kind);
    }
    bool try_lock()
    {
        if (!m_mutex.try_lock())
            return false;
        MarkLockTaken(Kind);
        return true;
    }
    void unlock()
    {
        MarkLockReleased(Kind);
        m_mutex.unlock();
    }

private:
    TMutex m_mutex;
};

// A re-entrant critical section that records itself while held.
template <ELockKind Kind>
class TMarkedCriticalSection : public CCriticalSection
{
public:
    void Lock() override
    {
        CCriticalSection::Lock();
        MarkLockTaken(Kind);
    }
    void Unlock() override
    {
        MarkLockReleased(Kind);
        CCriticalSection::Unlock();
    }
    bool TryLock() override
    {
        if (!CCriticalSection::TryLock())
            return false;
        MarkLockTaken(Kind);
        return true;
    }
};

} // namespace Velk::System
