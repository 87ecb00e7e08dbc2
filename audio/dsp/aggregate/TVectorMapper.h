#pragma once

#include "core/containers/IVector.h"
#include "core/containers/TDynamicVector.h"

namespace Velk::Containers {

// A mutable list whose item i is item `index` of another list: channel views
// that narrow, widen or re-route channels without copying. Entries beyond the
// count keep their value, so narrowing and widening back within the capacity
// neither allocates nor loses entries. Entries over read-only lists hand out
// their items for reading only by convention.
template <class T, class TSource = IVector<T>>
class TVectorMapper : public IVector<T>
{
public:
    struct CEntry
    {
        const IConstVector<T>* list = nullptr;
        int32_t index = 0;
    };
    using Entries = Velk::Core::TDynamicVector<CEntry>;

    TVectorMapper() = default;
    TVectorMapper(const TVectorMapper& other) : IConstCount(), IConstVector<T>(), IVector<T>(), m_entries(other.m_entries) {}
    TVectorMapper& operator=(const TVectorMapper& other)
    {
        m_entries = other.m_entries;
        return *this;
    }
    ~TVectorMapper() override {}

    int32_t GetCount() const override { return m_entries.count; }
    const T* GetAt(int32_t i) const override
    {
        const CEntry& e = m_entries.data[i];
        return e.list->GetAt(e.index);
    }
    T* GetAt(int32_t i) override
    {
        const CEntry& e = m_entries.data[i];
        return const_cast<T*>(e.list->GetAt(e.index));
    }

    // New entries past the old capacity are {null, 0}; others keep their value.
    void SetSize(int32_t count, bool releaseMemory)
    {
        if (!releaseMemory && count >= 0 && count <= m_entries.capacity) {
            // Views narrow and widen within their room several times per block.
            m_entries.count = count;
            return;
        }
        const int32_t oldCapacity = m_entries.capacity;
        m_entries.SetSize(count, releaseMemory);
        for (int32_t i = oldCapacity; i < m_entries.capacity; ++i)
            m_entries.data[i] = CEntry();
    }
    void Set(int32_t i, const IConstVector<T>* list, int32_t index)
    {
        m_entries.data[i].list = list;
        m_entries.data[i].index = index;
    }
    const CEntry& GetEntry(int32_t i) const { return m_entries.data[i]; }
    int32_t GetCapacity() const { return m_entries.capacity; }

private:
    Entries m_entries;
};

} // namespace Velk::Containers
