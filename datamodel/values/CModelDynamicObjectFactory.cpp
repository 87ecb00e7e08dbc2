#include "datamodel/values/CModelDynamicObjectFactory.h"

#include "datamodel/collections/ICollection.h"

#include "datamodel/actions/IAction.h"
#include "datamodel/groups/CObjectsGroupContentSerializer.h"
#include "datamodel/groups/IObjectsGroup.h"
#include "datamodel/persistence/ModelValueSerializers.h"
#include "datamodel/values/CCustomPropertyLoading.h"

#include <memory>
#include <type_traits>

namespace Velk::DataModel {

using namespace ModelFaces;
using Velk::Runtime::CDynamicObject;
using Velk::Serialization::IValueDeSerialize;
using Velk::Serialization::IValueSerializable;
using Velk::Serialization::IValueSerialize;

namespace {

constexpr int kConstEntries = 5;
constexpr int kWritableEntries = 4;

template <class T>
bool Add(CDynamicObject& target, T* object, bool owned)
{
    if (!object)
        return false;
    return target.AddMemberWithConstantId(new Velk::Core::TOwnership<T>(object, owned),
                                          TFaceId<std::remove_const_t<T>>::Get());
}

// Serializers by kind: plain for parameters and strings, typed otherwise.
template <class C>
IValueSerialize* NewSerializer(const C* object)
{
    if constexpr (std::is_same_v<C, IConstParam> || std::is_same_v<C, IConstString>)
        return new ModelValueSerializer<C>(object);
    else
        return new ModelTypedValueSerializer<C>(object);
}

template <class C>
IValueSerializable* NewDeSerializer(C* object, Objects::ICustomPropertyAdapterSource* source,
                                    Velk::System::IThreadInvoker* invoker)
{
    if constexpr (std::is_same_v<C, IParam> || std::is_same_v<C, IString>)
        return new ModelValueDeSerializer<C>(object);
    else if constexpr (std::is_same_v<C, ICustom>)
        return new Objects::CCustomPropertyDeSerializer(object, source ? source->CreateAdapter() : nullptr, invoker);
    else
        return new ModelTypedValueDeSerializer<C>(object);
}

template <class C>
struct TConstView;
template <>
struct TConstView<IParam>
{
    using Type = IConstParam;
};
template <>
struct TConstView<IString>
{
    using Type = IConstString;
};
template <>
struct TConstView<ICurve>
{
    using Type = IConstCurve;
};
template <>
struct TConstView<ISurface>
{
    using Type = IConstSurface;
};
template <>
struct TConstView<ICustom>
{
    using Type = IConstCustom;
};

} // namespace

template <class C>
CDynamicObject* CModelDynamicObjectFactory::CreateConstValue(const C* object, bool owned, int extraEntries,
                                                             bool withSaver) const
{
    if (!object)
        return nullptr;
    auto result = std::make_unique<CDynamicObject>(kConstEntries + (withSaver ? 1 : 0) + extraEntries);
    Add<const C>(*result, object, owned);
    Add<const Velk::Core::IValueChangedEventProvider>(*result, object, false);
    Add<const Velk::Core::IConstCapture>(*result, object, false);
    Add<const IConstObjectInfo>(*result, &object->GetInfo(), false);
    Add<IValueSerialize>(*result, NewSerializer<C>(object), true);
    if constexpr (std::is_same_v<C, IConstCustom>)
        if (withSaver)
            Add<IFileSaver>(*result, new Objects::CCustomPropertyFileSaver(object), true);
    return result.release();
}

template <class C>
CDynamicObject* CModelDynamicObjectFactory::CreateValue(C* object, bool owned, int extraEntries) const
{
    using ConstView = typename TConstView<C>::Type;
    if (!object)
        return nullptr;
    CDynamicObject* result =
        CreateConstValue<ConstView>(object, owned, kWritableEntries + extraEntries + 1, false);
    Add<C>(*result, object, false);
    Add<Velk::Core::ICapture>(*result, object, false);
    if constexpr (std::is_same_v<C, ICustom>)
        Add<IFileLoader>(*result,
                         new Objects::CCustomPropertyFileLoader(
                             object, m_adapterSource ? m_adapterSource->CreateAdapter() : nullptr, m_invoker),
                         true);
    IValueSerializable* deserializer = NewDeSerializer<C>(object, m_adapterSource, m_invoker);
    if (Add<IValueSerializable>(*result, deserializer, true))
        Add<IValueDeSerialize>(*result, deserializer, false);
    return result;
}

CDynamicObject* CModelDynamicObjectFactory::Create(const IConstParam* object, bool owned, int extra) const
{
    return CreateConstValue(object, owned, extra, false);
}
CDynamicObject* CModelDynamicObjectFactory::Create(const IConstString* object, bool owned, int extra) const
{
    return CreateConstValue(object, owned, extra, false);
}
CDynamicObject* CModelDynamicObjectFactory::Create(const IConstCurve* object, bool owned, int extra) const
{
    return CreateConstValue(object, owned, extra, false);
}
CDynamicObject* CModelDynamicObjectFactory::Create(const IConstSurface* object, bool owned, int extra) const
{
    return CreateConstValue(object, owned, extra, false);
}
CDynamicObject* CModelDynamicObjectFactory::Create(const IConstCustom* object, bool owned, int extra) const
{
    return CreateConstValue(object, owned, extra, false);
}
CDynamicObject* CModelDynamicObjectFactory::CreateWithSaver(const IConstCustom* object, bool owned, int extra) const
{
    return CreateConstValue(object, owned, extra, true);
}
CDynamicObject* CModelDynamicObjectFactory::Create(IParam* object, bool owned, int extra) const
{
    return CreateValue(object, owned, extra);
}
CDynamicObject* CModelDynamicObjectFactory::Create(IString* object, bool owned, int extra) const
{
    return CreateValue(object, owned, extra);
}
CDynamicObject* CModelDynamicObjectFactory::Create(ICurve* object, bool owned, int extra) const
{
    return CreateValue(object, owned, extra);
}
CDynamicObject* CModelDynamicObjectFactory::Create(ISurface* object, bool owned, int extra) const
{
    return CreateValue(object, owned, extra);
}
CDynamicObject* CModelDynamicObjectFactory::Create(ICustom* object, bool owned, int extra) const
{
    return CreateValue(object, owned, extra);
}

CDynamicObject* CModelDynamicObjectFactory::Create(const IConstObjectsGroup* group, bool owned, int extra) const
{
    if (!group)
        return nullptr;
    auto result = std::make_unique<CDynamicObject>(kConstEntries + extra);
    Add<const IConstObjectsGroup>(*result, group, owned);
    Add<const Velk::Core::IValueChangedEventProvider>(
        *result, dynamic_cast<const Velk::Core::IValueChangedEventProvider*>(group), false);
    Add<const Velk::Core::IConstCapture>(*result, dynamic_cast<const Velk::Core::IConstCapture*>(group), false);
    Add<const IConstObjectInfo>(*result, &group->GetInfo(), false);
    Add<IValueSerialize>(*result, new CObjectsGroupContentValueSerializer(group, m_policy), true);
    return result.release();
}

CDynamicObject* CModelDynamicObjectFactory::Create(IObjectsGroup* group, bool owned, int extra) const
{
    if (!group)
        return nullptr;
    CDynamicObject* result = Create(static_cast<const IConstObjectsGroup*>(group), owned, kWritableEntries + extra);
    Add<IObjectsGroup>(*result, group, false);
    Add<Velk::Core::ICapture>(*result, dynamic_cast<Velk::Core::ICapture*>(group), false);
    auto* deserializer = new CObjectsGroupContentValueDeSerializer(group, m_policy);
    if (Add<IValueSerializable>(*result, deserializer, true))
        Add<IValueDeSerialize>(*result, deserializer, false);
    return result;
}

CDynamicObject* CModelDynamicObjectFactory::Create(const Objects::IConstAction* action, bool owned, int extra) const
{
    if (!action)
        return nullptr;
    auto result = std::make_unique<CDynamicObject>(1 + extra);
    result->AddMember(new Velk::Core::TOwnership<const Objects::IConstAction>(action, owned),
                      Velk::Runtime::ModelInterfaceIds::kConstAction);
    return result.release();
}

CDynamicObject* CModelDynamicObjectFactory::Create(const IConstCollection* collection, bool owned, int extra) const
{
    if (!collection)
        return nullptr;
    auto result = std::make_unique<CDynamicObject>(1 + extra);
    result->AddMember(new Velk::Core::TOwnership<const IConstCollection>(collection, owned),
                      Velk::Runtime::ModelInterfaceIds::kConstCollection);
    return result.release();
}

CDynamicObject* CModelDynamicObjectFactory::Create(ICollection* collection, bool owned, int extra) const
{
    if (!collection)
        return nullptr;
    auto result = std::make_unique<CDynamicObject>(2 + extra);
    result->AddMember(new Velk::Core::TOwnership<const IConstCollection>(collection, false),
                      Velk::Runtime::ModelInterfaceIds::kConstCollection);
    result->AddMember(new Velk::Core::TOwnership<ICollection>(collection, owned),
                      Velk::Runtime::ModelInterfaceIds::kCollection);
    return result.release();
}

} // namespace Velk::DataModel
