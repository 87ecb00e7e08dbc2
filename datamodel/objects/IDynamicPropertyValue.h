#pragma once

#include "core/runtime/IDynamicObject.h"
#include "core/serialization/ITypeSerializable.h"
#include "datamodel/objects/IObjectInfo.h"

namespace Velk::DataModel::Objects {

// The value of a custom property: a typed, serializable dynamic object.
class IDynamicPropertyValue : public virtual Velk::Runtime::IDynamicObject,
                              public virtual Velk::Serialization::ITypeSerializable
{
public:
    static constexpr const char* InterfaceId = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";
    static constexpr const char* InterfaceName = "DataModel::Objects::IDynamicPropertyValue";

    // A new independent copy owned by the caller.
    virtual IDynamicPropertyValue* Clone() const = 0;
    virtual bool IsEqual(const IDynamicPropertyValue* other) const = 0;
    ~IDynamicPropertyValue() override = default;
};

class IConstCustomPropertyInfo : public virtual Velk::DataModel::IConstObjectInfo
{
public:
    virtual const IDynamicPropertyValue& GetDefaultValue() const = 0;
    ~IConstCustomPropertyInfo() override = default;
};

} // namespace Velk::DataModel::Objects
