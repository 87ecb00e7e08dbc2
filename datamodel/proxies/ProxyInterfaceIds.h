#pragma once

// Interface ids that the multi-thread proxy table answers. The capture ids
// are those of the model's capture interfaces; each kind also has ids of
// its own for the proxy interfaces (which give access to IProxyValueUpdate).
#include "core/serialization/IValueSerialize.h"
#include "datamodel/runtime/ModelTypeInfo.h"

namespace Velk::DataModel::ProxyInterfaceIds {

namespace Model = Velk::Runtime::ModelInterfaceIds;

inline constexpr const char* kCaptureParam = Model::kCaptureParam;
inline constexpr const char* kCaptureParamProxy = "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}";
inline constexpr const char* kConstCaptureParam = Model::kConstCaptureParam;
inline constexpr const char* kConstCaptureParamProxy = "{BAC12AE3-7DDA-424B-A108-5576161281A6}";
inline constexpr const char* kCaptureString = Model::kCaptureString;
inline constexpr const char* kCaptureStringProxy = "{F1B8BEA2-6A67-4A55-8861-D6F8FC80CB85}";
inline constexpr const char* kConstCaptureString = Model::kConstCaptureString;
inline constexpr const char* kConstCaptureStringProxy = "{38FB6757-9CDB-44F1-AAF0-873477AE0819}";
inline constexpr const char* kCaptureCurve = Model::kCaptureCurve;
inline constexpr const char* kCaptureCurveProxy = "{7DA8231B-9D60-4743-AF67-5D5DF1D40180}";
inline constexpr const char* kConstCaptureCurve = Model::kConstCaptureCurve;
inline constexpr const char* kConstCaptureCurveProxy = "{C4A61C8A-65F0-4933-8949-A12FDCE557FD}";
inline constexpr const char* kCaptureSurface = Model::kCaptureSurface;
inline constexpr const char* kCaptureSurfaceProxy = "{2492DF0E-0252-4F8E-9EBA-88F489CF775E}";
inline constexpr const char* kConstCaptureSurface = Model::kConstCaptureSurface;
inline constexpr const char* kConstCaptureSurfaceProxy = "{91338A77-B291-40CF-8C1F-05E09722D0B5}";
inline constexpr const char* kCaptureCustomProperty = Model::kCaptureCustomProperty;
inline constexpr const char* kCaptureCustomPropertyProxy = "{2224A92F-9E26-465A-910E-FEF1186B5FF1}";
inline constexpr const char* kConstCaptureCustomProperty = Model::kConstCaptureCustomProperty;
inline constexpr const char* kConstCaptureCustomPropertyProxy = "{EF6F657A-84DA-4B14-B207-16850C0956A4}";
inline constexpr const char* kConstAction = Model::kConstAction;
inline constexpr const char* kConstObjectInfo = Model::kConstObjectInfo;
inline constexpr const char* kValueChangedEventProvider = Model::kValueChangedEventProvider;
inline constexpr const char* kValueSerialize = Velk::Serialization::IValueSerialize::InterfaceId;
inline constexpr const char* kValueDeSerialize = Velk::Serialization::IValueDeSerialize::InterfaceId;
inline constexpr const char* kValueSerializable = Velk::Serialization::IValueSerializable::InterfaceId;

} // namespace Velk::DataModel::ProxyInterfaceIds
