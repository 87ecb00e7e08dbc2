#pragma once

#include "core/events/ICommand.h"
#include "core/ownership/TOwnership.h"
#include "core/system/CCriticalSection.h"
#include "core/system/CEvent.h"
#include "core/system/CPreciseCPUWatch.h"
#include "core/system/CThread.h"
#include "core/system/CRunGate.h"
#include "core/system/HeldLocks.h"
#include "core/system/IPerformanceClock.h"
#include "core/system/IPreciseTimerProvider.h"
#include "core/system/IThreadInvoker.h"
#include "core/system/ITimerProvider.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <list>
#include <memory>
#include <unordered_map>

namespace Velk::System {

class CTimerSerializer;

// A worker thread with a command queue and periodic timers measured on the
// performance counter. Commands and due timers run one by one on the loop
// thread with no loop lock held.
class CMessageLoop : public virtual IThreadInvoker,
                     public virtual ITimerProvider,
                     public virtual IPreciseTimerProvider
{
public:
    // Timers are measured on `clock` (the monotonic clock when null), which
    // must outlive the loop.
    explicit CMessageLoop(IPerformanceClock* clock = nullptr);
    // Stops the loop (waiting for it unless called on it), then drops
    // everything still queued or registered.
    ~CMessageLoop() override;
    CMessageLoop(const CMessageLoop&) = delete;
    CMessageLoop& operator=(const CMessageLoop&) = delete;

    // Starts the loop thread and returns once it runs. Negative priority
    // leaves it alone. False when the thread could not be created.
    bool Start(float priority);
    // Ends the loop after the command or tick in progress, waiting for the
    // thread unless called on it. Posted commands stay queued; callers
    // waiting in Invoke are released with false.
    void Stop();
    // Drops every queued command unrun (owned ones are deleted, waiting
    // invokers are released with false) and every timer.
    void Clear();

    CTimerSerializer& GetTimerSerializer();
    // While held, commands run but no timer ticks: what builds the timers'
    // listeners on another thread finishes first. Ticks due meanwhile run
    // once released.
    void HoldTimers(bool hold);
    bool IsRunning() const { return m_running.load(); }
    ThreadId GetLoopThreadId() const { return m_loopThreadId.load(); }

    // Runs the command at once on the loop thread; from another thread it
    // waits until the loop has run it. False (nothing runs) when the loop is
    // not running or stops before reaching the command.
    bool Invoke(Velk::Core::ICommand* command, bool owned) override;
    // Always queues (also on the loop thread). False only for a null command.
    bool Post(Velk::Core::ICommand* command, bool owned) override;
    bool IsInvokerThread() override;

    void AddTimer(int periodMs, Velk::Core::ICommand* command) override;
    void RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand) override;
    // A command that already has a timer is re-timed from now.
    bool AddPreciseTimer(double periodMs, Velk::Core::ICommand* command) override;
    // May be called from inside the timer's own command.
    void RemovePreciseTimer(Velk::Core::ICommand* command, bool deleteCommand) override;

    // For tests and shutdown code: returns once every command queued and every
    // timer due (on the loop's clock) before the call has run; false after
    // `timeoutMs` of real time or when the loop is not running.
    bool WaitUntilIdle(int timeoutMs);
    int GetQueuedCount();

    // The loop procedure (runs on the loop thread).
    void Run();

private:
    struct CTimerRecord
    {
        explicit CTimerRecord(IPerformanceClock* clock) : watch(clock) {}
        CPreciseCPUWatch watch;
        int64_t periodTicks = 0;
        Velk::Core::ICommand* command = nullptr;
        // A tick runs through it with no lock held; closed when the timer is
        // removed (waiting for a tick under way on the loop thread).
        CRunGate gate;
        bool due = false;      // under the timer lock: in the due list
    };
    using TimerRecordPtr = std::shared_ptr<CTimerRecord>;

    struct CInvokeWaiter
    {
        CEvent done;
        bool ran = false;
    };

    struct CQueuedItem
    {
        Velk::Core::TOwnership<Velk::Core::ICommand> command;
        CInvokeWaiter* waiter;
    };

    void Schedule();
    void ReleaseWaitingInvokes();
    static void RemoveFirst(std::list<TimerRecordPtr>& list, const TimerRecordPtr& record);

    CCriticalSection m_queueLock {Velk::System::ELockKind::CommandQueue};
    std::list<CQueuedItem> m_queue;
    std::unordered_map<Velk::Core::ICommand*, TimerRecordPtr> m_timers;
    std::list<TimerRecordPtr> m_due;
    CCriticalSection m_timerLock {Velk::System::ELockKind::CommandQueue};
    std::atomic<bool> m_keepRunning{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_timersHeld{false};
    CWaitableEvent m_wakeEvent{false};
    CEvent m_startedEvent{false};
    CCommandThread m_thread;
    double m_waitMs = -1.0;
    std::unique_ptr<CTimerSerializer> m_timerSerializer;
    std::atomic<ThreadId> m_loopThreadId{0};
    bool m_acceptInvokes = false; // under the queue lock
    Velk::System::TMutex<Velk::System::ELockKind::CommandQueue> m_cycleMutex;
    Velk::System::CMarkedCondition m_cycleCondition;
    uint64_t m_cycles = 0; // completed passes (work phase and schedule)
    IPerformanceClock* m_clock;
};

} // namespace Velk::System
