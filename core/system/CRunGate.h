#pragma once

#include "core/system/HeldLocks.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace Velk::System {

// Lets what it guards run one at a time with no lock held while it runs, so a
// run may call out (to a listener, to a host). A run on the thread already
// running nests; another thread's run waits for it. Closing stops new runs and
// waits for one under way on another thread (one on the closing thread, i.e.
// closed from inside the run, goes on).
class CRunGate
{
public:
    // Starts a run: false once closed (nothing runs then).
    bool Enter()
    {
        std::unique_lock lock(m_mutex);
        const std::thread::id self = std::this_thread::get_id();
        m_idle.wait(lock, [&] { return m_depth == 0 || m_runner == self || m_closed; });
        if (m_closed)
            return false;
        ++m_depth;
        m_runner = self;
        return true;
    }
    void Leave()
    {
        {
            std::lock_guard lock(m_mutex);
            if (--m_depth == 0)
                m_runner = std::thread::id();
        }
        m_idle.notify_all();
    }
    // Waits until no run is under way on another thread.
    void WaitIdle()
    {
        std::unique_lock lock(m_mutex);
        WaitIdleLocked(lock);
    }
    // No run starts after it; waits for one under way on another thread.
    void Close()
    {
        std::unique_lock lock(m_mutex);
        m_closed = true;
        m_idle.notify_all(); // runs waiting to start give up
        WaitIdleLocked(lock);
    }
    bool IsOpen()
    {
        std::lock_guard lock(m_mutex);
        return !m_closed;
    }

    // A run for the scope, when the gate lets it start.
    class CRun
    {
    public:
        explicit CRun(CRunGate& gate) : m_gate(gate), m_entered(gate.Enter()) {}
        ~CRun()
        {
            if (m_entered)
                m_gate.Leave();
        }
        CRun(const CRun&) = delete;
        CRun& operator=(const CRun&) = delete;
        explicit operator bool() const { return m_entered; }

    private:
        CRunGate& m_gate;
        const bool m_entered;
    };

private:
    using CMutex = TMutex<ELockKind::CommandQueue>;

    void WaitIdleLocked(std::unique_lock<CMutex>& lock)
    {
        const std::thread::id self = std::this_thread::get_id();
        m_idle.wait(lock, [&] { return m_depth == 0 || m_runner == self; });
    }

    CMutex m_mutex; // over the fields only, never across a run
    CMarkedCondition m_idle;
    int m_depth = 0;          // nested runs of m_runner
    std::thread::id m_runner; // the thread running, when m_depth > 0
    bool m_closed = false;
};

// Runs of one owner's commands on any threads at once, counted, so that the
// owner's end waits for them: Close stops new runs and waits for those under
// way on other threads (one on the closing thread, i.e. an end from inside a
// run, goes on). Unlike CRunGate, runs never wait for each other: they may
// take the owner's own locks in any order.
class CRunsUnderWay
{
public:
    bool Enter()
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_runners.push_back(std::this_thread::get_id());
        return true;
    }
    void Leave()
    {
        {
            std::lock_guard lock(m_mutex);
            m_runners.erase(std::find(m_runners.begin(), m_runners.end(), std::this_thread::get_id()));
        }
        m_idle.notify_all();
    }
    void Close()
    {
        std::unique_lock lock(m_mutex);
        m_closed = true;
        const std::thread::id self = std::this_thread::get_id();
        m_idle.wait(lock, [&] {
            return std::all_of(m_runners.begin(), m_runners.end(), [&](std::thread::id id) { return id == self; });
        });
    }

    class CRun
    {
    public:
        explicit CRun(CRunsUnderWay& runs) : m_runs(runs), m_entered(runs.Enter()) {}
        ~CRun()
        {
            if (m_entered)
                m_runs.Leave();
        }
        CRun(const CRun&) = delete;
        CRun& operator=(const CRun&) = delete;
        explicit operator bool() const { return m_entered; }

    private:
        CRunsUnderWay& m_runs;
        const bool m_entered;
    };

private:
    using CMutex = TMutex<ELockKind::CommandQueue>;

    CMutex m_mutex; // over the fields only, never across a run
    CMarkedCondition m_idle;
    std::vector<std::thread::id> m_runners; // one entry a run under way
    bool m_closed = false;
};

} // namespace Velk::System
