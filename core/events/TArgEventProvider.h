#pragma once

// Event providers whose listeners receive an argument. They follow the rules
// of Velk::Core::CEventProvider: registration order, removal of any entry
// during a notification, nested notifications skip entries whose call is in
// progress, registrations are not owned.

#include "core/events/TIArgCommand.h"
#include "core/events/TNotificationList.h"

namespace Velk::Core {

template <class A>
class TIArgNotify
{
public:
    virtual void Notify(A argument) = 0;
    virtual ~TIArgNotify() {}
};

template <class A>
class TIArgEventProvider
{
public:
    virtual void AddListener(TIArgCommand<A>* command) = 0;
    virtual void AddListener(TIArgNotify<A>* listener) = 0;
    virtual void RemoveListener(TIArgCommand<A>* command) = 0;
    virtual void RemoveListener(TIArgNotify<A>*& listener, bool deleteListener) = 0;
    virtual void RemoveListener(TIArgCommand<A>*& command, bool deleteListener) = 0;
    virtual ~TIArgEventProvider() {}
};

template <class A>
class TArgEventProvider : public virtual TIArgEventProvider<A>, public virtual TIArgNotify<A>
{
public:
    TArgEventProvider() = default;
    TArgEventProvider(const TArgEventProvider&) = delete;
    TArgEventProvider& operator=(const TArgEventProvider&) = delete;
    ~TArgEventProvider() override = default;

    void AddListener(TIArgCommand<A>* command) override { m_list.Append(nullptr, command); }
    void AddListener(TIArgNotify<A>* listener) override { m_list.Append(listener, nullptr); }

    void RemoveListener(TIArgCommand<A>* command) override
    {
        if (command)
            m_list.Remove(nullptr, command);
    }

    void RemoveListener(TIArgNotify<A>*& listener, bool deleteListener) override
    {
        if (!listener)
            return;
        m_list.Remove(listener, nullptr);
        if (deleteListener)
            ClearAndDelete(listener);
    }

    void RemoveListener(TIArgCommand<A>*& command, bool deleteListener) override
    {
        if (!command)
            return;
        m_list.Remove(nullptr, command);
        if (deleteListener)
            ClearAndDelete(command);
    }

    virtual void EnableNotifications(bool enabled) { m_enabled = enabled; }
    virtual bool AreNotificationsEnabled() const { return m_enabled; }
    virtual int GetListenerCount() const { return m_list.GetCount(); }

    void Notify(A argument) override
    {
        if (!m_enabled)
            return;
        m_list.Walk([&argument](TIArgNotify<A>* listener, TIArgCommand<A>* command) {
            if (listener)
                listener->Notify(argument);
            else
                command->Execute(argument);
        });
    }

private:
    TNotificationList<TIArgNotify<A>, TIArgCommand<A>> m_list;
    bool m_enabled = true;
};

} // namespace Velk::Core
