#pragma once

#include "core/containers/IConstVector.h"

#include <cstdint>
#include <memory>

namespace Velk::CoreUtilities {

// A collection of a count of items fixed at construction, each allocated on
// its own and owned by the collection; an empty slot reads as null.
template <class TImpl, class TInterface, class TVector = Velk::Containers::IConstVector<TInterface>>
class TCollection : public TVector
{
public:
    // Each item is copied from the matching source item when a source is
    // given, else default-constructed. A failure releases what was built.
    explicit TCollection(int32_t count = 0, const TImpl* source = nullptr)
        : m_count(count > 0 ? count : 0), m_items(new std::unique_ptr<TImpl>[size_t(m_count)])
    {
        for (int32_t i = 0; i < m_count; ++i)
            m_items[size_t(i)].reset(source ? new TImpl(source[i]) : new TImpl());
    }
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;
    ~TCollection() override {}

    int32_t GetCount() const override { return m_count; }
    const TInterface* GetAt(int32_t index) const override { return m_items[size_t(index)].get(); }
    TInterface* GetAt(int32_t index) { return m_items[size_t(index)].get(); }
    TImpl* GetItem(int32_t index) { return m_items[size_t(index)].get(); }

private:
    int32_t m_count;
    std::unique_ptr<std::unique_ptr<TImpl>[]> m_items;
};

} // namespace Velk::CoreUtilities
