#include "core/ownership/CDeferredDeletions.h"

namespace Velk::Core {

namespace {
// A plain pointer: nothing to construct or destroy per thread.
thread_local CDeferredDeletions* t_list = nullptr;
} // namespace

CDeferredDeletions::~CDeferredDeletions()
{
    DeleteAll();
}

void CDeferredDeletions::Push(CDeferredDeletable* object)
{
    if (!object)
        return;
    CDeferredDeletable* head = m_head.load(std::memory_order_relaxed);
    do {
        object->m_nextDeferred = head;
    } while (!m_head.compare_exchange_weak(head, object, std::memory_order_release, std::memory_order_relaxed));
}

int32_t CDeferredDeletions::DeleteAll()
{
    int32_t count = 0;
    // The whole chain at once: pushes meanwhile start a new one, and no node is
    // ever taken alone, so the exchange cannot be fooled by a reused address.
    while (CDeferredDeletable* node = m_head.exchange(nullptr, std::memory_order_acquire)) {
        while (node) {
            CDeferredDeletable* next = node->m_nextDeferred;
            delete node;
            node = next;
            ++count;
        }
    }
    return count;
}

CDeferredDeletions::CThreadScope::CThreadScope(CDeferredDeletions& list)
    : m_previous(t_list)
{
    t_list = &list;
}

CDeferredDeletions::CThreadScope::~CThreadScope()
{
    t_list = m_previous;
}

void CDeferredDeletions::Delete(CDeferredDeletable* object)
{
    if (CDeferredDeletions* list = t_list)
        list->Push(object);
    else
        delete object;
}

CDeferredDeletions* CDeferredDeletions::GetThreadList()
{
    return t_list;
}

} // namespace Velk::Core
