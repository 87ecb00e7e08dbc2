#include "script/engine/CScriptExecutionLock.h"

#include "script/engine/ScriptAccess.h"

namespace Velk::AngelScriptEngine {

void CScriptExecutionLock::Acquire(std::unique_lock<Velk::System::TMutex<Velk::System::ELockKind::Script>>& guard, int depth)
{
    const std::thread::id self = std::this_thread::get_id();
    m_waiting.fetch_add(1, std::memory_order_relaxed);
    if (!IsScriptThread()) {
        ++m_urgent;
        m_urgentWaiting.fetch_add(1, std::memory_order_relaxed);
        m_free.wait(guard, [this] { return m_owner == std::thread::id(); });
        m_urgentWaiting.fetch_sub(1, std::memory_order_relaxed);
        --m_urgent;
    } else {
        const uint64_t ticket = m_nextTicket++;
        m_free.wait(guard, [this, ticket] {
            return m_owner == std::thread::id() && m_urgent == 0 && m_serving == ticket;
        });
        ++m_serving;
    }
    m_waiting.fetch_sub(1, std::memory_order_relaxed);
    m_owner = self;
    m_depth = depth;
}

void CScriptExecutionLock::Lock()
{
    std::unique_lock guard(m_mutex);
    if (m_owner == std::this_thread::get_id()) {
        ++m_depth;
        return;
    }
    Acquire(guard, 1);
}

void CScriptExecutionLock::Unlock()
{
    {
        std::lock_guard guard(m_mutex);
        if (m_owner != std::this_thread::get_id() || --m_depth > 0)
            return;
        m_owner = std::thread::id();
    }
    m_free.notify_all();
}

int CScriptExecutionLock::ReleaseAll()
{
    int depth = 0;
    {
        std::lock_guard guard(m_mutex);
        if (m_owner != std::this_thread::get_id())
            return 0;
        depth = m_depth;
        m_depth = 0;
        m_owner = std::thread::id();
    }
    m_free.notify_all();
    return depth;
}

void CScriptExecutionLock::Yield()
{
    std::unique_lock guard(m_mutex);
    if (m_owner != std::this_thread::get_id() || m_waiting.load(std::memory_order_relaxed) == 0)
        return;
    const int depth = m_depth;
    const uint64_t served = m_serving;
    const bool queued = m_nextTicket > m_serving;
    m_owner = std::thread::id();
    m_depth = 0;
    guard.unlock();
    m_free.notify_all();
    guard.lock();
    // The skin's thread would come back before the queue: it lets one
    // script thread have its turn first.
    if (!IsScriptThread() && queued) {
        // Counted as waiting meanwhile, so that the script thread hands the
        // lock back at its next look.
        m_waiting.fetch_add(1, std::memory_order_relaxed);
        m_urgentWaiting.fetch_add(1, std::memory_order_relaxed);
        m_free.wait(guard, [this, served] { return m_serving > served; });
        m_urgentWaiting.fetch_sub(1, std::memory_order_relaxed);
        m_waiting.fetch_sub(1, std::memory_order_relaxed);
    }
    Acquire(guard, depth);
}

CScriptExecutionLock::CRelease::CRelease(CScriptExecutionLock* lock)
    : m_lock(lock)
{
    if (m_lock)
        m_depth = m_lock->ReleaseAll();
}

CScriptExecutionLock::CRelease::~CRelease()
{
    if (!m_lock || m_depth == 0)
        return;
    std::unique_lock guard(m_lock->m_mutex);
    m_lock->Acquire(guard, m_depth);
}

} // namespace Velk::AngelScriptEngine
