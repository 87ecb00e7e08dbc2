#pragma once

#include <list>

namespace Velk::Core {

// The registrations of an event provider and the walk that calls them, shared by the
// providers with and without an argument. Registration order; any entry may be removed
// during a walk; a nested walk skips entries whose call is in progress. Registrations
// are not owned.
template <class Listener, class Command>
class TNotificationList
{
public:
    TNotificationList() : m_next(m_entries.end()) {}
    TNotificationList(const TNotificationList&) = delete;
    TNotificationList& operator=(const TNotificationList&) = delete;

    void Append(Listener* listener, Command* command)
    {
        // A running walk whose next position is the end has already decided that
        // nothing follows; std::list keeps that decision (end() stays end()).
        if (listener || command)
            m_entries.push_back(Entry {listener, command, false});
    }

    bool Remove(Listener* listener, Command* command)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->listener != listener || it->command != command)
                continue;
            Entry* entry = &*it;
            if (m_current == entry)
                m_current = nullptr;
            // Outer walks in progress must not touch the freed entry when they resume.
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

    int GetCount() const { return int(m_entries.size()); }

    // Calls call(listener, command) for each entry not already in a call; exactly one
    // of the two is set.
    template <class Call>
    void Walk(Call&& call)
    {
        Frame frame {m_current, m_frames};
        m_frames = &frame;

        // Restores the outer state also when a listener throws: the entry being
        // called is released and the walk ends.
        struct Guard
        {
            TNotificationList& list;
            Frame& frame;
            bool completed = false;
            ~Guard()
            {
                if (!completed) {
                    if (list.m_current)
                        list.m_current->busy = false;
                    list.m_next = list.m_entries.end();
                }
                list.m_current = frame.saved;
                list.m_frames = frame.outer;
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
            call(entry->listener, entry->command);
            if (m_current)
                m_current->busy = false;
        }
        guard.completed = true;
    }

private:
    struct Entry
    {
        Listener* listener;
        Command* command;
        bool busy;
    };
    using EntryList = std::list<Entry>;

    // Saved current entries of the walks in progress below the innermost one, so that
    // removal can clear them too.
    struct Frame
    {
        Entry* saved;
        Frame* outer;
    };

    EntryList m_entries;
    typename EntryList::iterator m_next;
    Entry* m_current = nullptr;
    Frame* m_frames = nullptr;
};

// Clears a caller's pointer before deleting what it pointed to, so that a destructor
// reaching back finds it gone.
template <class T>
void ClearAndDelete(T*& pointer)
{
    T* doomed = pointer;
    pointer = nullptr;
    delete doomed;
}

} // namespace Velk::Core
