#pragma once

namespace Velk::Containers {
class INamedAttributes;
}

namespace Velk::Audio::Plugin {

class IPluginGUIConnections;

// Sets the "PLUGIN_" constants that skins and model files can use: the
// plug-in's identity, folders, format, channel counts, the sizes of its
// model collections and which optional objects it has.
void DefinePluginConstants(const IPluginGUIConnections& connections, Velk::Containers::INamedAttributes& constants);

} // namespace Velk::Audio::Plugin
