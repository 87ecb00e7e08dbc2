#pragma once

#include "core/serialization/CTypeSerializer.h"
#include "core/serialization/IDataHolder.h"
#include "core/serialization/IValueSerialize.h"
#include "datamodel/capture/ICustomPropertyAdapter.h"
#include "datamodel/objects/DefaultValueOf.h"
#include "datamodel/objects/ICurveInfo.h"
#include "datamodel/objects/IDynamicPropertyValue.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/objects/IStringInfo.h"
#include "datamodel/persistence/ModelObjectInfo.h"
#include "datamodel/persistence/SerializationText.h"
#include "math/functions/IFunction.h"

#include <cstring>
#include <type_traits>

namespace Velk::DataModel {

namespace Detail {

inline bool WritePlainValue(Velk::Serialization::IWriteDataHolder& holder, double value)
{
    return holder.SetDouble(value);
}
inline bool WritePlainValue(Velk::Serialization::IWriteDataHolder& holder, const char* value)
{
    return holder.SetString(value);
}
inline bool ReadPlainValue(const Velk::Serialization::IReadDataHolder& holder, ModelFaces::IParam& object)
{
    double value = 0.0;
    if (!holder.GetDouble(value))
        return false;
    object.SetValue(value);
    return true;
}
inline bool ReadPlainValue(const Velk::Serialization::IReadDataHolder& holder, ModelFaces::IString& object)
{
    char* text = nullptr;
    if (!holder.GetString(&text))
        return false;
    object.SetValue(text);
    delete[] text;
    return true;
}
inline void SetDefault(ModelFaces::IParam& object)
{
    object.SetValue(object.GetInfo().GetDefault());
}
inline void SetDefault(ModelFaces::IString& object)
{
    object.SetValue(object.GetInfo().GetDefaultValue());
}

} // namespace Detail

using Velk::Serialization::TICreatedObjectListener;

// The typed-object read with a listener told each new object before its
// content is read (custom-property adapters need the object before it loads).
template <class T>
using TListeningRuntimeDeSerializer = Velk::Serialization::TRuntimeDeSerializer<T>;

// Writes a parameter (a double) or a string value. C is the read-only or
// writable capture interface.
template <class C>
class ModelValueSerializer : public virtual Velk::Serialization::IValueSerialize
{
public:
    explicit ModelValueSerializer(const C* object)
        : m_constObject(object)
    {
    }
    bool Serialize(Velk::Serialization::IWriteDataHolder& holder) const override
    {
        return m_constObject && Detail::WritePlainValue(holder, m_constObject->GetValue());
    }

protected:
    const C* m_constObject;
};

// Writes a curve, surface or custom property value as a typed object
// ("isNull", "type", content).
template <class C>
class ModelTypedValueSerializer : public virtual Velk::Serialization::IValueSerialize
{
public:
    explicit ModelTypedValueSerializer(const C* object)
        : m_constObject(object)
    {
    }
    bool Serialize(Velk::Serialization::IWriteDataHolder& holder) const override
    {
        const Velk::Serialization::ITypeSerializable* value = m_constObject ? &m_constObject->GetValue() : nullptr;
        Velk::Serialization::CTypeSerializer serializer(value);
        return holder.SetObject(serializer);
    }

protected:
    const C* m_constObject;
};

// Reads a parameter or string back: a missing or mistyped entry resets the
// value to its default (complete source) or keeps it (partial source).
template <class C>
class ModelValueDeSerializer : public ModelValueSerializer<C>, public virtual Velk::Serialization::IValueSerializable
{
public:
    explicit ModelValueDeSerializer(C* object)
        : ModelValueSerializer<C>(object)
        , m_object(object)
    {
    }
    bool Serialize(Velk::Serialization::IWriteDataHolder& holder) const override
    {
        return ModelValueSerializer<C>::Serialize(holder);
    }
    bool DeSerialize(const Velk::Serialization::IReadDataHolder& holder) override
    {
        if (!m_object)
            return false;
        if (Detail::ReadPlainValue(holder, *m_object))
            return true;
        if (holder.IsIncremental())
            return true;
        Detail::SetDefault(*m_object);
        return false;
    }

protected:
    C* m_object;
};

template <class C>
class ModelTypedValueDeSerializer;

// Reads a curve, surface or custom property value back. The value object is
// re-created from its stored type, except for a partial update without type
// or an "is_reference" object, which update a clone of the current one.
template <class T, class TInfo>
class ModelTypedValueDeSerializer<TICaptureObject<const T&, TInfo>>
    : public ModelTypedValueSerializer<TICaptureObject<const T&, TInfo>>,
      public virtual Velk::Serialization::IValueSerializable,
      protected TICreatedObjectListener<T>
{
public:
    using Capture = TICaptureObject<const T&, TInfo>;

    explicit ModelTypedValueDeSerializer(Capture* object)
        : ModelTypedValueSerializer<Capture>(object)
        , m_object(object)
    {
    }
    ~ModelTypedValueDeSerializer() override = default;

    bool Serialize(Velk::Serialization::IWriteDataHolder& holder) const override
    {
        return ModelTypedValueSerializer<Capture>::Serialize(holder);
    }

    bool DeSerialize(const Velk::Serialization::IReadDataHolder& holder) override
    {
        if (!m_object)
            return false;
        const bool partial = holder.IsIncremental();
        Velk::Serialization::CTypeDeSerializerTester tester;
        const bool tested = holder.GetObject(tester);
        T* start = nullptr;
        if ((tested && tester.IsIncremental() && !tester.HasType()) || IsReference(&m_object->GetInfo()))
            start = m_object->GetValue().Clone();
        if (m_adapter)
            PrepareAdapter(*m_adapter, m_object->GetInfo());
        T* slot = start;
        TListeningRuntimeDeSerializer<T> reader(slot, m_adapter ? this : nullptr);
        const bool ok = holder.GetObject(reader);
        if (ok && slot) {
            OnValueDeSerialized(slot);
            m_object->SetValue(*slot);
        } else if (!partial) {
            m_object->SetValue(Objects::DefaultValueOf(m_object->GetInfo()));
        }
        if (slot != start)
            delete start;
        delete slot;
        return ok || partial;
    }

protected:
    // Each value object that a read produced, before it is stored.
    virtual void OnValueDeSerialized(T* /*value*/) {}

    void OnObjectCreated(T* object) override
    {
        if (m_adapter)
            AdaptObject(*m_adapter, object);
    }

    Capture* m_object;
    // Prepare and Adapt faces of a custom-property adapter; set only by the
    // custom-property deserializer, which owns it.
    Objects::ICustomPropertyAdapter* m_adapter = nullptr;

private:
    template <class I>
    static void PrepareAdapter(Objects::ICustomPropertyAdapter& adapter, const I& info)
    {
        if constexpr (std::is_same_v<I, Objects::IConstCustomPropertyInfo>)
            adapter.Prepare(info);
    }
    template <class V>
    static void AdaptObject(Objects::ICustomPropertyAdapter& adapter, V* object)
    {
        if constexpr (std::is_same_v<V, Objects::IDynamicPropertyValue>)
            adapter.Adapt(object);
    }
};

using CParamValueSerializer = ModelValueSerializer<ModelFaces::IConstParam>;
using CStringValueSerializer = ModelValueSerializer<ModelFaces::IConstString>;
using CCurveValueSerializer = ModelTypedValueSerializer<ModelFaces::IConstCurve>;
using CSurfaceValueSerializer = ModelTypedValueSerializer<ModelFaces::IConstSurface>;
using CCustomPropertyValueSerializer = ModelTypedValueSerializer<ModelFaces::IConstCustom>;
using CParamValueDeSerializer = ModelValueDeSerializer<ModelFaces::IParam>;
using CStringValueDeSerializer = ModelValueDeSerializer<ModelFaces::IString>;
using CCurveValueDeSerializer = ModelTypedValueDeSerializer<ModelFaces::ICurve>;
using CSurfaceValueDeSerializer = ModelTypedValueDeSerializer<ModelFaces::ISurface>;
using CCustomPropertyValueDeSerializer = ModelTypedValueDeSerializer<ModelFaces::ICustom>;

} // namespace Velk::DataModel
