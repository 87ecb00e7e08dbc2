#pragma once

#include "core/containers/CCharString.h"
#include "core/containers/IValueVector.h"
#include "core/containers/TDynamicVector.h"
#include "core/ownership/RefCountItemPtr.h"

#include <type_traits>

namespace Velk::Containers {

// How a value of type T is stored in and read back from one holder.
template <class THolder, class T>
struct TValueHolderTraits;

// The caller's pointer itself is stored: neither copied nor freed.
template <>
struct TValueHolderTraits<const char*, const char*>
{
    static const char* Get(const char* const& holder) { return holder; }
    static void Set(const char*& holder, const char* value) { holder = value; }
};

// A copy of the text is stored; a null text empties the element.
template <>
struct TValueHolderTraits<Velk::Core::CCharString, const char*>
{
    static const char* Get(const Velk::Core::CCharString& holder) { return holder.GetString(); }
    static void Set(Velk::Core::CCharString& holder, const char* value) { holder = value; }
};

// A counted item, handed out as a reference (the element must hold one).
template <class X>
struct TValueHolderTraits<Velk::Core::RefCountItemPtr<X>, Velk::Core::IRefCountItem<X>&>
{
    static Velk::Core::IRefCountItem<X>& Get(const Velk::Core::RefCountItemPtr<X>& holder) { return *holder.Get(); }
    static void Set(Velk::Core::RefCountItemPtr<X>& holder, Velk::Core::IRefCountItem<X>& value) { holder = &value; }
};

// A counted item, handed out as a pointer (null when the element holds none).
template <class X>
struct TValueHolderTraits<Velk::Core::RefCountItemPtr<X>, Velk::Core::IRefCountItem<X>*>
{
    static Velk::Core::IRefCountItem<X>* Get(const Velk::Core::RefCountItemPtr<X>& holder) { return holder.Get(); }
    static void Set(Velk::Core::RefCountItemPtr<X>& holder, Velk::Core::IRefCountItem<X>* value) { holder = value; }
};

// An IValueVector of T over a vector of holders, one per element.
template <class T, class THolder>
class ValueVector : public IValueVector<T>
{
public:
    using Traits = TValueHolderTraits<THolder, T>;
    using Storage = Velk::Core::TDynamicVector<THolder>;

    explicit ValueVector(int32_t count = 0)
        : m_storage(count)
    {
    }
    ValueVector(const ValueVector& other)
        : m_storage(other.m_storage)
    {
    }
    ValueVector& operator=(const ValueVector& other)
    {
        m_storage = other.m_storage;
        return *this;
    }
    ~ValueVector() override {}

    // Elements dropped by a shrink let go of what they hold at once rather
    // than when the slot is reused.
    void SetCount(int32_t count)
    {
        if constexpr (!std::is_trivially_copyable_v<THolder>) {
            for (int32_t i = count < 0 ? 0 : count; i < m_storage.count; ++i)
                m_storage.data[i] = THolder();
        }
        m_storage.SetSize(count, true);
    }

    int32_t GetCount() const override { return m_storage.count; }
    T GetValue(int32_t index) const override { return Traits::Get(m_storage.data[index]); }
    void SetValue(int32_t index, T value) override { Traits::Set(m_storage.data[index], value); }

    Storage& GetStorage() { return m_storage; }
    const Storage& GetStorage() const { return m_storage; }

private:
    Storage m_storage;
};

} // namespace Velk::Containers
