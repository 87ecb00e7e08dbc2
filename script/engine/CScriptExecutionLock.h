#pragma once

#include "core/system/HeldLocks.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Velk::AngelScriptEngine {

// Script code of one engine runs on one thread at a time: the skin's thread
// and the engine's script threads take turns. Whoever runs script code of the
// engine, or changes what that code sees (builds, compiles, the script
// model), holds this lock. It is re-entrant on its holder's thread.
//
// Script threads queue in order of arrival and hand the lock on every few
// lines while another thread waits, and around every blocking wait, so that
// they never hold the skin's thread for long; the skin's own thread (any
// thread that is not a script thread) goes before the queue.
class CScriptExecutionLock
{
public:
    CScriptExecutionLock() = default;
    CScriptExecutionLock(const CScriptExecutionLock&) = delete;
    CScriptExecutionLock& operator=(const CScriptExecutionLock&) = delete;

    void Lock();
    void Unlock();
    // Another thread waits for the lock.
    bool HasWaiters() const { return m_waiting.load(std::memory_order_relaxed) > 0; }
    // The skin's own thread waits for it.
    bool HasUrgentWaiter() const { return m_urgentWaiting.load(std::memory_order_relaxed) > 0; }
    // Lets the threads that wait run first, then takes the lock back at the
    // same depth. Only the holder calls it.
    void Yield();

    // Holds the lock for a scope.
    class CHold
    {
    public:
        explicit CHold(CScriptExecutionLock* lock)
            : m_lock(lock)
        {
            if (m_lock)
                m_lock->Lock();
        }
        ~CHold()
        {
            if (m_lock)
                m_lock->Unlock();
        }
        CHold(const CHold&) = delete;
        CHold& operator=(const CHold&) = delete;

    private:
        CScriptExecutionLock* m_lock;
    };

    // Lets the lock go for a scope in which the thread waits (a message, the
    // end of a thread, a command), however deep it held it, and takes it
    // back after. Nothing when the thread does not hold it.
    class CRelease
    {
    public:
        explicit CRelease(CScriptExecutionLock* lock);
        ~CRelease();
        CRelease(const CRelease&) = delete;
        CRelease& operator=(const CRelease&) = delete;

    private:
        CScriptExecutionLock* m_lock;
        int m_depth = 0;
    };

private:
    void Acquire(std::unique_lock<Velk::System::TMutex<Velk::System::ELockKind::Script>>& guard, int depth);
    // Lets go whatever depth the holder had; returns it.
    int ReleaseAll();

    mutable Velk::System::TMutex<Velk::System::ELockKind::Script> m_mutex;
    Velk::System::CMarkedCondition m_free;
    std::thread::id m_owner;
    int m_depth = 0;
    // Script threads take tickets and are served in order.
    uint64_t m_nextTicket = 0;
    uint64_t m_serving = 0;
    // Other threads waiting: served before any ticket.
    int m_urgent = 0;
    std::atomic<int> m_waiting {0};
    std::atomic<int> m_urgentWaiting {0};
};

} // namespace Velk::AngelScriptEngine
