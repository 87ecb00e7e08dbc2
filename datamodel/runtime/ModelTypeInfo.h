#pragma once

// Names and interface ids of the model interfaces. The ids are also the keys
// under which model objects register these interfaces as members of dynamic
// objects, so both uses read them from here.

#include "core/runtime/CoreInterfaceIds.h"
#include "core/runtime/TTypeInfo.h"

namespace Velk::Math {
class IFunction;
class IBinaryFunction;
} // namespace Velk::Math

namespace Velk::DataModel {
template <class TValue, class TInfo>
class TICaptureObject;
template <class TValue, class TInfo>
class TIConstCaptureObject;
class IConstObjectInfo;
class IConstCollection;
class ICollection;
class IConstObjectsGroup;
class IObjectsGroup;
} // namespace Velk::DataModel

namespace Velk::DataModel::Objects {
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
class IConstAction;
} // namespace Velk::DataModel::Objects

namespace Velk::AppEngine {
class ISkinModel;
}

namespace Velk::Runtime::ModelInterfaceIds {

inline constexpr const char* kCaptureParam = "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}";
inline constexpr const char* kCaptureString = "{1D41C51D-D802-4836-BFC9-14D33EDE6974}";
inline constexpr const char* kCaptureCurve = "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}";
inline constexpr const char* kCaptureSurface = "{98B642F9-935C-4f63-94FD-66A23E6E11B2}";
inline constexpr const char* kCaptureCustomProperty = "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}";
inline constexpr const char* kConstCaptureParam = "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";
inline constexpr const char* kConstCaptureString = "{30196F3F-B5D5-4571-930A-83D3F0E32D16}";
inline constexpr const char* kConstCaptureCurve = "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}";
inline constexpr const char* kConstCaptureSurface = "{72BCFC64-1048-4321-BA13-3A56808BD2F3}";
inline constexpr const char* kConstCaptureCustomProperty = "{3DBC9638-F75F-40c4-866D-74377031ECC8}";
inline constexpr const char* kConstParamInfo = "{DFBF1DCC-A091-49ea-A2A0-6A347FDEB201}";
inline constexpr const char* kConstObjectInfo = "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}";
inline constexpr const char* kConstAction = "{4C631B07-8FDD-4987-9124-736B79C0F3E0}";
inline constexpr const char* kValueChangedEventProvider = "{DC3A7CEB-F679-4717-9E05-43AA308C0208}";
inline constexpr const char* kConstCollection = "{678763D0-382C-4946-A1B9-5F13ACD72127}";
inline constexpr const char* kCollection = "{933F7F5A-E9E7-41f1-BD26-D139A3175F33}";
inline constexpr const char* kConstObjectsGroup = "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}";
inline constexpr const char* kObjectsGroup = "{12663D68-42B5-49C5-B0FD-980E2E9CC844}";
inline constexpr const char* kEventProvider = kEventProviderInterfaceId;
inline constexpr const char* kDynamicObject = IDynamicObject::InterfaceId;
inline constexpr const char* kSkinModel = "{B016A005-F4AF-4481-90F5-E26269045BAE}";

} // namespace Velk::Runtime::ModelInterfaceIds

namespace Velk::Runtime::ModelInterfaces {

// Capture interfaces of the model, by value type and description.
using ICaptureParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
using ICaptureString = DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
using ICaptureCurve = DataModel::TICaptureObject<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
using ICaptureSurface = DataModel::TICaptureObject<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>;
using ICaptureCustomProperty =
    DataModel::TICaptureObject<const DataModel::Objects::IDynamicPropertyValue&, DataModel::Objects::IConstCustomPropertyInfo>;
using IConstCaptureParam = DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>;
using IConstCaptureString = DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
using IConstCaptureCurve = DataModel::TIConstCaptureObject<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
using IConstCaptureSurface =
    DataModel::TIConstCaptureObject<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>;
using IConstCaptureCustomProperty = DataModel::TIConstCaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                                                    DataModel::Objects::IConstCustomPropertyInfo>;

} // namespace Velk::Runtime::ModelInterfaces

// Binds a type to its name and id for TTypeInfo and dynamic-object members.
// Use at global scope.
#define VELK_MODEL_INTERFACE_TRAITS(Type, Name, Id)                  \
    template <>                                                       \
    struct Velk::Runtime::TInterfaceTraits<Type>                      \
    {                                                                 \
        static const char* GetId() { return Id; }                    \
        static const char* GetName() { return Name; }                 \
    }

VELK_MODEL_INTERFACE_TRAITS(Velk::Runtime::ModelInterfaces::ICaptureParam, "ICaptureParam",
                            Velk::Runtime::ModelInterfaceIds::kCaptureParam);
VELK_MODEL_INTERFACE_TRAITS(Velk::Runtime::ModelInterfaces::ICaptureString, "ICaptureString",
                            Velk::Runtime::ModelInterfaceIds::kCaptureString);
VELK_MODEL_INTERFACE_TRAITS(Velk::Runtime::ModelInterfaces::ICaptureCurve, "ICaptureCurve",
                            Velk::Runtime::ModelInterfaceIds::kCaptureCurve);
VELK_MODEL_INTERFACE_TRAITS(Velk::Runtime::ModelInterfaces::ICaptureSurface, "ICaptureSurface",
                            Velk::Runtime::ModelInterfaceIds::kCaptureSurface);
VELK_MODEL_INTERFACE_TRAITS(Velk::Runtime::ModelInterfaces::ICaptureCustomProperty, "ICaptureCustomProperty",
                            Velk::Runtime::ModelInterfaceIds::kCaptureCustomProperty);
VELK_MODEL_INTERFACE_TRAITS(Velk::Runtime::ModelInterfaces::IConstCaptureParam, "IConstCaptureParam",
                            Velk::Runtime::ModelInterfaceIds::kConstCaptureParam);
VELK_MODEL_INTERFACE_TRAITS(Velk::Runtime::ModelInterfaces::IConstCaptureString, "IConstCaptureString",
                            Velk::Runtime::ModelInterfaceIds::kConstCaptureString);
VELK_MODEL_INTERFACE_TRAITS(Velk::Runtime::ModelInterfaces::IConstCaptureCurve, "IConstCaptureCurve",
                            Velk::Runtime::ModelInterfaceIds::kConstCaptureCurve);
VELK_MODEL_INTERFACE_TRAITS(Velk::Runtime::ModelInterfaces::IConstCaptureSurface, "IConstCaptureSurface",
                            Velk::Runtime::ModelInterfaceIds::kConstCaptureSurface);
VELK_MODEL_INTERFACE_TRAITS(Velk::Runtime::ModelInterfaces::IConstCaptureCustomProperty, "IConstCaptureCustomProperty",
                            Velk::Runtime::ModelInterfaceIds::kConstCaptureCustomProperty);
VELK_MODEL_INTERFACE_TRAITS(Velk::DataModel::Objects::IConstParamInfo, "IConstParamInfo",
                            Velk::Runtime::ModelInterfaceIds::kConstParamInfo);
VELK_MODEL_INTERFACE_TRAITS(Velk::DataModel::IConstObjectInfo, "IConstObjectInfo",
                            Velk::Runtime::ModelInterfaceIds::kConstObjectInfo);
VELK_MODEL_INTERFACE_TRAITS(Velk::DataModel::Objects::IConstAction, "IConstAction",
                            Velk::Runtime::ModelInterfaceIds::kConstAction);
VELK_MODEL_INTERFACE_TRAITS(Velk::DataModel::IConstCollection, "IConstCollection",
                            Velk::Runtime::ModelInterfaceIds::kConstCollection);
VELK_MODEL_INTERFACE_TRAITS(Velk::DataModel::ICollection, "ICollection",
                            Velk::Runtime::ModelInterfaceIds::kCollection);
VELK_MODEL_INTERFACE_TRAITS(Velk::DataModel::IConstObjectsGroup, "IConstObjectsGroup",
                            Velk::Runtime::ModelInterfaceIds::kConstObjectsGroup);
VELK_MODEL_INTERFACE_TRAITS(Velk::DataModel::IObjectsGroup, "IObjectsGroup",
                            Velk::Runtime::ModelInterfaceIds::kObjectsGroup);
VELK_MODEL_INTERFACE_TRAITS(Velk::AppEngine::ISkinModel, "ISkinModel", Velk::Runtime::ModelInterfaceIds::kSkinModel);
