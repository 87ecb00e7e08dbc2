#pragma once

// The typed faces of model objects held in dynamic objects, and how to ask a
// dynamic object or a metadata factory for them. Entries are stored as the
// exact interface pointer, so a look-up converts back to that interface only.

#include "core/runtime/IDynamicObject.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/objects/INamedObjectsFactory.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <utility>

namespace Velk::Math {
class IFunction;
class IBinaryFunction;
} // namespace Velk::Math

namespace Velk::DataModel {

class IConstObjectsGroup;
class IObjectsGroup;
class IFileLoader;
class IFileSaver;

namespace ModelFaces {

using Objects::IConstCurveInfo;
using Objects::IConstCustomPropertyInfo;
using Objects::IConstParamInfo;
using Objects::IConstStringInfo;
using Objects::IConstSurfaceInfo;
using Objects::IDynamicPropertyValue;

using IConstParam = TIConstCaptureObject<double, IConstParamInfo>;
using IParam = TICaptureObject<double, IConstParamInfo>;
using IConstString = TIConstCaptureObject<const char*, IConstStringInfo>;
using IString = TICaptureObject<const char*, IConstStringInfo>;
using IConstCurve = TIConstCaptureObject<const Velk::Math::IFunction&, IConstCurveInfo>;
using ICurve = TICaptureObject<const Velk::Math::IFunction&, IConstCurveInfo>;
using IConstSurface = TIConstCaptureObject<const Velk::Math::IBinaryFunction&, IConstSurfaceInfo>;
using ISurface = TICaptureObject<const Velk::Math::IBinaryFunction&, IConstSurfaceInfo>;
using IConstCustom = TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;
using ICustom = TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;

inline constexpr const char* kCapture = "{34B7CD13-56B2-453F-95B4-15D0EC4D71FE}";
inline constexpr const char* kConstCapture = "{40047891-EDD1-426A-877A-93CEEF991585}";
inline constexpr const char* kValueChangedEventProvider = Velk::Runtime::ModelInterfaceIds::kValueChangedEventProvider;
inline constexpr const char* kFileLoader = "{8F8BF8FC-C260-4D18-9054-A725DBF8F679}";
inline constexpr const char* kFileSaver = "{E706244D-E092-4670-BF22-3556D6B36683}";

// Interface id of each face. The runtime's own traits of the curve, surface
// and custom-property captures name the value type without its reference,
// so the ids are bound here to the types the capture objects implement.
template <class T>
struct TFaceId
{
    static const char* Get() { return Velk::Runtime::TInterfaceTraits<T>::GetId(); }
};

#define VELK_MODEL_FACE_ID(Type, Id)                 \
    template <>                                      \
    struct TFaceId<Type>                             \
    {                                                \
        static const char* Get() { return Id; }      \
    }

VELK_MODEL_FACE_ID(IConstParam, Velk::Runtime::ModelInterfaceIds::kConstCaptureParam);
VELK_MODEL_FACE_ID(IParam, Velk::Runtime::ModelInterfaceIds::kCaptureParam);
VELK_MODEL_FACE_ID(IConstString, Velk::Runtime::ModelInterfaceIds::kConstCaptureString);
VELK_MODEL_FACE_ID(IString, Velk::Runtime::ModelInterfaceIds::kCaptureString);
VELK_MODEL_FACE_ID(IConstCurve, Velk::Runtime::ModelInterfaceIds::kConstCaptureCurve);
VELK_MODEL_FACE_ID(ICurve, Velk::Runtime::ModelInterfaceIds::kCaptureCurve);
VELK_MODEL_FACE_ID(IConstSurface, Velk::Runtime::ModelInterfaceIds::kConstCaptureSurface);
VELK_MODEL_FACE_ID(ISurface, Velk::Runtime::ModelInterfaceIds::kCaptureSurface);
VELK_MODEL_FACE_ID(IConstCustom, Velk::Runtime::ModelInterfaceIds::kConstCaptureCustomProperty);
VELK_MODEL_FACE_ID(ICustom, Velk::Runtime::ModelInterfaceIds::kCaptureCustomProperty);
VELK_MODEL_FACE_ID(IConstObjectInfo, Velk::Runtime::ModelInterfaceIds::kConstObjectInfo);
VELK_MODEL_FACE_ID(IConstObjectsGroup, Velk::Runtime::ModelInterfaceIds::kConstObjectsGroup);
VELK_MODEL_FACE_ID(IObjectsGroup, Velk::Runtime::ModelInterfaceIds::kObjectsGroup);
VELK_MODEL_FACE_ID(Velk::Core::ICapture, kCapture);
VELK_MODEL_FACE_ID(Velk::Core::IConstCapture, kConstCapture);
VELK_MODEL_FACE_ID(Velk::Core::IValueChangedEventProvider, kValueChangedEventProvider);
VELK_MODEL_FACE_ID(IFileLoader, kFileLoader);
VELK_MODEL_FACE_ID(IFileSaver, kFileSaver);

#undef VELK_MODEL_FACE_ID

// The face T of a dynamic object, or null.
template <class T>
T* Query(Velk::Runtime::IDynamicObject* object)
{
    return object ? static_cast<T*>(object->GetInterface(TFaceId<T>::Get())) : nullptr;
}

template <class T>
const T* QueryConst(const Velk::Runtime::IDynamicObject* object)
{
    return object ? static_cast<const T*>(object->GetConstInterface(TFaceId<T>::Get())) : nullptr;
}

// One metadata item seen as T, created by a metadata factory and given back
// to it when the holder goes.
template <class T>
class TMetaDataItem
{
public:
    TMetaDataItem() = default;
    TMetaDataItem(const Velk::Runtime::INamedObjectsFactory* factory, const char* name)
        : m_factory(factory)
    {
        if (factory && name)
            m_item = static_cast<T*>(factory->CreateObject(name, TFaceId<T>::Get(), nullptr));
    }
    TMetaDataItem(const TMetaDataItem&) = delete;
    TMetaDataItem& operator=(const TMetaDataItem&) = delete;
    TMetaDataItem(TMetaDataItem&& other) noexcept
        : m_factory(other.m_factory)
        , m_item(std::exchange(other.m_item, nullptr))
    {
    }
    TMetaDataItem& operator=(TMetaDataItem&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_factory = other.m_factory;
            m_item = std::exchange(other.m_item, nullptr);
        }
        return *this;
    }
    ~TMetaDataItem() { Reset(); }

    void Reset()
    {
        if (m_item && m_factory)
            m_factory->DestroyObject(m_item, TFaceId<T>::Get());
        m_item = nullptr;
    }

    T* Get() const { return m_item; }
    T* operator->() const { return m_item; }
    explicit operator bool() const { return m_item != nullptr; }

private:
    const Velk::Runtime::INamedObjectsFactory* m_factory = nullptr;
    T* m_item = nullptr;
};

} // namespace ModelFaces
} // namespace Velk::DataModel
