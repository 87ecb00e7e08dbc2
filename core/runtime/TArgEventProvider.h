#pragma once

// Event providers whose listeners receive an argument. They follow the rules
// of Velk::Core::CEventProvider: registration order, removal of any entry
// during a notification, nested notifications skip entries whose call is in
// progress, registrations are not owned.

#include "core/events/TIArgCommand.h"

#include <list>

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
    TArgEventProvider() : m_next(m_entries.end()) {}
    TArgEventProvider(const TArgEventProvider&) = delete;
    TArgEventProvider& operator=(const TArgEventProvider&) = delete;
    ~TArgEventProvider() override = default;

    void AddListener(TIArgCommand<A>* command) override { Append(nullptr, command); }
    void AddListener(TIArgNotify<A>* listener) override { Append(listener, nullptr); }

    void RemoveListener(TIArgCommand<A>* command) override
    {
        if (command)
            Remove(nullptr, command);
    }

    void RemoveListener(TIArgNotify<A>*& listener, bool deleteListener) override
    {
        if (!listener)
            return;
        Remove(listener, nullptr);
        if (deleteListener) {
            TIArgNotify<A>* doomed = listener;
            listener = nullptr;
            delete doomed;
        }
    }

    void RemoveListener(TIArgCommand<A>*& command, bool deleteListener) override
    {
        if (!command)
            return;
        Remove(nullptr, command);
        if (deleteListener) {
            TIArgCommand<A>* doomed = command;
            command = nullptr;
            delete doomed;
        }
    }

    virtual void EnableNotifications(bool enabled) { m_enabled = enabled; }
    virtual bool AreNotificationsEnabled() const { return m_enabled; }
    virtual int GetListenerCount() const { return int(m_entries.size()); }

    void Notify(A argument) override
    {
        if (!m_enabled)
            return;

        Frame frame {m_current, m_frames};
        m_frames = &frame;

        // Restores the outer state also when a listener throws.
        struct Guard
        {
            TArgEventProvider& provider;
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
                entry->listener->Notify(argument);
            else
                entry->command->Execute(argument);
            if (m_current)
                m_current->busy = false;
        }
        guard.completed = true;
    }

private:
    struct Entry
    {
        TIArgNotify<A>* listener;
        TIArgCommand<A>* command;
        bool busy;
    };
    using EntryList = std::list<Entry>;

    struct Frame
    {
        Entry* saved;
        Frame* outer;
    };

    void Append(TIArgNotify<A>* listener, TIArgCommand<A>* command)
    {
        if (listener || command)
            m_entries.push_back(Entry {listener, command, false});
    }

    void Remove(TIArgNotify<A>* listener, TIArgCommand<A>* command)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->listener != listener || it->command != command)
                continue;
            Entry* entry = &*it;
            if (m_current == entry)
                m_current = nullptr;
            for (Frame* frame = m_frames; frame; frame = frame->outer)
                if (frame->saved == entry)
                    frame->saved = nullptr;
            if (m_next == it)
                ++m_next;
            m_entries.erase(it);
            return;
        }
    }

    EntryList m_entries;
    typename EntryList::iterator m_next;
    Entry* m_current = nullptr;
    bool m_enabled = true;
    Frame* m_frames = nullptr;
};

} // namespace Velk::Core
