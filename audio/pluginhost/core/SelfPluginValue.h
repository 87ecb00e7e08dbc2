#pragma once

#include "datamodel/persistence/ModelObjectInterfaces.h"

namespace Velk::Audio::Plugin {
class CAudioPluginInternalsBase;
}

namespace Velk::Audio::PluginHost {

// Whether a custom property's description asks for the plug-in itself: a
// "self_plugin" item whose value is not 0.
bool IsSelfPluginProperty(const Velk::DataModel::Objects::IConstCustomPropertyInfo& info);

// For such a property: a built-in value over a new wrapper of the core, named
// by the core's class id, is set into the property (one capture). False for
// any other property.
bool AssignSelfPluginValue(Velk::DataModel::ModelFaces::ICustom& property,
                           Velk::Audio::Plugin::CAudioPluginInternalsBase& core, const char* classId);

} // namespace Velk::Audio::PluginHost
