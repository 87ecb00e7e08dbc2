#pragma once

#include "core/ownership/CDeferredDeletions.h"
#include "core/ownership/RefCountItem.h"

#include <atomic>

namespace Velk::Core {

// Counted item whose references may be taken and dropped on any thread: the
// count changes atomically and the last Release destroys the item on the
// thread that makes it, unless that thread defers its deletions (the audio
// thread does, see CDeferredDeletions). The held object itself is not guarded.
template <class T, class THolderPolicy>
class MTRefCountItem : public IRefCountItem<T>, private CDeferredDeletable
{
public:
    template <class... Args>
    explicit MTRefCountItem(Args&&... args)
        : m_holder(std::forward<Args>(args)...)
    {
    }
    MTRefCountItem(const MTRefCountItem&) = delete;
    MTRefCountItem& operator=(const MTRefCountItem&) = delete;
    ~MTRefCountItem() override {}

    int32_t AddRef() override { return m_count.fetch_add(1, std::memory_order_seq_cst) + 1; }

    int32_t Release() override
    {
        const int32_t before = m_count.fetch_sub(1, std::memory_order_seq_cst);
        if (before == 1)
            CDeferredDeletions::Delete(this);
        return before - 1;
    }

    int32_t GetRefCount() const override { return m_count.load(std::memory_order_seq_cst); }
    T GetItem() const override { return Detail::GetHeldItem<T>(m_holder); }

    const THolderPolicy& GetHolder() const { return m_holder; }

private:
    THolderPolicy m_holder;
    std::atomic<int32_t> m_count {1};
};

} // namespace Velk::Core
