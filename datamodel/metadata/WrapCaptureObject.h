#pragma once

#include "datamodel/capture/TICaptureObject.h"

namespace Velk::Math {
class IFunction;
class IBinaryFunction;
} // namespace Velk::Math

namespace Velk::Runtime {
class CDynamicObject;
}

namespace Velk::DataModel::Objects {

class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;

// A new dynamic object that owns the capture object and answers its
// interfaces: writable, it answers the writable and the read-only capture
// interfaces and the value serializer, deserializer and serializable;
// read-only, the read-only capture interface and the value serializer (a
// custom property also a file loader, writable, or a file saver). Both also
// answer the object's description (IConstObjectInfo) and its
// value-changed event provider. Null (and the object destroyed) when it
// cannot be built.
Velk::Runtime::CDynamicObject* WrapCaptureObject(TICaptureObject<double, IConstParamInfo>* object, bool writable);
Velk::Runtime::CDynamicObject* WrapCaptureObject(TICaptureObject<const char*, IConstStringInfo>* object,
                                                 bool writable);
Velk::Runtime::CDynamicObject* WrapCaptureObject(TICaptureObject<const Velk::Math::IFunction&, IConstCurveInfo>* object,
                                                 bool writable);
Velk::Runtime::CDynamicObject*
WrapCaptureObject(TICaptureObject<const Velk::Math::IBinaryFunction&, IConstSurfaceInfo>* object, bool writable);
Velk::Runtime::CDynamicObject*
WrapCaptureObject(TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>* object, bool writable);

} // namespace Velk::DataModel::Objects
