#pragma once

namespace Velk::Core {

// A lock that can be taken and released; implementations may be re-entrant.
class ILock
{
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual ~ILock() = default;
};

// Holds an ILock for a scope (also when the scope is left by an exception).
class CScopedLock
{
public:
    explicit CScopedLock(ILock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~CScopedLock() { m_lock.Unlock(); }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

private:
    ILock& m_lock;
};

} // namespace Velk::Core
