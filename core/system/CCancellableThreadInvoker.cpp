#include "core/system/CCancellableThreadInvoker.h"

#include <algorithm>

namespace Velk::System {

using Velk::Core::CScopedLock;
using Velk::Core::ICommand;

CCancellableThreadInvoker::CCancellableCommand::CCancellableCommand(ICommand* command, bool owned,
                                                                    CCancellableThreadInvoker* invoker,
                                                                    std::shared_ptr<CCriticalSection> lock)
    : m_command(command, owned)
    , m_invoker(invoker)
    , m_lock(std::move(lock))
{
}

CCancellableThreadInvoker::CCancellableCommand::~CCancellableCommand() = default;

void CCancellableThreadInvoker::CCancellableCommand::Execute()
{
    bool run = false;
    {
        CScopedLock lock(*m_lock);
        // Claimed under the lock, so a concurrent flush cannot run it a second time.
        if (!m_cancelled) {
            m_cancelled = true;
            run = true;
        }
        if (m_invoker) {
            auto& pending = m_invoker->m_pending;
            auto it = std::find(pending.begin(), pending.end(), this);
            if (it != pending.end())
                pending.erase(it);
            m_invoker = nullptr;
            Release(); // the list's reference; the running wrapper still holds one
        }
    }
    if (run && m_command.Get())
        m_command->Execute();
}

CCancellableThreadInvoker::CCancellableThreadInvoker(IThreadInvoker* target)
    : m_target(target)
    , m_lock(std::make_shared<CCriticalSection>(ELockKind::CommandQueue))
{
}

CCancellableThreadInvoker::~CCancellableThreadInvoker()
{
    CScopedLock lock(*m_lock);
    for (CCancellableCommand* command : m_pending) {
        command->m_invoker = nullptr;
        command->m_cancelled = true;
        command->Release();
    }
    m_pending.clear();
}

bool CCancellableThreadInvoker::Invoke(ICommand* command, bool owned)
{
    if (!m_target) {
        if (owned)
            delete command;
        return false;
    }
    return m_target->Invoke(command, owned);
}

bool CCancellableThreadInvoker::IsInvokerThread()
{
    return m_target ? m_target->IsInvokerThread() : false;
}

bool CCancellableThreadInvoker::Post(ICommand* command, bool owned)
{
    if (!command)
        return false;
    CCancellableCommand* cancellable;
    CCancellableCommandWrapper* wrapper;
    {
        CScopedLock lock(*m_lock);
        if (!m_enabled)
            return false;
        cancellable = new CCancellableCommand(command, owned, this, m_lock);
        // The wrapper's reference is taken before a flush can drop the list's.
        wrapper = new CCancellableCommandWrapper(cancellable);
        m_pending.push_back(cancellable);
    }
    if (m_target && m_target->Post(wrapper, true))
        return true;

    // Not taken by the target: hand the command back to the caller, unless a
    // flush on another thread has run it meanwhile.
    bool ranMeanwhile = false;
    {
        CScopedLock lock(*m_lock);
        if (cancellable->m_invoker) {
            m_pending.remove(cancellable);
            cancellable->m_invoker = nullptr;
            cancellable->m_cancelled = true;
            cancellable->m_command.Detach();
            cancellable->Release(); // the list's reference
        } else {
            ranMeanwhile = true;
        }
    }
    delete wrapper;
    return ranMeanwhile;
}

void CCancellableThreadInvoker::SetEnabled(bool enabled)
{
    CScopedLock lock(*m_lock);
    m_enabled = enabled;
}

void CCancellableThreadInvoker::FlushPending()
{
    CScopedLock lock(*m_lock);
    // Posts made by the flushed commands themselves join a fresh list.
    std::list<CCancellableCommand*> pending;
    pending.swap(m_pending);
    while (!pending.empty()) {
        CCancellableCommand* command = pending.front();
        pending.pop_front();
        command->m_invoker = nullptr;
        const bool run = !command->m_cancelled;
        command->m_cancelled = true;
        if (run && command->m_command.Get())
            command->m_command->Execute();
        command->Release();
    }
}

int CCancellableThreadInvoker::GetPendingCount()
{
    CScopedLock lock(*m_lock);
    return int(m_pending.size());
}

} // namespace Velk::System
