#pragma once

#include "core/system/CCriticalSection.h"
#include "core/system/IThreadInvoker.h"

namespace Velk::System {

// The invoker of an object without a thread of its own: every command runs at
// once on the calling thread, under the invoker's critical section. Owners
// hand GetLock() to the objects they guard, so a command sent to the owner
// runs under the very lock that guards those objects.
class CMutexThreadInvoker : public virtual IThreadInvoker
{
public:
    CMutexThreadInvoker() = default;
    ~CMutexThreadInvoker() override = default;
    CMutexThreadInvoker(const CMutexThreadInvoker&) = delete;
    CMutexThreadInvoker& operator=(const CMutexThreadInvoker&) = delete;

    // Runs the command under the lock, then destroys it when owned; true.
    bool Invoke(Velk::Core::ICommand* command, bool owned) override;
    // Exactly Invoke: nothing is queued.
    bool Post(Velk::Core::ICommand* command, bool owned) override;
    bool IsInvokerThread() override { return true; }

    Velk::Core::ILock& GetLock() { return m_lock; }

private:
    CCriticalSection m_lock {Velk::System::ELockKind::CommandRun};
};

} // namespace Velk::System
