#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace VelkTest {

// A host's own lock, as tests stand it in: recursive, taken in the order it
// was asked for, and with a bounded wait. A host thread that takes it again
// at once (a worker's loop) queues behind a callback already waiting, so a
// callback that waits long has met a lock of ours, not an unfair lock.
// Built of a mutex and a condition, which the thread sanitizer follows (it
// does not follow the timed wait of std::timed_mutex).
class CFairHostLock
{
public:
    void lock() { Take(nullptr); }

    template <class Rep, class Period>
    bool try_lock_for(std::chrono::duration<Rep, Period> wait)
    {
        const auto until = std::chrono::steady_clock::now() + wait;
        return Take(&until);
    }

    bool try_lock()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_depth > 0 && m_owner == std::this_thread::get_id()) {
            ++m_depth;
            return true;
        }
        if (m_depth > 0 || !m_queue.empty())
            return false;
        m_owner = std::this_thread::get_id();
        m_depth = 1;
        return true;
    }

    void unlock()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (--m_depth == 0) {
            m_owner = std::thread::id();
            m_changed.notify_all();
        }
    }

private:
    bool Take(const std::chrono::steady_clock::time_point* until)
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        const std::thread::id self = std::this_thread::get_id();
        if (m_depth > 0 && m_owner == self) {
            ++m_depth;
            return true;
        }
        const uint64_t ticket = m_next++;
        m_queue.push_back(ticket);
        const auto mine = [&] { return m_depth == 0 && m_queue.front() == ticket; };
        if (until == nullptr) {
            m_changed.wait(guard, mine);
        } else if (!m_changed.wait_until(guard, *until, mine)) {
            for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
                if (*it == ticket) {
                    m_queue.erase(it);
                    break;
                }
            }
            m_changed.notify_all();
            return false;
        }
        m_queue.pop_front();
        m_owner = self;
        m_depth = 1;
        return true;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<uint64_t> m_queue;
    uint64_t m_next = 0;
    std::thread::id m_owner;
    int m_depth = 0;
};

} // namespace VelkTest
