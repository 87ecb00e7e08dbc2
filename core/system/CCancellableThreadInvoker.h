#pragma once

#include "core/events/ICommand.h"
#include "core/ownership/TOwnership.h"
#include "core/system/CCriticalSection.h"
#include "core/system/IThreadInvoker.h"

#include <atomic>
#include <list>
#include <memory>

namespace Velk::System {

// Forwards posts to a target invoker and keeps track of them, so that its
// owner can run every pending post at once (FlushPending) and neutralise
// what is still queued in the target before going away. Shut down with
// SetEnabled(false), then FlushPending, then destroy.
class CCancellableThreadInvoker : public virtual IThreadInvoker
{
public:
    class CCancellableCommand;
    class CCancellableCommandWrapper;

    explicit CCancellableThreadInvoker(IThreadInvoker* target);
    // Cancels what is still pending (it will not run); wrappers waiting in
    // the target then do nothing.
    ~CCancellableThreadInvoker() override;
    CCancellableThreadInvoker(const CCancellableThreadInvoker&) = delete;
    CCancellableThreadInvoker& operator=(const CCancellableThreadInvoker&) = delete;

    bool Invoke(Velk::Core::ICommand* command, bool owned) override;
    bool Post(Velk::Core::ICommand* command, bool owned) override;
    bool IsInvokerThread() override;

    void SetEnabled(bool enabled);
    // Runs every pending post on the calling thread, in order; their wrappers
    // in the target run nothing afterwards.
    void FlushPending();

    int GetPendingCount();

private:
    IThreadInvoker* m_target;
    // Shared with the pending commands, which may outlive the invoker.
    std::shared_ptr<CCriticalSection> m_lock;
    std::list<CCancellableCommand*> m_pending;
    bool m_enabled = true;
};

class CCancellableThreadInvoker::CCancellableCommand : public Velk::Core::ICommand
{
public:
    CCancellableCommand(Velk::Core::ICommand* command, bool owned, CCancellableThreadInvoker* invoker,
                        std::shared_ptr<CCriticalSection> lock);
    ~CCancellableCommand() override;

    // The wrapper's run: runs the user's command unless it was cancelled or
    // already run by a flush.
    void Execute() override;

    void AddRef() { m_refCount.fetch_add(1); }
    void Release()
    {
        if (m_refCount.fetch_sub(1) == 1)
            delete this;
    }

private:
    friend class CCancellableThreadInvoker;

    Velk::Core::TOwnership<Velk::Core::ICommand> m_command;
    bool m_cancelled = false;                   // under the lock
    std::atomic<int> m_refCount{1};             // the pending list's reference
    CCancellableThreadInvoker* m_invoker;       // under the lock; null once detached
    std::shared_ptr<CCriticalSection> m_lock;
};

class CCancellableThreadInvoker::CCancellableCommandWrapper : public Velk::Core::ICommand
{
public:
    explicit CCancellableCommandWrapper(CCancellableCommand* command)
        : m_command(command)
    {
        m_command->AddRef();
    }
    ~CCancellableCommandWrapper() override { m_command->Release(); }
    void Execute() override { m_command->Execute(); }

private:
    CCancellableCommand* m_command;
};

} // namespace Velk::System
