#pragma once

#include "core/events/ICommand.h"
#include "core/system/CCriticalSection.h"
#include "core/system/ILock.h"

#include <memory>

namespace Velk::System {

// Shared between an object and the commands it hands to other queues, so a
// command that runs after the object is gone finds out and does nothing.
// The object calls Cut() first thing in its destructor; Cut waits for a run
// in progress on another thread.
class CLifeLine
{
public:
    void Cut()
    {
        Velk::Core::CScopedLock lock(m_lock);
        m_alive = false;
    }
    bool IsAlive()
    {
        Velk::Core::CScopedLock lock(m_lock);
        return m_alive;
    }
    Velk::Core::ILock& GetLock() { return m_lock; }
    // Only under GetLock().
    bool IsAliveLocked() const { return m_alive; }

private:
    CCriticalSection m_lock {Velk::System::ELockKind::LifeLine};
    bool m_alive = true;
};

using LifeLinePtr = std::shared_ptr<CLifeLine>;

// Calls a member function of its target while the target's life line holds;
// the call runs under the life line's lock so the target cannot go away
// meanwhile.
template <class T>
class TLifeLineCommand : public Velk::Core::ICommand
{
public:
    using Function = void (T::*)();

    TLifeLineCommand(LifeLinePtr lifeLine, T* target, Function function)
        : m_lifeLine(std::move(lifeLine))
        , m_target(target)
        , m_function(function)
    {
    }

    void Execute() override
    {
        Velk::Core::CScopedLock lock(m_lifeLine->GetLock());
        if (m_lifeLine->IsAliveLocked() && m_target && m_function)
            (m_target->*m_function)();
    }

private:
    LifeLinePtr m_lifeLine;
    T* m_target;
    Function m_function;
};

} // namespace Velk::System
