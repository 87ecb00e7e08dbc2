#pragma once

#include "core/ownership/IVoid.h"

#include <cstdint>
#include <utility>

namespace Velk::Core {

// Holds an object that it either owns (owned 1: deleted with the holder or
// on reset) or only references (owned 0). After a reset the holder is empty
// and owning.
template <class T>
class TOwnership : public virtual IVoid
{
public:
    TOwnership(T* object = nullptr, bool owned = true)
        : m_object(object)
        , m_owned(owned ? 1 : 0)
    {
    }

    TOwnership(const TOwnership&) = delete;
    TOwnership& operator=(const TOwnership&) = delete;

    TOwnership(TOwnership&& other) noexcept
        : m_object(other.m_object)
        , m_owned(other.m_owned)
    {
        other.m_object = nullptr;
        other.m_owned = 1;
    }

    TOwnership& operator=(TOwnership&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_object = other.m_object;
            m_owned = other.m_owned;
            other.m_object = nullptr;
            other.m_owned = 1;
        }
        return *this;
    }

    ~TOwnership() override { Reset(); }

    // Deletes an owned object, then leaves the holder empty and owning.
    void Reset()
    {
        T* object = m_object;
        const bool owned = m_owned == 1;
        m_object = nullptr;
        m_owned = 1;
        if (owned && object)
            delete object;
    }

    // Replaces the held pair, deleting the previous object when it was owned.
    // Holding the same object again only updates the flag.
    void Set(T* object, bool owned)
    {
        if (object != m_object)
            Reset();
        m_object = object;
        m_owned = owned ? 1 : 0;
    }

    // Gives the object up without deleting it; the holder becomes empty.
    T* Detach()
    {
        T* object = m_object;
        m_object = nullptr;
        m_owned = 1;
        return object;
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool IsOwned() const { return m_owned == 1; }

    void* GetVoid() override { return const_cast<void*>(static_cast<const void*>(m_object)); }
    const void* GetVoid() const override { return m_object; }

private:
    T* m_object;
    int32_t m_owned;
};

} // namespace Velk::Core
