#pragma once

#include "core/ownership/IRefCountItem.h"

namespace Velk::Core {

// Holds one reference on a counted item. Assignment takes the new reference
// before dropping the old one, so self-assignment is safe.
template <class X>
class RefCountItemPtr
{
public:
    using Item = IRefCountItem<X>;

    RefCountItemPtr(Item* item = nullptr)
        : m_item(item)
    {
        if (m_item)
            m_item->AddRef();
    }

    RefCountItemPtr(const RefCountItemPtr& other)
        : RefCountItemPtr(other.m_item)
    {
    }

    RefCountItemPtr(RefCountItemPtr&& other) noexcept
        : m_item(other.m_item)
    {
        other.m_item = nullptr;
    }

    ~RefCountItemPtr() { Reset(); }

    RefCountItemPtr& operator=(Item* item)
    {
        if (item)
            item->AddRef();
        Item* old = m_item;
        m_item = item;
        if (old)
            old->Release();
        return *this;
    }

    RefCountItemPtr& operator=(const RefCountItemPtr& other) { return *this = other.m_item; }

    RefCountItemPtr& operator=(RefCountItemPtr&& other) noexcept
    {
        if (this != &other) {
            Item* old = m_item;
            m_item = other.m_item;
            other.m_item = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }

    // Takes over the caller's reference without adding one.
    void Attach(Item* item)
    {
        Item* old = m_item;
        m_item = item;
        if (old)
            old->Release();
    }

    // Drops the held reference and leaves the pointer null.
    void Reset()
    {
        Item* old = m_item;
        m_item = nullptr;
        if (old)
            old->Release();
    }

    Item* Get() const { return m_item; }
    Item* operator->() const { return m_item; }
    Item& operator*() const { return *m_item; }
    explicit operator bool() const { return m_item != nullptr; }
    bool operator==(const RefCountItemPtr& other) const { return m_item == other.m_item; }
    bool operator==(const Item* item) const { return m_item == item; }

private:
    Item* m_item;
};

} // namespace Velk::Core
