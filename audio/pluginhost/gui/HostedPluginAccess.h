#pragma once

// How the small PluginHost skin actions reach the plug-in held in a custom
// property: each step may be missing, and then the caller does nothing.
#include "audio/pluginhost/core/HostingInterfaces.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"

#include <cstdint>
#include <string>

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::Audio::PluginHost::HostedPlugin {

namespace Faces = Velk::DataModel::ModelFaces;

IAudioPluginPropertyValue* ValueOf(const Faces::IConstCustom* property);
CPluginHolder* HolderOf(const Faces::IConstCustom* property);
IAudioPlugin* PluginOf(const Faces::IConstCustom* property);
Velk::Audio::Plugin::IPluginParams* ParamsOf(IAudioPlugin* plugin);
Velk::Audio::Plugin::IPluginParams* ParamsOf(const Faces::IConstCustom* property);

// Halves away from zero: 2.5 gives 3, -0.5 gives -1.
int32_t RoundIndex(double value);

// A parameter's own mapping between values and normalised positions (linear
// over its range when it has no mapper).
double ValueToPosition(const Velk::DataModel::Objects::IConstParamInfo& info, double value);
double PositionToValue(const Velk::DataModel::Objects::IConstParamInfo& info, double position);
// The value's text with " " and the unit after it when there is a unit;
// false when the parameter gives no text.
bool ValueToText(const Velk::DataModel::Objects::IConstParamInfo& info, double value, std::string& text);

// Attribute readers of the skin language: an identifier reads "" when
// missing; a flag is true for "true" or "1"; an integer is a whole base-10
// number, else 1 for "true", 0 for "false", else the default.
std::string ReadIdentifier(const Velk::Containers::IConstNamedAttributes& attributes, const char* name);
bool ReadFlag(const Velk::Containers::IConstNamedAttributes& attributes, const char* name);
int ReadInteger(const Velk::Containers::IConstNamedAttributes& attributes, const char* name, int defaultValue);

// A metadata item of a description read as a read-only parameter; false
// when there is none.
bool ReadMetadataValue(const Velk::DataModel::IConstObjectInfo& info, const char* name, double& value);

} // namespace Velk::Audio::PluginHost::HostedPlugin
