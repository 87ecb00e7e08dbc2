#pragma once

#include "datamodel/capture/TICaptureObject.h"

namespace Velk::DataModel::Objects {
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
} // namespace Velk::DataModel::Objects

namespace Velk::Audio::Plugin {

// Makes custom property objects over the plug-in's internal DSP state.
class ICustomPropertyFactory
{
public:
    using Property = Velk::DataModel::TICaptureObject<const Velk::DataModel::Objects::IDynamicPropertyValue&,
                                                      Velk::DataModel::Objects::IConstCustomPropertyInfo>;
    // A new object with its own description; the caller owns it.
    virtual Property* CreateProperty() = 0;
    virtual ~ICustomPropertyFactory() = default;
};

} // namespace Velk::Audio::Plugin
