#include "core/events/CEventProvider.h"

namespace Velk::Core {

CEventProvider::CEventProvider()
    : m_next(m_entries.end())
{
}

CEventProvider::~CEventProvider() = default;

void CEventProvider::AddListener(ICommand* command)
{
    Append(nullptr, command);
}

void CEventProvider::AddListener(INotify* listener)
{
    Append(listener, nullptr);
}

void CEventProvider::RemoveListener(ICommand* command)
{
    if (command)
        Remove(nullptr, command);
}

void CEventProvider::RemoveListener(INotify*& listener, bool deleteListener)
{
    if (!listener)
        return;
    Remove(listener, nullptr);
    if (deleteListener) {
        INotify* doomed = listener;
        listener = nullptr;
        delete doomed;
    }
}

void CEventProvider::RemoveListener(ICommand*& command, bool deleteListener)
{
    if (!command)
        return;
    Remove(nullptr, command);
    if (deleteListener) {
        ICommand* doomed = command;
        command = nullptr;
        delete doomed;
    }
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
    return int(m_entries.size());
}

void CEventProvider::Append(INotify* listener, ICommand* command)
{
    if (!listener && !command)
        return;
    // A running pass whose next position is the end has already decided that
    // nothing follows; std::list keeps that decision (end() stays end()).
    m_entries.push_back(Entry {listener, command, false});
}

bool CEventProvider::Remove(INotify* listener, ICommand* command)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->listener != listener || it->command != command)
            continue;
        Entry* entry = &*it;
        if (m_current == entry)
            m_current = nullptr;
        // Outer notifications in progress must not touch the freed entry
        // when they resume.
        for (Frame* frame = m_frames; frame; frame = frame->outer)
            if (frame->saved == entry)
                frame->saved = nullptr;
        if (m_next == it)
            ++m_next;
        m_entries.erase(it);
        return true;
    }
    return false;
}

void CEventProvider::Notify()
{
    if (!m_enabled)
        return;

    Frame frame {m_current, m_frames};
    m_frames = &frame;

    // Restores the outer state also when a listener throws: the entry being
    // called is released and the pass ends.
    struct Guard
    {
        CEventProvider& provider;
        Frame& frame;
        bool completed = false;
        ~Guard()
        {
            if (!completed) {
                if (provider.m_current)
                    provider.m_current->busy = false;
                provider.m_next = provider.m_entries.end();
            }
            provider.m_current = frame.saved;
            provider.m_frames = frame.outer;
        }
    } guard {*this, frame};

    m_next = m_entries.begin();
    while (m_next != m_entries.end()) {
        Entry* entry = &*m_next;
        m_current = entry;
        ++m_next;
        if (entry->busy)
            continue;
        entry->busy = true;
        if (entry->listener)
            entry->listener->Notify();
        else
            entry->command->Execute();
        if (m_current)
            m_current->busy = false;
    }
    guard.completed = true;
}

} // namespace Velk::Core
