#pragma once

#include "core/ownership/IDestroy.h"

#include <type_traits>

namespace Velk::CoreUtilities {

// What an ownership adapter holds, so that an owner can tell one object
// handed over twice.
class IHeldObject
{
public:
    // The object's full address (null for none).
    virtual const void* GetHeldAddress() const = 0;
    // Lets go of the object without destroying it.
    virtual void ReleaseHeld() = 0;
    virtual ~IHeldObject() = default;
};

// Makes any object destroyable through IDestroy: destroying the adapter
// deletes the object.
template <class T>
class TDestroyAdapter : public Velk::Core::IDestroy, public IHeldObject
{
public:
    explicit TDestroyAdapter(T* object = nullptr)
        : m_object(object)
    {
    }
    TDestroyAdapter(const TDestroyAdapter&) = delete;
    TDestroyAdapter& operator=(const TDestroyAdapter&) = delete;
    ~TDestroyAdapter() override { delete m_object; }

    T* Get() const { return m_object; }

    const void* GetHeldAddress() const override
    {
        if constexpr (std::is_polymorphic_v<T>)
            return m_object ? dynamic_cast<const void*>(m_object) : nullptr;
        else
            return m_object;
    }
    void ReleaseHeld() override { m_object = nullptr; }

private:
    T* m_object;
};

} // namespace Velk::CoreUtilities
