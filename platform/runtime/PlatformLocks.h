#pragma once

// The platform stand-in's locks. The stand-in lies below core, whose lock
// record (core/system/HeldLocks.h) checks that no lock of ours is held at a
// call into a host; so each stand-in lock counts itself per thread while held,
// and the record reads the count (PlatformLocksHeld). Builds without
// assertions count nothing.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace Velk::Platform {

#ifdef NDEBUG
constexpr bool kCountsPlatformLocks = false;
#else
constexpr bool kCountsPlatformLocks = true;
#endif

// How many stand-in locks the calling thread holds (0 in builds without
// assertions).
int PlatformLocksHeld();

#ifndef NDEBUG
// Stops the process with a message naming `what`, when the calling thread
// holds a stand-in lock: the stand-in calls out to code above it (a window's
// or a timer's procedure) with none held.
void CheckNoPlatformLockHeld(const char* what);
#else
inline void CheckNoPlatformLockHeld(const char*) {}
#endif

namespace Detail {
void PlatformLockTaken();
void PlatformLockReleased();
} // namespace Detail

// A standard mutex (plain or recursive) counted while held.
template <class TMutex>
class TPlatformMutex
{
public:
    void lock()
    {
        m_mutex.lock();
        Taken();
    }
    bool try_lock()
    {
        if (!m_mutex.try_lock())
            return false;
        Taken();
        return true;
    }
    void unlock()
    {
        Released();
        m_mutex.unlock();
    }

private:
    friend class CPlatformCondition;

    static void Taken()
    {
        if constexpr (kCountsPlatformLocks)
            Detail::PlatformLockTaken();
    }
    static void Released()
    {
        if constexpr (kCountsPlatformLocks)
            Detail::PlatformLockReleased();
    }

    TMutex m_mutex;
};

using CPlatformMutex = TPlatformMutex<std::mutex>;
using CPlatformRecursiveMutex = TPlatformMutex<std::recursive_mutex>;

// A condition variable for a CPlatformMutex: while it waits the lock is let
// go, and so is its count (a waiting thread holds nothing).
class CPlatformCondition
{
public:
    void notify_one() noexcept { m_condition.notify_one(); }
    void notify_all() noexcept { m_condition.notify_all(); }

    void wait(std::unique_lock<CPlatformMutex>& lock)
    {
        Wait(lock, [&](std::unique_lock<std::mutex>& inner) { m_condition.wait(inner); });
    }
    template <class TPredicate>
    void wait(std::unique_lock<CPlatformMutex>& lock, TPredicate predicate)
    {
        while (!predicate())
            wait(lock);
    }
    template <class TClock, class TDuration>
    std::cv_status wait_until(std::unique_lock<CPlatformMutex>& lock,
                              const std::chrono::time_point<TClock, TDuration>& time)
    {
        std::cv_status status = std::cv_status::no_timeout;
        Wait(lock, [&](std::unique_lock<std::mutex>& inner) { status = m_condition.wait_until(inner, time); });
        return status;
    }
    template <class TClock, class TDuration, class TPredicate>
    bool wait_until(std::unique_lock<CPlatformMutex>& lock, const std::chrono::time_point<TClock, TDuration>& time,
                    TPredicate predicate)
    {
        while (!predicate())
            if (wait_until(lock, time) == std::cv_status::timeout)
                return predicate();
        return true;
    }
    template <class TRep, class TPeriod, class TPredicate>
    bool wait_for(std::unique_lock<CPlatformMutex>& lock, const std::chrono::duration<TRep, TPeriod>& duration,
                  TPredicate predicate)
    {
        return wait_until(lock, std::chrono::steady_clock::now() + duration, std::move(predicate));
    }

private:
    template <class TWait>
    static void Wait(std::unique_lock<CPlatformMutex>& lock, TWait&& waitOn)
    {
        std::unique_lock<std::mutex> inner(lock.mutex()->m_mutex, std::adopt_lock);
        CPlatformMutex::Released();
        waitOn(inner);
        CPlatformMutex::Taken();
        inner.release();
    }

    std::condition_variable m_condition;
};

} // namespace Velk::Platform
