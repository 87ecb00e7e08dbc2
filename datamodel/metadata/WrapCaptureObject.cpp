#include "datamodel/metadata/WrapCaptureObject.h"

#include "core/runtime/CDynamicObject.h"
#include "core/serialization/IValueSerialize.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/persistence/ModelValueSerializers.h"
#include "datamodel/values/CCustomPropertyLoading.h"
#include "datamodel/values/CustomPropertyFiles.h"
#include "datamodel/objects/ICurveInfo.h"
#include "datamodel/objects/IDynamicPropertyValue.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/objects/IStringInfo.h"
#include "datamodel/proxies/ProxyInterfaceIds.h"
#include "math/functions/IFunction.h"

#include <memory>
#include <new>
#include <type_traits>

namespace Velk::DataModel::Objects {

namespace Ids = Velk::DataModel::ProxyInterfaceIds;

namespace {

// The value forms are the model's own (plain double or string, typed
// objects for the other kinds).
template <class V, class TInfo>
struct TSerializers
{
    using Serializer = ModelTypedValueSerializer<TIConstCaptureObject<V, TInfo>>;
    using Serializable = ModelTypedValueDeSerializer<TICaptureObject<V, TInfo>>;
};
template <class TInfo>
struct TSerializers<double, TInfo>
{
    using Serializer = ModelValueSerializer<TIConstCaptureObject<double, TInfo>>;
    using Serializable = ModelValueDeSerializer<TICaptureObject<double, TInfo>>;
};
template <class TInfo>
struct TSerializers<const char*, TInfo>
{
    using Serializer = ModelValueSerializer<TIConstCaptureObject<const char*, TInfo>>;
    using Serializable = ModelValueDeSerializer<TICaptureObject<const char*, TInfo>>;
};

template <class V, class TInfo>
Velk::Runtime::CDynamicObject* Wrap(TICaptureObject<V, TInfo>* object, bool writable, const char* captureId,
                                    const char* constCaptureId)
{
    using Velk::Core::TOwnership;
    using ConstObject = TIConstCaptureObject<V, TInfo>;
    using Object = TICaptureObject<V, TInfo>;
    if (!object)
        return nullptr;
    std::unique_ptr<Object> owned(object);
    try {
        auto wrapper = std::make_unique<Velk::Runtime::CDynamicObject>(8);
        const ConstObject* constObject = object;
        const IConstObjectInfo* info = &object->GetInfo();
        const Velk::Core::IValueChangedEventProvider* events = object;
        bool ok = true;
        if (writable) {
            auto* serializable = new typename TSerializers<V, TInfo>::Serializable(object);
            ok = wrapper->AddMember(new TOwnership<Object>(owned.release(), true), captureId);
            ok = wrapper->AddMember(new TOwnership<const ConstObject>(constObject, false), constCaptureId) && ok;
            ok = wrapper->AddMember(new TOwnership<Velk::Serialization::IValueSerializable>(serializable, true),
                                    Ids::kValueSerializable) &&
                 ok;
            ok = wrapper->AddMember(new TOwnership<Velk::Serialization::IValueSerialize>(serializable, false),
                                    Ids::kValueSerialize) &&
                 ok;
            ok = wrapper->AddMember(new TOwnership<Velk::Serialization::IValueDeSerialize>(serializable, false),
                                    Ids::kValueDeSerialize) &&
                 ok;
        } else {
            owned.release();
            ok = wrapper->AddMember(new TOwnership<ConstObject>(object, true), constCaptureId);
            ok = wrapper->AddMember(new TOwnership<Velk::Serialization::IValueSerialize>(
                                        new typename TSerializers<V, TInfo>::Serializer(constObject), true),
                                    Ids::kValueSerialize) &&
                 ok;
        }
        // Custom properties also load from files (writable) or save to them.
        if constexpr (std::is_same_v<V, const IDynamicPropertyValue&>) {
            if (writable)
                ok = wrapper->AddMember(new TOwnership<Velk::DataModel::IFileLoader>(
                                            new CCustomPropertyFileLoader(object, nullptr, nullptr), true),
                                        Velk::DataModel::ModelFaces::kFileLoader) &&
                     ok;
            else
                ok = wrapper->AddMember(new TOwnership<Velk::DataModel::IFileSaver>(
                                            new CCustomPropertyFileSaver(constObject), true),
                                        Velk::DataModel::ModelFaces::kFileSaver) &&
                     ok;
        }
        ok = wrapper->AddMember(new TOwnership<const IConstObjectInfo>(info, false), Ids::kConstObjectInfo) && ok;
        ok = wrapper->AddMember(new TOwnership<const Velk::Core::IValueChangedEventProvider>(events, false),
                                Ids::kValueChangedEventProvider) &&
             ok;
        return ok ? wrapper.release() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

} // namespace

Velk::Runtime::CDynamicObject* WrapCaptureObject(TICaptureObject<double, IConstParamInfo>* object, bool writable)
{
    return Wrap(object, writable, Ids::kCaptureParam, Ids::kConstCaptureParam);
}

Velk::Runtime::CDynamicObject* WrapCaptureObject(TICaptureObject<const char*, IConstStringInfo>* object,
                                                 bool writable)
{
    return Wrap(object, writable, Ids::kCaptureString, Ids::kConstCaptureString);
}

Velk::Runtime::CDynamicObject*
WrapCaptureObject(TICaptureObject<const Velk::Math::IFunction&, IConstCurveInfo>* object, bool writable)
{
    return Wrap(object, writable, Ids::kCaptureCurve, Ids::kConstCaptureCurve);
}

Velk::Runtime::CDynamicObject*
WrapCaptureObject(TICaptureObject<const Velk::Math::IBinaryFunction&, IConstSurfaceInfo>* object, bool writable)
{
    return Wrap(object, writable, Ids::kCaptureSurface, Ids::kConstCaptureSurface);
}

Velk::Runtime::CDynamicObject*
WrapCaptureObject(TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>* object, bool writable)
{
    return Wrap(object, writable, Ids::kCaptureCustomProperty, Ids::kConstCaptureCustomProperty);
}

} // namespace Velk::DataModel::Objects
