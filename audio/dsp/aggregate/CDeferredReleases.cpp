#include "audio/dsp/aggregate/CDeferredReleases.h"

namespace Velk::Audio::DSP {

void CDeferredReleases::Reserve(int32_t capacity)
{
    Drain();
    if (capacity <= int32_t(m_capacity))
        return;
    m_entries.reset(new CEntry[size_t(capacity)]);
    m_capacity = uint32_t(capacity);
    m_head.store(0);
    m_tail.store(0);
}

bool CDeferredReleases::Push(void* item, void (*release)(void*))
{
    const uint32_t head = m_head.load(std::memory_order_relaxed);
    const uint32_t tail = m_tail.load(std::memory_order_acquire);
    if (m_capacity == 0 || head - tail >= m_capacity)
        return false;
    m_entries[head % m_capacity] = CEntry {item, release};
    m_head.store(head + 1, std::memory_order_release);
    return true;
}

int32_t CDeferredReleases::Drain()
{
    int32_t count = 0;
    uint32_t tail = m_tail.load(std::memory_order_relaxed);
    const uint32_t head = m_head.load(std::memory_order_acquire);
    while (tail != head) {
        CEntry e = m_entries[tail % m_capacity];
        e.release(e.item);
        ++tail;
        ++count;
        m_tail.store(tail, std::memory_order_release);
    }
    return count;
}

int32_t CDeferredReleases::GetPendingCount() const
{
    return int32_t(m_head.load() - m_tail.load());
}

template <class X>
void CDeferredReleases::ReleaseItems(TItemValues<X>& values)
{
    using Item = Velk::Core::IRefCountItem<X>;
    auto& storage = values.GetStorage();
    for (int32_t i = 0; i < storage.count; ++i) {
        Item* item = storage.data[i].Get();
        if (!item)
            continue;
        if (item->GetRefCount() > 1) {
            storage.data[i].Reset(); // someone else keeps it alive
            continue;
        }
        // The slot holds the last reference: move it to the queue instead.
        item->AddRef();
        storage.data[i].Reset();
        if (!Push(item, [](void* p) { static_cast<Item*>(p)->Release(); }))
            item->Release(); // queue full: free here rather than leak
    }
}

void CDeferredReleases::ReleaseValues(CFilterProperties& set)
{
    ReleaseItems(set.m_strings);
    ReleaseItems(set.m_curves);
    ReleaseItems(set.m_surfaces);
    ReleaseItems(set.m_customProperties);
}

} // namespace Velk::Audio::DSP
