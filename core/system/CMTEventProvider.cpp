#include "core/system/CMTEventProvider.h"

#include "core/events/NotificationScope.h"

#include <algorithm>
#include <array>
#include <span>

namespace Velk::System {

using Velk::Core::CScopedLock;
using Velk::Core::ICommand;
using Velk::Core::INotify;

CMTEventProvider::CMTEventProvider()
{
    m_notifying.reserve(4);
}

CMTEventProvider::~CMTEventProvider()
{
    // Waits for a notification in progress on another thread.
    std::unique_lock state(m_state);
    WaitForOtherNotifiers(state);
}

void CMTEventProvider::WaitForOtherNotifiers(std::unique_lock<TMutex<ELockKind::Events>>& state)
{
    const std::thread::id self = std::this_thread::get_id();
    m_changed.wait(state, [this, self] {
        return std::all_of(m_notifying.begin(), m_notifying.end(), [self](std::thread::id t) { return t == self; });
    });
}

void CMTEventProvider::Add(INotify* listener, ICommand* command)
{
    if (!listener && !command)
        return;
    CScopedLock lock(m_lock);
    const std::lock_guard state(m_state);
    auto entry = std::make_shared<SEntry>(SEntry {listener, command});
    entry->callers.reserve(2);
    m_entries.push_back(std::move(entry));
}

bool CMTEventProvider::Remove(INotify* listener, ICommand* command)
{
    std::unique_lock state(m_state);
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const EntryPtr& e) {
        return e->listener == listener && e->command == command;
    });
    if (it == m_entries.end())
        return false;
    const EntryPtr entry = *it;
    entry->removed = true;
    m_entries.erase(it);
    // A listener removing itself from its own call does not wait for itself.
    const std::thread::id self = std::this_thread::get_id();
    m_changed.wait(state, [&entry, self] {
        return std::all_of(entry->callers.begin(), entry->callers.end(), [self](std::thread::id t) { return t == self; });
    });
    return true;
}

void CMTEventProvider::AddListener(ICommand* command)
{
    Add(nullptr, command);
}

void CMTEventProvider::AddListener(INotify* listener)
{
    Add(listener, nullptr);
}

void CMTEventProvider::RemoveListener(ICommand* command)
{
    if (command)
        Remove(nullptr, command);
}

void CMTEventProvider::RemoveListener(INotify*& listener, bool deleteListener)
{
    if (!listener)
        return;
    Remove(listener, nullptr);
    if (deleteListener)
        Velk::Core::ClearAndDelete(listener);
}

void CMTEventProvider::RemoveListener(ICommand*& command, bool deleteListener)
{
    if (!command)
        return;
    Remove(nullptr, command);
    if (deleteListener)
        Velk::Core::ClearAndDelete(command);
}

void CMTEventProvider::EnableNotifications(bool enabled)
{
    std::unique_lock state(m_state);
    m_enabled = enabled;
    // Once off, nothing started elsewhere before is still telling.
    if (!enabled)
        WaitForOtherNotifiers(state);
}

bool CMTEventProvider::AreNotificationsEnabled() const
{
    const std::lock_guard state(m_state);
    return m_enabled;
}

int CMTEventProvider::GetListenerCount() const
{
    const std::lock_guard state(m_state);
    return int(m_entries.size());
}

void CMTEventProvider::Notify()
{
    // The gate is left last: its leave may end the provider's owner.
    INotifyGate* const gate = m_gate;
    if (gate && !gate->EnterNotify(*this))
        return;
    struct SGateLeave
    {
        INotifyGate* gate;
        ~SGateLeave()
        {
            if (gate)
                gate->LeaveNotify();
        }
    } gateLeave {gate};
    const std::thread::id self = std::this_thread::get_id();
    // The registrations are copied to walk them unlocked: on the stack for
    // the usual few, so that a change told between audio blocks allocates
    // nothing.
    constexpr size_t kOnStack = 16;
    std::array<EntryPtr, kOnStack> onStack;
    std::vector<EntryPtr> onHeap;
    std::unique_lock state(m_state);
    if (!m_enabled || m_entries.empty())
        return;
    const size_t count = m_entries.size();
    EntryPtr* entries = onStack.data();
    if (count <= kOnStack) {
        std::copy(m_entries.begin(), m_entries.end(), onStack.begin());
    } else {
        onHeap.assign(m_entries.begin(), m_entries.end());
        entries = onHeap.data();
    }
    m_notifying.push_back(self);
    state.unlock();
    // Leaves the books straight also when a listener throws (the walk ends).
    struct SLeave
    {
        CMTEventProvider& provider;
        std::thread::id self;
        SEntry* calling = nullptr;
        ~SLeave()
        {
            const std::lock_guard state(provider.m_state);
            if (calling)
                calling->callers.erase(std::find(calling->callers.begin(), calling->callers.end(), self));
            auto& notifying = provider.m_notifying;
            notifying.erase(std::find(notifying.begin(), notifying.end(), self));
            provider.m_changed.notify_all();
        }
    } leave {*this, self};

    const Velk::Core::CNotificationScope telling;
    for (const EntryPtr& entry : std::span<EntryPtr>(entries, count)) {
        {
            const std::lock_guard state(m_state);
            // A nested notification skips a listener whose call is in
            // progress on this thread.
            auto& callers = entry->callers;
            if (entry->removed || !m_enabled || std::find(callers.begin(), callers.end(), self) != callers.end())
                continue;
            callers.push_back(self);
            leave.calling = entry.get();
        }
        if (entry->listener)
            entry->listener->Notify();
        else
            entry->command->Execute();
        {
            const std::lock_guard state(m_state);
            entry->callers.erase(std::find(entry->callers.begin(), entry->callers.end(), self));
            leave.calling = nullptr;
            m_changed.notify_all();
        }
    }
}

} // namespace Velk::System
