#include "datamodel/metadata/WrapCaptureObject.h"

#include "core/runtime/CDynamicObject.h"
#include "core/serialization/CTypeSerializer.h"
#include "core/serialization/IDataHolder.h"
#include "core/serialization/IValueSerialize.h"
#include "datamodel/objects/ICurveInfo.h"
#include "datamodel/objects/IDynamicPropertyValue.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/objects/IStringInfo.h"
#include "datamodel/proxies/ProxyInterfaceIds.h"
#include "math/functions/IFunction.h"

#include <memory>
#include <new>

namespace Velk::DataModel::Objects {

namespace Ids = Velk::DataModel::ProxyInterfaceIds;
using Velk::Serialization::IReadDataHolder;
using Velk::Serialization::IWriteDataHolder;

namespace {

// Value forms of the items: a parameter is a double, a string a string, the
// object kinds a typed object ("isNull", "type", content).
bool WriteValue(IWriteDataHolder& holder, double value)
{
    return holder.SetDouble(value);
}

bool WriteValue(IWriteDataHolder& holder, const char* value)
{
    return holder.SetString(value);
}

template <class T>
bool WriteValue(IWriteDataHolder& holder, const T& value)
{
    Velk::Serialization::CTypeSerializer serializer(&value);
    return holder.SetObject(serializer);
}

bool ReadValue(const IReadDataHolder& holder, TICaptureObject<double, IConstParamInfo>& object)
{
    double value = 0.0;
    if (!holder.GetDouble(value))
        return false;
    object.SetValue(value);
    return true;
}

bool ReadValue(const IReadDataHolder& holder, TICaptureObject<const char*, IConstStringInfo>& object)
{
    char* text = nullptr;
    if (!holder.GetString(&text))
        return false;
    object.SetValue(text);
    delete[] text;
    return true;
}

// Reads into a copy of the current object, so that the change reaches the
// object through SetValue and its listeners.
template <class T, class TInfo>
bool ReadValue(const IReadDataHolder& holder, TICaptureObject<const T&, TInfo>& object)
{
    T* copy = object.GetValue().Clone();
    T* slot = copy;
    Velk::Serialization::TRuntimeDeSerializer<T> reader(slot);
    const bool ok = holder.GetObject(reader);
    if (ok && slot)
        object.SetValue(*slot);
    if (slot != copy)
        delete slot;
    delete copy;
    return ok;
}

template <class V, class TInfo>
class TValueSerializer : public virtual Velk::Serialization::IValueSerialize
{
public:
    explicit TValueSerializer(const TIConstCaptureObject<V, TInfo>* object)
        : m_object(object)
    {
    }
    bool Serialize(IWriteDataHolder& holder) const override { return WriteValue(holder, m_object->GetValue()); }

private:
    const TIConstCaptureObject<V, TInfo>* m_object;
};

template <class V, class TInfo>
class TValueSerializable : public virtual Velk::Serialization::IValueSerializable
{
public:
    explicit TValueSerializable(TICaptureObject<V, TInfo>* object)
        : m_object(object)
    {
    }
    bool Serialize(IWriteDataHolder& holder) const override { return WriteValue(holder, m_object->GetValue()); }
    bool DeSerialize(const IReadDataHolder& holder) override { return ReadValue(holder, *m_object); }

private:
    TICaptureObject<V, TInfo>* m_object;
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
            auto* serializable = new TValueSerializable<V, TInfo>(object);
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
                                        new TValueSerializer<V, TInfo>(constObject), true),
                                    Ids::kValueSerialize) &&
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
