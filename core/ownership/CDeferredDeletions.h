#pragma once

#include <atomic>
#include <cstdint>

namespace Velk::Core {

// An object whose deletion may have to wait: its last reference can go on a
// thread that must not free memory (the audio thread). It carries the link
// that queues it, so that queueing never allocates.
class CDeferredDeletable
{
public:
    CDeferredDeletable() = default;
    CDeferredDeletable(const CDeferredDeletable&) = delete;
    CDeferredDeletable& operator=(const CDeferredDeletable&) = delete;
    virtual ~CDeferredDeletable() = default;

private:
    friend class CDeferredDeletions;
    CDeferredDeletable* m_nextDeferred = nullptr;
};

// Objects that threads hand over instead of deleting them, deleted later by a
// thread that may block. Pushing is lock-free and allocates nothing, so the
// list is never full.
class CDeferredDeletions
{
public:
    CDeferredDeletions() = default;
    CDeferredDeletions(const CDeferredDeletions&) = delete;
    CDeferredDeletions& operator=(const CDeferredDeletions&) = delete;
    // Deletes what is left: no thread may defer to the list any more.
    ~CDeferredDeletions();

    // Any thread, any number at once.
    void Push(CDeferredDeletable* object);
    // One thread at a time, and not one inside a scope of this list: deletes
    // everything pushed so far (and what those deletions push); returns how many.
    int32_t DeleteAll();
    bool IsEmpty() const { return m_head.load(std::memory_order_acquire) == nullptr; }

    // While a scope lives on a thread, the objects deleted through Delete on
    // that thread go to the list. Scopes nest; the innermost one counts.
    class CThreadScope
    {
    public:
        explicit CThreadScope(CDeferredDeletions& list);
        ~CThreadScope();
        CThreadScope(const CThreadScope&) = delete;
        CThreadScope& operator=(const CThreadScope&) = delete;

    private:
        CDeferredDeletions* m_previous;
    };

    // Deletes the object now, or pushes it to the calling thread's list.
    static void Delete(CDeferredDeletable* object);
    // The calling thread's list, or null when it deletes at once.
    static CDeferredDeletions* GetThreadList();

private:
    std::atomic<CDeferredDeletable*> m_head {nullptr};
};

} // namespace Velk::Core
