#include "datamodel/values/GenericPropertyValueWrapper.h"

#include "core/runtime/TStaticFactory.h"
#include "core/serialization/CTypeSerializer.h"

#include <cstring>

namespace Velk::DataModel::Objects {

namespace {

bool SameId(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace

template <class T>
GenericPropertyValueWrapper<T>::GenericPropertyValueWrapper(const T& function)
    : m_holder(new Holder(function.Clone()))
{
}

template <class T>
GenericPropertyValueWrapper<T>::GenericPropertyValueWrapper(const GenericPropertyValueWrapper& other)
    : m_holder(other.m_holder)
{
    if (m_holder)
        m_holder->AddRef();
}

template <class T>
GenericPropertyValueWrapper<T>::~GenericPropertyValueWrapper()
{
    if (m_holder)
        m_holder->Release();
}

template <class T>
void* GenericPropertyValueWrapper<T>::GetInterface(const char* interfaceId)
{
    return const_cast<void*>(GetConstInterface(interfaceId));
}

template <class T>
const void* GenericPropertyValueWrapper<T>::GetConstInterface(const char* interfaceId) const
{
    if (SameId(interfaceId, ClassId))
        return static_cast<const IDynamicPropertyValue*>(this);
    if (SameId(interfaceId, T::InterfaceId))
        return GetFunction();
    return nullptr;
}

template <class T>
bool GenericPropertyValueWrapper<T>::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    Velk::Serialization::CTypeSerializer function(GetFunction());
    return stream.WriteObject("object", function);
}

template <class T>
bool GenericPropertyValueWrapper<T>::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    const bool partial = stream.IsIncremental();
    Velk::Serialization::CTypeDeSerializerTester tester;
    const bool present = stream.ReadObject("object", tester);
    // A partial source that does not mention the function keeps it.
    if (!present && partial)
        return true;
    T* start = nullptr;
    if (present && partial && !tester.HasType() && GetFunction())
        start = GetFunction()->Clone();
    T* slot = start;
    Velk::Serialization::TRuntimeDeSerializer<T> reader(slot);
    const bool ok = stream.ReadObject("object", reader);
    T* result = (ok || partial) ? slot : nullptr;
    if (slot && slot != result && slot != start)
        delete slot;
    if (start && start != result)
        delete start;
    ReplaceFunction(result);
    return ok;
}

template <class T>
bool GenericPropertyValueWrapper<T>::IsEqual(const IDynamicPropertyValue* other) const
{
    if (!other)
        return false;
    const auto* wrapper = static_cast<const IDynamicPropertyValue*>(other->GetConstInterface(ClassId));
    if (!wrapper)
        return false;
    const auto* same = dynamic_cast<const GenericPropertyValueWrapper*>(wrapper);
    return same && same->m_holder == m_holder;
}

template <class T>
void GenericPropertyValueWrapper<T>::ReplaceFunction(T* function)
{
    Holder* old = m_holder;
    m_holder = function ? new Holder(function) : nullptr;
    if (old)
        old->Release();
}

template class GenericPropertyValueWrapper<Velk::Math::IFunction>;
template class GenericPropertyValueWrapper<Velk::Math::IBinaryFunction>;

VELK_REGISTER_CLASS(CFunctionPropertyValue, IDynamicPropertyValue);
VELK_REGISTER_CLASS(CBinaryFunctionPropertyValue, IDynamicPropertyValue);

} // namespace Velk::DataModel::Objects
