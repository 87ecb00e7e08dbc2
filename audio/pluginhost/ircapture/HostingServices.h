#pragma once

// What the impulse-response capture drives: the hosted plug-in interfaces of
// plug-in hosting.

#include "audio/pluginhost/core/HostingInterfaces.h"

namespace Velk::Audio::PluginHost {

// What a new plug-in instance is set up with: sample rate, block size,
// connected input and output counts, input and output bus counts.
using CPluginIORecord = Velk::Audio::DSP::CAudioInitSettings;

// Sets a new instance up from the hosted one (its metadata), the hosting
// context (its preferences) and the record; any may be null.
void InitPluginInstance(Velk::DataModel::Objects::IDynamicPropertyValue* instance,
                        Velk::DataModel::Objects::IDynamicPropertyValue* hosted, Velk::Runtime::IDynamicObject* context,
                        const CPluginIORecord* record);

} // namespace Velk::Audio::PluginHost
