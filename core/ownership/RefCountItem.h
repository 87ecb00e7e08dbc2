#pragma once

#include "core/containers/CCharString.h"
#include "core/ownership/IRefCountItem.h"
#include "core/ownership/OwnedPtr.h"

#include <type_traits>
#include <utility>

namespace Velk::Core {

namespace Detail {
// What a holder policy hands out as T: a CCharString its text (never null),
// an OwnedPtr its pointer or, for reference T, the object.
template <class T, class THolderPolicy>
T GetHeldItem(const THolderPolicy& holder)
{
    if constexpr (std::is_same_v<THolderPolicy, CCharString>)
        return holder.GetString();
    else if constexpr (std::is_reference_v<T>)
        return static_cast<T>(*holder.Get());
    else
        return holder.Get();
}
} // namespace Detail

// Counted item for one thread: a plain count, 1 after creation (the
// creator's reference).
template <class T, class THolderPolicy>
class RefCountItem : public IRefCountItem<T>
{
public:
    template <class... Args>
    explicit RefCountItem(Args&&... args)
        : m_holder(std::forward<Args>(args)...)
    {
    }
    RefCountItem(const RefCountItem&) = delete;
    RefCountItem& operator=(const RefCountItem&) = delete;
    ~RefCountItem() override {}

    int32_t AddRef() override { return ++m_count; }

    int32_t Release() override
    {
        const int32_t count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }

    int32_t GetRefCount() const override { return m_count; }
    T GetItem() const override { return Detail::GetHeldItem<T>(m_holder); }

    const THolderPolicy& GetHolder() const { return m_holder; }

private:
    THolderPolicy m_holder;
    int32_t m_count = 1;
};

} // namespace Velk::Core
