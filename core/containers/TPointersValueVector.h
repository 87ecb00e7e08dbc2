#pragma once

#include "core/containers/IConstValueVector.h"
#include "core/containers/TDynamicVector.h"

namespace Velk::Containers {

// Hands out the objects behind a vector of pointers as references (TRef, for
// example const IFunction&). The objects are not owned.
template <class TObject, class TRef = const TObject&>
class TPointersValueVector : public IConstValueVector<TRef>
{
public:
    using Storage = Velk::Core::TDynamicVector<TObject*>;

    explicit TPointersValueVector(int32_t count = 0)
        : m_storage(count)
    {
    }
    TPointersValueVector(const TPointersValueVector& other)
        : m_storage(other.m_storage)
    {
    }
    TPointersValueVector& operator=(const TPointersValueVector& other)
    {
        m_storage = other.m_storage;
        return *this;
    }
    ~TPointersValueVector() override {}

    int32_t GetCount() const override { return m_storage.count; }
    TRef GetValue(int32_t index) const override { return *m_storage.data[index]; }

    void SetCount(int32_t count) { m_storage.SetSize(count, true); }
    void SetPointer(int32_t index, TObject* object) { m_storage.data[index] = object; }
    TObject* GetPointer(int32_t index) const { return m_storage.data[index]; }

    Storage& GetStorage() { return m_storage; }
    const Storage& GetStorage() const { return m_storage; }

private:
    Storage m_storage;
};

} // namespace Velk::Containers
