#include "core/events/CEventProvider.h"

#include "core/events/NotificationScope.h"

namespace Velk::Core {

CEventProvider::CEventProvider() = default;

CEventProvider::~CEventProvider() = default;

void CEventProvider::AddListener(ICommand* command)
{
    m_list.Append(nullptr, command);
}

void CEventProvider::AddListener(INotify* listener)
{
    m_list.Append(listener, nullptr);
}

void CEventProvider::RemoveListener(ICommand* command)
{
    if (command)
        m_list.Remove(nullptr, command);
}

void CEventProvider::RemoveListener(INotify*& listener, bool deleteListener)
{
    if (!listener)
        return;
    m_list.Remove(listener, nullptr);
    if (deleteListener)
        ClearAndDelete(listener);
}

void CEventProvider::RemoveListener(ICommand*& command, bool deleteListener)
{
    if (!command)
        return;
    m_list.Remove(nullptr, command);
    if (deleteListener)
        ClearAndDelete(command);
}

void CEventProvider::EnableNotifications(bool enabled)
{
    m_enabled = enabled;
}

bool CEventProvider::AreNotificationsEnabled() const
{
    return m_enabled;
}

int CEventProvider::GetListenerCount() const
{
    return m_list.GetCount();
}

void CEventProvider::Notify()
{
    if (!m_enabled)
        return;
    const CNotificationScope telling;
    m_list.Walk([](INotify* listener, ICommand* command) {
        if (listener)
            listener->Notify();
        else
            command->Execute();
    });
}

} // namespace Velk::Core
