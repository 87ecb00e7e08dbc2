#pragma once

namespace Velk::DataModel::Objects {

class IConstCustomPropertyInfo;
class IDynamicPropertyValue;

// Fits new custom property values to their owner before they are stored.
class ICustomPropertyAdapter
{
public:
    // Told the description once, before the first Adapt.
    virtual void Prepare(const IConstCustomPropertyInfo& info) = 0;
    // Told each new value object (a clone the property will own) before it is stored.
    virtual void Adapt(IDynamicPropertyValue* value) = 0;
    virtual ~ICustomPropertyAdapter() = default;
};

class ICustomPropertyAdapterSource
{
public:
    // A new adapter owned by the caller, or null.
    virtual ICustomPropertyAdapter* CreateAdapter() = 0;
    virtual ~ICustomPropertyAdapterSource() = default;
};

} // namespace Velk::DataModel::Objects
