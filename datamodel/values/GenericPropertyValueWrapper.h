#pragma once

#include "core/ownership/MTRefCountItem.h"
#include "core/ownership/OwnedPtr.h"
#include "datamodel/objects/IDynamicPropertyValue.h"
#include "math/functions/IFunction.h"

namespace Velk::DataModel::Objects {

template <class T>
struct TGenericPropertyValueIds;

template <>
struct TGenericPropertyValueIds<Velk::Math::IFunction>
{
    static constexpr const char* ClassId = "{60E838D9-DCCA-411A-ACB4-8467D45379C0}";
};

template <>
struct TGenericPropertyValueIds<Velk::Math::IBinaryFunction>
{
    static constexpr const char* ClassId = "{07CCE9DC-E06A-43B9-B552-9D297CC5ED98}";
};

// A custom property value holding a math function (T = IFunction or
// IBinaryFunction). Clones share the function through a thread-safe counted
// holder; reading a stored value always makes a new holder, so earlier clones
// keep the old function. Saved as "object": the function as a typed object.
template <class T>
class GenericPropertyValueWrapper : public virtual IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = TGenericPropertyValueIds<T>::ClassId;
    using Holder = Velk::Core::MTRefCountItem<T&, Velk::Core::OwnedPtr<T>>;

    GenericPropertyValueWrapper() = default;
    // Wraps a clone of the function.
    explicit GenericPropertyValueWrapper(const T& function);
    // Shares the other's holder.
    GenericPropertyValueWrapper(const GenericPropertyValueWrapper& other);
    GenericPropertyValueWrapper& operator=(const GenericPropertyValueWrapper&) = delete;
    ~GenericPropertyValueWrapper() override;

    // IDynamicObject: its own class id gives the wrapper, the function's
    // interface id the function (null when empty).
    void* GetInterface(const char* interfaceId) override;
    const void* GetConstInterface(const char* interfaceId) const override;

    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    IDynamicPropertyValue* Clone() const override { return new GenericPropertyValueWrapper(*this); }
    // Only a wrapper sharing the very same holder is equal.
    bool IsEqual(const IDynamicPropertyValue* other) const override;

    T* GetFunction() const { return m_holder ? &m_holder->GetItem() : nullptr; }
    const Velk::Core::IRefCountItem<T&>* GetHolder() const { return m_holder; }

private:
    // Takes ownership of the function (null empties the wrapper).
    void ReplaceFunction(T* function);

    Holder* m_holder = nullptr;
};

using CFunctionPropertyValue = GenericPropertyValueWrapper<Velk::Math::IFunction>;
using CBinaryFunctionPropertyValue = GenericPropertyValueWrapper<Velk::Math::IBinaryFunction>;

extern template class GenericPropertyValueWrapper<Velk::Math::IFunction>;
extern template class GenericPropertyValueWrapper<Velk::Math::IBinaryFunction>;

} // namespace Velk::DataModel::Objects
