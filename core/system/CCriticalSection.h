#pragma once

#include "core/system/HeldLocks.h"
#include "core/system/ILock.h"

#include <mutex>

namespace Velk::System {

// Re-entrant lock: the owning thread may lock it again and unlocks it as many
// times. It records itself while held under the kind it is made with.
class CCriticalSection : public virtual Velk::Core::ILock
{
public:
    // A section that names no kind is recorded as ELockKind::Unnamed; the
    // lock list's test allows it only where kLocksWithoutKind says.
    CCriticalSection() = default;
    explicit CCriticalSection(ELockKind kind) : m_kind(kind), m_recorded(IsRecorded(kind)) {}
    ~CCriticalSection() override = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Lock() override
    {
        m_mutex.lock();
        if (m_recorded)
            MarkLockTaken(m_kind);
    }
    void Unlock() override
    {
        if (m_recorded)
            MarkLockReleased(m_kind);
        m_mutex.unlock();
    }
    // True when the section was entered without waiting.
    bool TryLock()
    {
        if (!m_mutex.try_lock())
            return false;
        if (m_recorded)
            MarkLockTaken(m_kind);
        return true;
    }

private:
    ELockKind m_kind = ELockKind::Unnamed;
    bool m_recorded = IsRecorded(ELockKind::Unnamed);
    std::recursive_mutex m_mutex;
};

} // namespace Velk::System
