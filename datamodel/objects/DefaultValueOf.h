#pragma once

#include "datamodel/objects/ICurveInfo.h"
#include "datamodel/objects/IDynamicPropertyValue.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/objects/IStringInfo.h"

namespace Velk::DataModel::Objects {

// The default value a description gives, in the value form of its kind.
inline double DefaultValueOf(const IConstParamInfo& info)
{
    return info.GetDefault();
}
inline const char* DefaultValueOf(const IConstStringInfo& info)
{
    return info.GetDefaultValue();
}
inline const Velk::Math::IFunction& DefaultValueOf(const IConstCurveInfo& info)
{
    return info.GetDefaultFunction();
}
inline const Velk::Math::IBinaryFunction& DefaultValueOf(const IConstSurfaceInfo& info)
{
    return info.GetDefaultFunction();
}
inline const IDynamicPropertyValue& DefaultValueOf(const IConstCustomPropertyInfo& info)
{
    return info.GetDefaultValue();
}

} // namespace Velk::DataModel::Objects
