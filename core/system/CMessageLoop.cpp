#include "core/system/CMessageLoop.h"

#include "core/events/TCommand.h"
#include "core/system/CTimerSerializer.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <vector>

namespace Velk::System {

using Velk::Core::CScopedLock;
using Velk::Core::ICommand;

CMessageLoop::CMessageLoop(IPerformanceClock* clock)
    : m_thread(new Velk::Core::TCommand<CMessageLoop>(this, &CMessageLoop::Run), true, false)
    , m_clock(clock ? clock : &GetDefaultPerformanceClock())
{
    m_timerSerializer = std::make_unique<CTimerSerializer>(this, true);
    m_clock->AddWakeEvent(&m_wakeEvent);
}

CMessageLoop::~CMessageLoop()
{
    if (m_running.load()) {
        m_keepRunning = false;
        m_wakeEvent.Set();
    }
    // Even when not running: a loop stopped from one of its own commands
    // still touches its members on the way out.
    if (!IsInvokerThread())
        m_thread.Wait(kWaitInfinite);
    Clear();
    m_timerSerializer.reset();
    m_clock->RemoveWakeEvent(&m_wakeEvent);
}

bool CMessageLoop::Start(float priority)
{
    if (m_running.load())
        return true;
    // A loop stopped from inside a command may still be on its way out.
    if (!IsInvokerThread())
        m_thread.Wait(kWaitInfinite);
    m_keepRunning = true;
    // Wake the first pass, so that timers and commands left from an earlier
    // run are looked at without waiting for a new post.
    m_wakeEvent.Set();
    if (!m_thread.Start(priority)) {
        m_keepRunning = false;
        return false;
    }
    m_startedEvent.Wait(-1);
    return true;
}

void CMessageLoop::Stop()
{
    if (m_running.load()) {
        m_keepRunning = false;
        m_wakeEvent.Set();
    }
    // Also when already stopped from inside: the thread may still be leaving.
    if (!IsInvokerThread())
        m_thread.Wait(kWaitInfinite);
}

CTimerSerializer& CMessageLoop::GetTimerSerializer()
{
    return *m_timerSerializer;
}

bool CMessageLoop::IsInvokerThread()
{
    const ThreadId id = m_loopThreadId.load();
    return id != 0 && id == GetCurrentThreadId();
}

bool CMessageLoop::Invoke(ICommand* command, bool owned)
{
    if (!command)
        return false;
    if (IsInvokerThread()) {
        Velk::Core::TOwnership<ICommand> holder(command, owned);
        command->Execute();
        return true;
    }
    CInvokeWaiter waiter;
    {
        CScopedLock lock(m_queueLock);
        if (!m_acceptInvokes || !m_keepRunning.load()) {
            // Nobody would ever run it: refuse instead of waiting forever.
            if (owned)
                delete command;
            return false;
        }
        m_queue.push_back(CQueuedItem{Velk::Core::TOwnership<ICommand>(command, owned), &waiter});
    }
    m_wakeEvent.Set();
    waiter.done.Wait(-1);
    return waiter.ran;
}

void CMessageLoop::HoldTimers(bool hold)
{
    m_timersHeld = hold;
    if (!hold)
        m_wakeEvent.Set();
}

bool CMessageLoop::Post(ICommand* command, bool owned)
{
    if (!command)
        return false;
    {
        CScopedLock lock(m_queueLock);
        m_queue.push_back(CQueuedItem{Velk::Core::TOwnership<ICommand>(command, owned), nullptr});
    }
    m_wakeEvent.Set();
    return true;
}

void CMessageLoop::ReleaseWaitingInvokes()
{
    CScopedLock lock(m_queueLock);
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (it->waiter) {
            CInvokeWaiter* waiter = it->waiter;
            it = m_queue.erase(it); // deletes an owned command
            waiter->done.Set();     // ran stays false
        } else {
            ++it;
        }
    }
}

void CMessageLoop::Clear()
{
    {
        CScopedLock lock(m_queueLock);
        ReleaseWaitingInvokes();
        m_queue.clear();
    }
    std::vector<TimerRecordPtr> records;
    {
        CScopedLock lock(m_timerLock);
        for (auto& entry : m_timers)
            records.push_back(entry.second);
        m_timers.clear();
        for (auto& record : m_due)
            record->due = false;
        m_due.clear();
    }
    // Outside the timer lock: a tick in progress may itself need it.
    for (auto& record : records)
        record->gate.Close();
}

void CMessageLoop::AddTimer(int periodMs, ICommand* command)
{
    AddPreciseTimer(double(periodMs), command);
}

void CMessageLoop::RemoveTimer(ICommand* command, bool deleteCommand)
{
    RemovePreciseTimer(command, deleteCommand);
}

void CMessageLoop::RemoveFirst(std::list<TimerRecordPtr>& list, const TimerRecordPtr& record)
{
    auto it = std::find(list.begin(), list.end(), record);
    if (it != list.end())
        list.erase(it);
}

bool CMessageLoop::AddPreciseTimer(double periodMs, ICommand* command)
{
    if (!command)
        return false;
    auto record = std::make_shared<CTimerRecord>(m_clock);
    record->watch.Start();
    double ticks = double(record->watch.GetFrequency()) * periodMs * 0.001;
    if (!(ticks > 0.0))
        ticks = 0.0;
    if (ticks > double(std::numeric_limits<int64_t>::max() / 2))
        ticks = double(std::numeric_limits<int64_t>::max() / 2);
    record->periodTicks = static_cast<int64_t>(ticks);
    record->command = command;

    for (;;) {
        TimerRecordPtr existing;
        {
            CScopedLock lock(m_timerLock);
            auto inserted = m_timers.emplace(command, record);
            if (!inserted.second)
                existing = inserted.first->second;
        }
        if (!existing)
            break;
        // As a tick: after one under way on the loop thread (or inside it).
        CRunGate::CRun run(existing->gate);
        if (!run)
            continue; // removed meanwhile: insert afresh
        CScopedLock lock(m_timerLock);
        existing->periodTicks = record->periodTicks;
        existing->watch.Start();
        if (existing->due) {
            RemoveFirst(m_due, existing);
            existing->due = false;
        }
        break;
    }
    m_wakeEvent.Set();
    return true;
}

void CMessageLoop::RemovePreciseTimer(ICommand* command, bool deleteCommand)
{
    TimerRecordPtr record;
    {
        CScopedLock lock(m_timerLock);
        auto it = m_timers.find(command);
        if (it != m_timers.end()) {
            record = it->second;
            m_timers.erase(it);
            if (record->due) {
                RemoveFirst(m_due, record);
                record->due = false;
            }
        }
    }
    if (record) {
        // Waits for a tick running on the loop thread; on the loop thread
        // itself (removal from inside the tick) the tick keeps the record
        // alive until it ends.
        record->gate.Close();
    }
    record.reset();
    if (deleteCommand && command)
        delete command;
}

void CMessageLoop::Run()
{
    {
        CScopedLock lock(m_queueLock);
        m_acceptInvokes = true;
    }
    m_loopThreadId = GetCurrentThreadId();
    m_running = true;
    m_startedEvent.Set();

    for (;;) {
        // Held timers due now would wake the loop at once, again and again.
        m_clock->WaitForEvent(m_wakeEvent, m_timersHeld.load() ? -1.0 : m_waitMs);

        bool stopping = false;
        for (;;) {
            if (!m_keepRunning.load()) {
                stopping = true;
                break;
            }
            bool worked = false;

            std::optional<CQueuedItem> item;
            {
                CScopedLock lock(m_queueLock);
                if (!m_queue.empty()) {
                    item.emplace(std::move(m_queue.front()));
                    m_queue.pop_front();
                }
            }
            if (item) {
                if (ICommand* command = item->command.Get())
                    command->Execute();
                CInvokeWaiter* waiter = item->waiter;
                item.reset(); // an owned command is deleted before its invoker returns
                if (waiter) {
                    waiter->ran = true;
                    waiter->done.Set();
                }
                worked = true;
            }

            TimerRecordPtr record;
            {
                CScopedLock lock(m_timerLock);
                if (!m_due.empty() && !m_timersHeld.load()) {
                    record = std::move(m_due.front());
                    m_due.pop_front();
                    record->due = false;
                }
            }
            if (record) {
                if (CRunGate::CRun run(record->gate); run) {
                    record->watch.Start();
                    record->command->Execute();
                }
                worked = true;
            }

            if (!worked)
                break;
        }
        if (stopping || !m_keepRunning.load())
            break;
        Schedule();
        {
            std::lock_guard lock(m_cycleMutex);
            ++m_cycles;
        }
        m_cycleCondition.notify_all();
    }

    {
        CScopedLock lock(m_queueLock);
        m_acceptInvokes = false;
        ReleaseWaitingInvokes();
    }
    m_startedEvent.Reset();
    m_running = false;
    {
        std::lock_guard lock(m_cycleMutex);
        ++m_cycles;
    }
    m_cycleCondition.notify_all();
}

bool CMessageLoop::WaitUntilIdle(int timeoutMs)
{
    if (IsInvokerThread())
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Three full passes that each begin after the previous one ended: the
    // first may have read the clock before the call, the second schedules
    // what is due, the third begins only after that work phase emptied.
    for (int round = 0; round < 3; ++round) {
        std::unique_lock lock(m_cycleMutex);
        const uint64_t start = m_cycles;
        lock.unlock();
        if (!m_running.load())
            return false;
        m_wakeEvent.Set();
        lock.lock();
        if (!m_cycleCondition.wait_until(lock, deadline, [&] { return m_cycles > start; }))
            return false;
    }
    return m_running.load();
}

int CMessageLoop::GetQueuedCount()
{
    CScopedLock lock(m_queueLock);
    return int(m_queue.size());
}

void CMessageLoop::Schedule()
{
    CPreciseCPUWatch local(m_clock);
    local.Start();
    bool anyTimer = false;
    int64_t minimum = std::numeric_limits<int64_t>::max();
    {
        CScopedLock lock(m_timerLock);
        for (auto& entry : m_timers) {
            CTimerRecord& record = *entry.second;
            anyTimer = true;
            int64_t remaining = record.periodTicks - record.watch.GetElapsedTicks();
            if (remaining <= 0 && !record.due) {
                // Due: reads 0 while stopped until its tick starts it again,
                // so a late tick is not made up.
                record.watch.RestartStopped();
                record.due = true;
                m_due.push_back(entry.second);
            }
            if (remaining < 0 || record.due)
                remaining = 0;
            const int64_t deadline = local.GetElapsedTicks() + remaining;
            if (deadline < minimum)
                minimum = deadline;
        }
        if (minimum < 0 || !m_due.empty())
            minimum = 0;
    }
    if (!anyTimer) {
        m_waitMs = -1.0;
        return;
    }
    int64_t wait = minimum - local.GetElapsedTicks();
    if (wait < 0)
        wait = 0;
    const double ms = double(wait) * 1000.0 / double(local.GetFrequency());
    m_waitMs = ms > 0.0 ? ms : 0.0;
}

} // namespace Velk::System
