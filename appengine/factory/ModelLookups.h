#pragma once

#include "appengine/model/IAppObjectsDictionary.h"
#include "core/runtime/CoreInterfaceIds.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"

#include <type_traits>

namespace Velk::DataModel {
class IConstCollection;
namespace Objects {
class IConstAction;
}
} // namespace Velk::DataModel

namespace Velk::AppEngine {

class ISkinModel;

// The kind word of each interface that model objects are looked up as, and
// the id it is asked by. "object" (the dynamic object itself) is not checked.
template <class TObject>
struct TLookupKind;

#define VELK_LOOKUP_KIND(Type, Word, Id)                        \
    template <>                                                 \
    struct TLookupKind<Type>                                    \
    {                                                           \
        static constexpr const char* kWord = Word;              \
        static const char* GetId() { return Id; }               \
    }

VELK_LOOKUP_KIND(Velk::DataModel::ModelFaces::IParam, "parameter", Velk::Runtime::ModelInterfaceIds::kCaptureParam);
VELK_LOOKUP_KIND(Velk::DataModel::ModelFaces::IString, "string", Velk::Runtime::ModelInterfaceIds::kCaptureString);
VELK_LOOKUP_KIND(Velk::DataModel::ModelFaces::ICurve, "curve", Velk::Runtime::ModelInterfaceIds::kCaptureCurve);
VELK_LOOKUP_KIND(Velk::DataModel::ModelFaces::ISurface, "surface", Velk::Runtime::ModelInterfaceIds::kCaptureSurface);
VELK_LOOKUP_KIND(Velk::DataModel::ModelFaces::ICustom, "custom property",
                 Velk::Runtime::ModelInterfaceIds::kCaptureCustomProperty);
VELK_LOOKUP_KIND(Velk::DataModel::ModelFaces::IConstParam, "read only parameter",
                 Velk::Runtime::ModelInterfaceIds::kConstCaptureParam);
VELK_LOOKUP_KIND(Velk::DataModel::ModelFaces::IConstString, "read only string",
                 Velk::Runtime::ModelInterfaceIds::kConstCaptureString);
VELK_LOOKUP_KIND(Velk::DataModel::ModelFaces::IConstCurve, "read only curve",
                 Velk::Runtime::ModelInterfaceIds::kConstCaptureCurve);
VELK_LOOKUP_KIND(Velk::DataModel::ModelFaces::IConstSurface, "read only surface",
                 Velk::Runtime::ModelInterfaceIds::kConstCaptureSurface);
VELK_LOOKUP_KIND(Velk::DataModel::ModelFaces::IConstCustom, "read only custom property",
                 Velk::Runtime::ModelInterfaceIds::kConstCaptureCustomProperty);
VELK_LOOKUP_KIND(Velk::DataModel::Objects::IConstAction, "action", Velk::Runtime::ModelInterfaceIds::kConstAction);
VELK_LOOKUP_KIND(Velk::DataModel::Objects::IConstParamInfo, "parameter info",
                 Velk::Runtime::ModelInterfaceIds::kConstParamInfo);
VELK_LOOKUP_KIND(Velk::DataModel::IConstCollection, "read only collection",
                 Velk::Runtime::ModelInterfaceIds::kConstCollection);
VELK_LOOKUP_KIND(Velk::Core::IEventProvider, "event", Velk::Runtime::ModelInterfaceIds::kEventProvider);
VELK_LOOKUP_KIND(ISkinModel, "model", Velk::Runtime::ModelInterfaceIds::kSkinModel);
VELK_LOOKUP_KIND(Velk::Runtime::IDynamicObject, "object", nullptr);

#undef VELK_LOOKUP_KIND

// Reports a failed look-up to the dictionary's log: the identifier followed
// by ": Unknown identifier (object does not exist)." when kind is null, else
// by ": Unknown ", the kind and " identifier (wrong object type).".
void ReportLookupFailure(const IConstAppObjectsDictionary& dictionary, const char* identifier, const char* kind);

// An object seen as TObject, or null.
template <class TObject>
TObject* AsTypedObject(Velk::Runtime::IDynamicObject* object)
{
    if constexpr (std::is_same_v<TObject, Velk::Runtime::IDynamicObject>)
        return object;
    else
        return object ? static_cast<TObject*>(object->GetInterface(TLookupKind<TObject>::GetId())) : nullptr;
}

// The object of an identifier seen as TObject, or null. With report set, a
// missing object or one of another kind is logged (as an error) when the
// dictionary has a log.
template <class TObject>
TObject* FindTypedObject(const IConstAppObjectsDictionary& dictionary, const char* identifier, bool report)
{
    Velk::Runtime::IDynamicObject* object = identifier ? dictionary.GetObject(identifier) : nullptr;
    if (!object) {
        if (report)
            ReportLookupFailure(dictionary, identifier, nullptr);
        return nullptr;
    }
    if constexpr (std::is_same_v<TObject, Velk::Runtime::IDynamicObject>)
        return object;
    auto* typed = static_cast<TObject*>(object->GetInterface(TLookupKind<TObject>::GetId()));
    if (!typed && report)
        ReportLookupFailure(dictionary, identifier, TLookupKind<TObject>::kWord);
    return typed;
}

} // namespace Velk::AppEngine
