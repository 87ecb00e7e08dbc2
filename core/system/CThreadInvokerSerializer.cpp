#include "core/system/CThreadInvokerSerializer.h"

namespace Velk::System {

using Velk::Core::CScopedLock;
using Velk::Core::ICommand;

CThreadInvokerSerializer::CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timerProvider,
                                                   int refreshMs)
    : m_timerProvider(timerProvider)
    , m_target(target)
    , m_refreshMs(refreshMs)
    , m_lifeLine(std::make_shared<CLifeLine>())
{
}

CThreadInvokerSerializer::~CThreadInvokerSerializer()
{
    // Self-posts still queued in the target find the line cut; a drain they
    // started on another thread is waited for.
    m_lifeLine->Cut();
    Deactivate();
    Clear();
}

bool CThreadInvokerSerializer::Invoke(ICommand* command, bool owned)
{
    if (!m_target) {
        if (owned)
            delete command;
        return false;
    }
    return m_target->Invoke(command, owned);
}

bool CThreadInvokerSerializer::IsInvokerThread()
{
    return m_target ? m_target->IsInvokerThread() : false;
}

bool CThreadInvokerSerializer::Post(ICommand* command, bool owned)
{
    if (!command)
        return false;
    bool postSelf = false;
    {
        CScopedLock lock(m_queueLock);
        if (!m_accepting)
            return false;
        // A queue already waiting has its drain asked for (or waits for the
        // activation, which asks for it).
        postSelf = m_queue.empty() && !m_selfPosted && !UsesTimer();
        m_queue.emplace_back(command, owned);
        m_selfPosted = m_selfPosted || postSelf;
    }
    if (postSelf)
        PostSelf();
    return true;
}

void CThreadInvokerSerializer::PostSelf()
{
    if (!m_target)
        return;
    // Not `this`: the target may run the post after this serializer is gone.
    auto* drain = new TLifeLineCommand<CThreadInvokerSerializer>(m_lifeLine, this,
                                                                 &CThreadInvokerSerializer::DrainFromTarget);
    if (!m_target->Post(drain, true)) {
        delete drain;
        CScopedLock lock(m_queueLock);
        m_selfPosted = false;
    }
}

void CThreadInvokerSerializer::DrainFromTarget()
{
    {
        CScopedLock lock(m_queueLock);
        m_selfPosted = false;
    }
    Execute();
    // What the batch posted comes in a drain of its own, behind what the
    // target's thread has to do meanwhile (its window's input and paint).
    bool postSelf = false;
    {
        CScopedLock lock(m_queueLock);
        postSelf = m_active && !m_queue.empty() && !m_selfPosted && !UsesTimer();
        m_selfPosted = m_selfPosted || postSelf;
    }
    if (postSelf)
        PostSelf();
}

void CThreadInvokerSerializer::Execute()
{
    // Batches run one at a time; Deactivate and Clear wait for one under way
    // on another thread.
    CRunGate::CRun run(m_batchGate);
    // One batch: what was queued when it started. A command that posts the
    // next one does not hold the thread for as long as it keeps doing so.
    size_t batch = 0;
    {
        CScopedLock lock(m_queueLock);
        batch = m_queue.size();
    }
    for (; batch > 0; --batch) {
        Velk::Core::TOwnership<ICommand> holder;
        {
            CScopedLock lock(m_queueLock);
            if (!m_active || m_queue.empty())
                break;
            holder = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (ICommand* command = holder.Get())
            command->Execute();
    }
}

void CThreadInvokerSerializer::Activate()
{
    bool postSelf = false;
    {
        CScopedLock lock(m_queueLock);
        m_active = true;
        if (!UsesTimer()) {
            // Also when a drain was asked for: the target may have dropped it.
            postSelf = !m_queue.empty();
            m_selfPosted = m_selfPosted || postSelf;
        }
    }
    // The timer is (un)registered outside the queue lock: the provider waits
    // there for a tick in progress.
    if (UsesTimer())
        m_timerProvider->AddTimer(m_refreshMs, this);
    else if (postSelf)
        PostSelf();
}

void CThreadInvokerSerializer::Deactivate()
{
    bool wasActive;
    {
        CScopedLock lock(m_queueLock);
        wasActive = m_active;
        m_active = false;
    }
    // A batch under way on another thread ends with the command it runs.
    m_batchGate.WaitIdle();
    if (wasActive && UsesTimer())
        m_timerProvider->RemoveTimer(this, false);
}

void CThreadInvokerSerializer::Flush()
{
    {
        CScopedLock lock(m_queueLock);
        m_accepting = false;
    }
    Execute();
    Clear();
    CScopedLock lock(m_queueLock);
    m_accepting = true;
}

void CThreadInvokerSerializer::Clear()
{
    std::list<Velk::Core::TOwnership<ICommand>> dropped;
    m_batchGate.WaitIdle();
    {
        CScopedLock lock(m_queueLock);
        dropped.swap(m_queue);
        m_selfPosted = false;
    }
    // Owned commands are deleted here, outside the locks.
}

void CThreadInvokerSerializer::SetRefreshTime(int milliseconds)
{
    if (milliseconds == m_refreshMs)
        return;
    // Off with the old period, on with the new one.
    const bool restart = IsActive();
    if (restart)
        Deactivate();
    m_refreshMs = milliseconds;
    if (restart)
        Activate();
}

int CThreadInvokerSerializer::GetRefreshTime() const
{
    return m_refreshMs;
}

bool CThreadInvokerSerializer::IsActive()
{
    CScopedLock lock(m_queueLock);
    return m_active;
}

int CThreadInvokerSerializer::GetQueuedCount()
{
    CScopedLock lock(m_queueLock);
    return int(m_queue.size());
}

} // namespace Velk::System
