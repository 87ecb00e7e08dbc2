#pragma once

#include "datamodel/capture/TICaptureObject.h"

namespace Velk::Math {
class IFunction;
class IBinaryFunction;
} // namespace Velk::Math

namespace Velk::DataModel::Objects {

class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;

// The capture interfaces that links, connections and derived values connect.
using IConstCaptureParamObject = TIConstCaptureObject<double, IConstParamInfo>;
using ICaptureParamObject = TICaptureObject<double, IConstParamInfo>;
using IConstCaptureStringObject = TIConstCaptureObject<const char*, IConstStringInfo>;
using ICaptureStringObject = TICaptureObject<const char*, IConstStringInfo>;
using IConstCaptureCurveObject = TIConstCaptureObject<const Velk::Math::IFunction&, IConstCurveInfo>;
using ICaptureCurveObject = TICaptureObject<const Velk::Math::IFunction&, IConstCurveInfo>;
using IConstCaptureSurfaceObject = TIConstCaptureObject<const Velk::Math::IBinaryFunction&, IConstSurfaceInfo>;
using ICaptureSurfaceObject = TICaptureObject<const Velk::Math::IBinaryFunction&, IConstSurfaceInfo>;
using IConstCaptureCustomPropertyObject = TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;
using ICaptureCustomPropertyObject = TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;

} // namespace Velk::DataModel::Objects
