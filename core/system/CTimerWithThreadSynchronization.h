#pragma once

#include "core/events/ICommand.h"
#include "core/system/CCriticalSection.h"
#include "core/system/CLifeLine.h"
#include "core/system/IThreadInvoker.h"
#include "core/system/ITimerProvider.h"

#include <unordered_map>

namespace Velk::System {

// Timers that tick on the underlying provider's thread but run their
// commands on the target invoker's thread. While a run is still waiting on
// the target, up to 16 ticks in a row are skipped. Adding and removing
// timers happen on the target thread (the adapter map has no lock).
class CTimerWithThreadSynchronization : public virtual ITimerProvider
{
public:
    class CThreadSyncCommandAdapter;

    CTimerWithThreadSynchronization(ITimerProvider* provider, IThreadInvoker* target);
    // Unregisters and deletes every adapter; runs still queued in the target
    // then do nothing.
    ~CTimerWithThreadSynchronization() override;
    CTimerWithThreadSynchronization(const CTimerWithThreadSynchronization&) = delete;
    CTimerWithThreadSynchronization& operator=(const CTimerWithThreadSynchronization&) = delete;

    void AddTimer(int periodMs, Velk::Core::ICommand* command) override;
    void RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand) override;

    // What the posted runs call, on the target thread.
    void RunCommand(Velk::Core::ICommand* command);

    int GetTimerCount() const { return int(m_adapters.size()); }

private:
    ITimerProvider* m_provider;
    IThreadInvoker* m_target;
    std::unordered_map<Velk::Core::ICommand*, CThreadSyncCommandAdapter*> m_adapters;
    LifeLinePtr m_lifeLine;
};

// The command the underlying provider ticks, one per user command.
class CTimerWithThreadSynchronization::CThreadSyncCommandAdapter : public Velk::Core::ICommand
{
public:
    CThreadSyncCommandAdapter(Velk::Core::ICommand* command, CTimerWithThreadSynchronization* owner,
                              IThreadInvoker* target, LifeLinePtr lifeLine);
    ~CThreadSyncCommandAdapter() override;

    // The tick: posts a run unless one is still waiting.
    void Execute() override;
    void SetReady();

private:
    Velk::Core::ICommand* m_command;
    CTimerWithThreadSynchronization* m_owner;
    bool m_ready = true; // under m_lock: no run is waiting on the target
    CCriticalSection m_lock {Velk::System::ELockKind::CommandRun};
    int m_skipCount = 0; // tick thread only
    IThreadInvoker* m_target;
    LifeLinePtr m_lifeLine;
};

} // namespace Velk::System
