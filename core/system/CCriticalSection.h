#pragma once

#include "core/system/ILock.h"

#include <mutex>

namespace Velk::System {

// Re-entrant lock: the owning thread may lock it again and unlocks it as many times.
class CCriticalSection : public virtual Velk::Core::ILock
{
public:
    CCriticalSection() = default;
    ~CCriticalSection() override = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Lock() override { m_mutex.lock(); }
    void Unlock() override { m_mutex.unlock(); }
    // True when the section was entered without waiting.
    virtual bool TryLock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

} // namespace Velk::System
