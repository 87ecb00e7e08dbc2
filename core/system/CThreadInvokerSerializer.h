#pragma once

#include "core/events/ICommand.h"
#include "core/ownership/TOwnership.h"
#include "core/system/CCriticalSection.h"
#include "core/system/CLifeLine.h"
#include "core/system/CRunGate.h"
#include "core/system/IRefreshTime.h"
#include "core/system/IThreadInvoker.h"
#include "core/system/ITimerProvider.h"

#include <atomic>
#include <list>

namespace Velk::System {

// Collects posted commands and runs them in order, in batches, on another
// invoker's thread (one self-post per batch) or on each tick of a timer. A
// batch is what was queued when it started: commands posted while it runs
// wait for the next one.
class CThreadInvokerSerializer : public virtual IThreadInvoker,
                                 public virtual Velk::Core::ICommand,
                                 public virtual Velk::Core::IRefreshTime
{
public:
    // Inactive, accepting and empty. With a timer provider and a non-zero
    // period, the queue is drained on the timer instead of by self-posts.
    CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timerProvider, int refreshMs);
    // Deactivates and clears; a self-post still waiting in the target runs nothing.
    ~CThreadInvokerSerializer() override;
    CThreadInvokerSerializer(const CThreadInvokerSerializer&) = delete;
    CThreadInvokerSerializer& operator=(const CThreadInvokerSerializer&) = delete;

    bool Invoke(Velk::Core::ICommand* command, bool owned) override;
    bool Post(Velk::Core::ICommand* command, bool owned) override;
    bool IsInvokerThread() override;

    // Runs one batch (while active).
    void Execute() override;

    void Activate();
    void Deactivate();
    // Runs what is queued on the calling thread (when active), drops the rest.
    void Flush();
    // Drops every queued command unrun (owned ones are deleted).
    void Clear();

    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override;

    bool IsActive();
    int GetQueuedCount();

private:
    void PostSelf();
    void DrainFromTarget();
    bool UsesTimer() const { return m_timerProvider && m_refreshMs != 0; }

    std::list<Velk::Core::TOwnership<Velk::Core::ICommand>> m_queue;
    ITimerProvider* m_timerProvider;
    IThreadInvoker* m_target;
    CCriticalSection m_queueLock {Velk::System::ELockKind::CommandQueue};
    // One batch at a time, run with no lock held (a command may reach a host).
    CRunGate m_batchGate;
    std::atomic<int> m_refreshMs;
    bool m_active = false;   // under the queue lock
    bool m_accepting = true; // under the queue lock
    bool m_selfPosted = false; // under the queue lock: a drain is asked of the target
    LifeLinePtr m_lifeLine;
};

} // namespace Velk::System
