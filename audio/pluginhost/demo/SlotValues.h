#pragma once

#include "audio/pluginhost/demo/CHostedPluginFilter.h"

#include <string>
#include <vector>

namespace Velk::DataModel::Objects {
class IDynamicPropertyValue;
}
namespace Velk::Runtime {
class INamedObjectsFactory;
}

// What the plug-in slot's core asks of a hosted value, for code that cannot
// include the hosting interfaces beside the plug-in core's headers.
namespace Velk::Audio::PluginHost {

// Connects a new value of the slot to its metadata and a stereo audio set-up.
void ConnectSlotValue(Velk::DataModel::Objects::IDynamicPropertyValue* value,
                      const Velk::Runtime::INamedObjectsFactory* metadata, double sampleRate, int maxBlockSize);
// The shared holder of the value's instance, or null (not a hosted value, or
// nothing loaded).
CSlotPluginHolder* SlotPluginHolder(const Velk::DataModel::Objects::IDynamicPropertyValue& value);
// The name of the value's plug-in, empty when it is not a hosted value.
std::string SlotPluginName(const Velk::DataModel::Objects::IDynamicPropertyValue& value);
// The names of the parameters of the value's instance (none when not loaded).
std::vector<std::string> SlotParameterNames(const Velk::DataModel::Objects::IDynamicPropertyValue& value);

} // namespace Velk::Audio::PluginHost
