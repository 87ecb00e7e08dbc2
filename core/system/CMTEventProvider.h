#pragma once

#include "core/events/CEventProvider.h"
#include "core/system/CCriticalSection.h"

namespace Velk::System {

// An event provider that several threads may use: every operation runs under
// its own lock (listeners are called with it held); a throwing listener
// still releases it.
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

    Velk::Core::ILock& GetLock() { return m_lock; }

private:
    mutable CCriticalSection m_lock;
};

} // namespace Velk::System
