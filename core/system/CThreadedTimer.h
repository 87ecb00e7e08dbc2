#pragma once

#include "core/system/CMTEventProvider.h"
#include "core/system/CMessageLoop.h"
#include "core/system/CTimerWithThreadSynchronization.h"
#include "core/system/IEnable.h"
#include "core/system/IThreadInvoker.h"
#include "core/system/ITimerProvider.h"

#include <atomic>

namespace Velk::System {

// Timers that tick on a private message-loop thread and run their commands
// on the target invoker's thread. Ticks only while enabled.
class CThreadedTimer : public virtual ITimerProvider,
                       public virtual Velk::Core::IConstEnable,
                       public virtual Velk::Core::IEnable
{
public:
    // The private loop measures time on `clock` (the monotonic clock when null).
    CThreadedTimer(IThreadInvoker* target, bool start, IPerformanceClock* clock = nullptr);
    // Stops the private loop first if it still runs.
    ~CThreadedTimer() override;

    // On the target thread.
    void AddTimer(int periodMs, Velk::Core::ICommand* command) override;
    void RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand) override;

    void Enable(bool enabled) override;
    bool IsEnabled() const override;
    Velk::Core::IEventProvider* GetEnabledEventProvider() override;

    CMessageLoop& GetMessageLoop() { return m_loop; }

private:
    IThreadInvoker* m_target;
    CMessageLoop m_loop;
    CTimerWithThreadSynchronization m_syncTimer;
    std::atomic<bool> m_enabled;
    CMTEventProvider m_enabledEvents;
};

} // namespace Velk::System
