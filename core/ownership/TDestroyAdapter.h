#pragma once

#include "core/ownership/IDestroy.h"

namespace Velk::CoreUtilities {

// Makes any object destroyable through IDestroy: destroying the adapter
// deletes the object.
template <class T>
class TDestroyAdapter : public Velk::Core::IDestroy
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

private:
    T* m_object;
};

} // namespace Velk::CoreUtilities
