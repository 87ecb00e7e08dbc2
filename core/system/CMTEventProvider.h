#pragma once

#include "core/events/CEventProvider.h"
#include "core/system/CCriticalSection.h"
#include "core/system/HeldLocks.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Velk::System {

class CMTEventProvider;

// What a notification passes through before its listeners are called: the
// plug-in's door to its host.
class INotifyGate
{
public:
    virtual ~INotifyGate() = default;
    // False: the listeners are not called now (told later, or never).
    virtual bool EnterNotify(CMTEventProvider& provider) = 0;
    // After the last listener, when nothing of the provider is touched any
    // more (the provider may be gone when it returns).
    virtual void LeaveNotify() = 0;
};

// An event provider that several threads may use. Listeners are called with no
// lock of the provider's held, so a listener may wait for another thread that
// is itself about to notify (a host's callback taking the host's own lock).
// What the single-threaded provider promises still holds: registration order,
// a nested notification skips a listener whose call is in progress on that
// thread. Two threads notifying at once may call one listener at once: waiting
// for the other's call would be a lock held inside the listener. Removing a
// listener, turning notifications off and destruction wait for calls under way
// on other threads, so a listener removed is never called again once the
// removal returns; a thrower leaves nothing held or busy.
class CMTEventProvider : public Velk::Core::CEventProvider
{
public:
    CMTEventProvider();
    ~CMTEventProvider() override;

    void AddListener(Velk::Core::ICommand* command) override;
    void AddListener(Velk::Core::INotify* listener) override;
    void RemoveListener(Velk::Core::ICommand* command) override;
    void RemoveListener(Velk::Core::INotify*& listener, bool deleteListener) override;
    void RemoveListener(Velk::Core::ICommand*& command, bool deleteListener) override;
    void EnableNotifications(bool enabled) override;
    bool AreNotificationsEnabled() const override;
    void Notify() override;
    int GetListenerCount() const override;

    // Every notification passes `gate` (which outlives the provider); set
    // before other threads use the provider.
    void SetGate(INotifyGate* gate) { m_gate = gate; }

    // Held only for a moment by the provider's own operations, never while a
    // listener runs.
    Velk::Core::ILock& GetLock() { return m_lock; }

private:
    struct SEntry
    {
        Velk::Core::INotify* listener;
        Velk::Core::ICommand* command;
        bool removed = false;
        // The threads calling it, one element per call.
        std::vector<std::thread::id> callers;
    };
    using EntryPtr = std::shared_ptr<SEntry>;

    void Add(Velk::Core::INotify* listener, Velk::Core::ICommand* command);
    // Takes the entry out and waits until no other thread is calling it.
    bool Remove(Velk::Core::INotify* listener, Velk::Core::ICommand* command);
    // Waits until no other thread is inside a notification.
    void WaitForOtherNotifiers(std::unique_lock<Velk::System::TMutex<Velk::System::ELockKind::Events>>& state);

    mutable CCriticalSection m_lock {Velk::System::ELockKind::Events};
    mutable Velk::System::TMutex<Velk::System::ELockKind::Events> m_state;
    Velk::System::CMarkedCondition m_changed;
    std::vector<EntryPtr> m_entries;
    // One element per notification in progress, by its thread.
    std::vector<std::thread::id> m_notifying;
    bool m_enabled = true;
    INotifyGate* m_gate = nullptr;
};

} // namespace Velk::System
