#include "core/system/CMTEventProvider.h"

namespace Velk::System {

using Velk::Core::CScopedLock;

CMTEventProvider::CMTEventProvider() = default;

CMTEventProvider::~CMTEventProvider()
{
    // Waits for a notification in progress on another thread.
    CScopedLock lock(m_lock);
}

void CMTEventProvider::AddListener(Velk::Core::ICommand* command)
{
    CScopedLock lock(m_lock);
    CEventProvider::AddListener(command);
}

void CMTEventProvider::AddListener(Velk::Core::INotify* listener)
{
    CScopedLock lock(m_lock);
    CEventProvider::AddListener(listener);
}

void CMTEventProvider::RemoveListener(Velk::Core::ICommand* command)
{
    CScopedLock lock(m_lock);
    CEventProvider::RemoveListener(command);
}

void CMTEventProvider::RemoveListener(Velk::Core::INotify*& listener, bool deleteListener)
{
    CScopedLock lock(m_lock);
    CEventProvider::RemoveListener(listener, deleteListener);
}

void CMTEventProvider::RemoveListener(Velk::Core::ICommand*& command, bool deleteListener)
{
    CScopedLock lock(m_lock);
    CEventProvider::RemoveListener(command, deleteListener);
}

void CMTEventProvider::EnableNotifications(bool enabled)
{
    CScopedLock lock(m_lock);
    CEventProvider::EnableNotifications(enabled);
}

bool CMTEventProvider::AreNotificationsEnabled() const
{
    CScopedLock lock(m_lock);
    return CEventProvider::AreNotificationsEnabled();
}

void CMTEventProvider::Notify()
{
    CScopedLock lock(m_lock);
    CEventProvider::Notify();
}

int CMTEventProvider::GetListenerCount() const
{
    CScopedLock lock(m_lock);
    return CEventProvider::GetListenerCount();
}

} // namespace Velk::System
