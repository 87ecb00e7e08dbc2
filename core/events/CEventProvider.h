#pragma once

#include "core/events/IEventProvider.h"
#include "core/events/INotify.h"
#include "core/events/TNotificationList.h"

namespace Velk::Core {

// Calls its registered listeners and commands in registration order. Safe
// against removal of any registration during a notification and against
// nested notifications (an entry whose call is in progress is skipped).
// Not guarded: one thread registers, removes and notifies. Every operation is
// virtual so that a locked variant can wrap it.
class CEventProvider : public virtual IEventProvider, public virtual INotify
{
public:
    CEventProvider();
    CEventProvider(const CEventProvider&) = delete;
    CEventProvider& operator=(const CEventProvider&) = delete;
    ~CEventProvider() override;

    void AddListener(ICommand* command) override;
    void AddListener(INotify* listener) override;
    void RemoveListener(ICommand* command) override;
    void RemoveListener(INotify*& listener, bool deleteListener) override;
    void RemoveListener(ICommand*& command, bool deleteListener) override;

    virtual void EnableNotifications(bool enabled);
    virtual bool AreNotificationsEnabled() const;

    void Notify() override;

    // Number of registrations (an object registered twice counts twice).
    virtual int GetListenerCount() const;

private:
    TNotificationList<INotify, ICommand> m_list;
    bool m_enabled = true;
};

} // namespace Velk::Core
