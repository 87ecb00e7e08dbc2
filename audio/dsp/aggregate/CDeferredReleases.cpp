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
void CDeferredReleases::ReleaseItem(Velk::Core::RefCountItemPtr<X>& slot)
{
    using Item = Velk::Core::IRefCountItem<X>;
    Item* item = slot.Get();
    if (!item)
        return;
    // A count above 1 does not make a release here safe: another thread may
    // drop its reference at the same moment, leaving this one the last. The
    // reference therefore moves to the queue whatever the count.
    item->AddRef();
    slot.Reset(); // cannot free: the reference taken above remains
    if (Push(item, [](void* p) { static_cast<Item*>(p)->Release(); }))
        return;
    item->Release(); // queue full: let go here rather than leak
}

template <class X>
void CDeferredReleases::ReleaseItems(TItemValues<X>& values)
{
    auto& storage = values.GetStorage();
    for (int32_t i = 0; i < storage.count; ++i)
        ReleaseItem(storage.data[i]);
}

template <class X>
void CDeferredReleases::ReleaseSharedItems(TItemValues<X>& first, TItemValues<X>& second)
{
    // A slot whose item the same slot of the other set also holds is let go
    // at once: that other reference is this thread's and outlives the release.
    auto& a = first.GetStorage();
    const auto& b = second.GetStorage();
    for (int32_t i = 0; i < a.count; ++i) {
        if (i < b.count && a.data[i].Get() && a.data[i].Get() == b.data[i].Get())
            a.data[i].Reset();
    }
}

void CDeferredReleases::ReleaseValues(CFilterProperties& set)
{
    ReleaseItems(set.m_strings);
    ReleaseItems(set.m_curves);
    ReleaseItems(set.m_surfaces);
    ReleaseItems(set.m_customProperties);
}

void CDeferredReleases::ReleaseAllValues(CFilterPropertiesVariations& pair)
{
    CFilterProperties& current = pair.GetCurrentSet();
    CFilterProperties& pending = pair.GetPendingSet();
    ReleaseSharedItems(current.m_strings, pending.m_strings);
    ReleaseSharedItems(current.m_curves, pending.m_curves);
    ReleaseSharedItems(current.m_surfaces, pending.m_surfaces);
    ReleaseSharedItems(current.m_customProperties, pending.m_customProperties);
    ReleaseValues(current);
    ReleaseValues(pending);
}

} // namespace Velk::Audio::DSP
