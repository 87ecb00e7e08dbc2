#pragma once

#include "core/containers/IConstVector.h"
#include "core/containers/IVector.h"
#include "core/containers/TDynamicVector.h"

namespace Velk::CoreUtilities {

// Offers a vector of implementation objects as an IConstVector or IVector of
// the interface they are seen as. The owner sizes the storage and fills its
// elements; the collection offers no insertion.
template <class TImpl,
          class TInterface,
          class TVectorInterface = Velk::Containers::IConstVector<TInterface>,
          class TStorage = Velk::Core::TDynamicVector<TImpl,
                                                      Velk::Core::CStepGrowthStrategy,
                                                      Velk::Core::TEqualOperatorCopier<TImpl>>>
class TDynamicCollection : public TVectorInterface
{
public:
    using Storage = TStorage;

    TDynamicCollection() = default;
    TDynamicCollection(const TDynamicCollection& other)
        : m_storage(other.m_storage)
    {
    }
    TDynamicCollection& operator=(const TDynamicCollection& other)
    {
        m_storage = other.m_storage;
        return *this;
    }
    ~TDynamicCollection() override {}

    int32_t GetCount() const override { return m_storage.count; }

    const TInterface* GetAt(int32_t index) const override
    {
        return m_storage.data ? static_cast<const TInterface*>(&m_storage.data[index]) : nullptr;
    }

    // Overrides IVector's mutable form when the collection offers one.
    TInterface* GetAt(int32_t index)
    {
        return m_storage.data ? static_cast<TInterface*>(&m_storage.data[index]) : nullptr;
    }

    TStorage& GetStorage() { return m_storage; }
    const TStorage& GetStorage() const { return m_storage; }

protected:
    TStorage m_storage;
};

} // namespace Velk::CoreUtilities
