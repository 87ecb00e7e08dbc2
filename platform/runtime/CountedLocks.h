#pragma once

// A standard lock that counts itself per thread while held, and a condition
// that lets the count go with the lock while it waits (a waiting thread holds
// nothing). TCount's static Taken() and Released() keep the count: the
// platform stand-in's locks (PlatformLocks.h) and core's lock record
// (core/system/HeldLocks.h) are both made of these.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace Velk::Platform {

// A standard mutex (plain, recursive, timed or shared) counted while held.
template <class TMutex, class TCount>
class TCountedMutex
{
public:
    void lock()
    {
        m_mutex.lock();
        TCount::Taken();
    }
    bool try_lock()
    {
        if (!m_mutex.try_lock())
            return false;
        TCount::Taken();
        return true;
    }
    void unlock()
    {
        TCount::Released();
        m_mutex.unlock();
    }
    template <class TDuration>
    bool try_lock_for(const TDuration& duration)
        requires requires(TMutex& m) { m.try_lock_for(duration); }
    {
        if (!m_mutex.try_lock_for(duration))
            return false;
        TCount::Taken();
        return true;
    }
    template <class TTime>
    bool try_lock_until(const TTime& time)
        requires requires(TMutex& m) { m.try_lock_until(time); }
    {
        if (!m_mutex.try_lock_until(time))
            return false;
        TCount::Taken();
        return true;
    }
    void lock_shared()
        requires requires(TMutex& m) { m.lock_shared(); }
    {
        m_mutex.lock_shared();
        TCount::Taken();
    }
    bool try_lock_shared()
        requires requires(TMutex& m) { m.try_lock_shared(); }
    {
        if (!m_mutex.try_lock_shared())
            return false;
        TCount::Taken();
        return true;
    }
    void unlock_shared()
        requires requires(TMutex& m) { m.unlock_shared(); }
    {
        TCount::Released();
        m_mutex.unlock_shared();
    }

private:
    friend class CCountedCondition;

    TMutex m_mutex;
};

// A condition variable for a counted std::mutex.
class CCountedCondition
{
public:
    void notify_one() noexcept { m_condition.notify_one(); }
    void notify_all() noexcept { m_condition.notify_all(); }

    template <class TCount>
    void wait(std::unique_lock<TCountedMutex<std::mutex, TCount>>& lock)
    {
        Wait(lock, [&](std::unique_lock<std::mutex>& inner) { m_condition.wait(inner); });
    }
    template <class TCount, class TPredicate>
    void wait(std::unique_lock<TCountedMutex<std::mutex, TCount>>& lock, TPredicate predicate)
    {
        while (!predicate())
            wait(lock);
    }
    template <class TCount, class TClock, class TDuration>
    std::cv_status wait_until(std::unique_lock<TCountedMutex<std::mutex, TCount>>& lock,
                              const std::chrono::time_point<TClock, TDuration>& time)
    {
        std::cv_status status = std::cv_status::no_timeout;
        Wait(lock, [&](std::unique_lock<std::mutex>& inner) { status = m_condition.wait_until(inner, time); });
        return status;
    }
    template <class TCount, class TClock, class TDuration, class TPredicate>
    bool wait_until(std::unique_lock<TCountedMutex<std::mutex, TCount>>& lock,
                    const std::chrono::time_point<TClock, TDuration>& time, TPredicate predicate)
    {
        while (!predicate())
            if (wait_until(lock, time) == std::cv_status::timeout)
                return predicate();
        return true;
    }
    template <class TCount, class TRep, class TPeriod>
    std::cv_status wait_for(std::unique_lock<TCountedMutex<std::mutex, TCount>>& lock,
                            const std::chrono::duration<TRep, TPeriod>& duration)
    {
        return wait_until(lock, std::chrono::steady_clock::now() + duration);
    }
    template <class TCount, class TRep, class TPeriod, class TPredicate>
    bool wait_for(std::unique_lock<TCountedMutex<std::mutex, TCount>>& lock,
                  const std::chrono::duration<TRep, TPeriod>& duration, TPredicate predicate)
    {
        return wait_until(lock, std::chrono::steady_clock::now() + duration, std::move(predicate));
    }

private:
    template <class TCount, class TWait>
    static void Wait(std::unique_lock<TCountedMutex<std::mutex, TCount>>& lock, TWait&& waitOn)
    {
        std::unique_lock<std::mutex> inner(lock.mutex()->m_mutex, std::adopt_lock);
        TCount::Released();
        waitOn(inner);
        TCount::Taken();
        inner.release();
    }

    std::condition_variable m_condition;
};

} // namespace Velk::Platform
