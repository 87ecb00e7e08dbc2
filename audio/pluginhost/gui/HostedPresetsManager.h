#pragma once

// The presets manager of a hosted plug-in (only the framework's own
// plug-ins have one), kept out of the action's header.
#include <string>

namespace Velk::Core {
class IEventProvider;
}
namespace Velk::Audio::Plugin {
class IAudioPlugin;
class IPresetsManager;
} // namespace Velk::Audio::Plugin

namespace Velk::Audio::PluginHost {

// Null for a plug-in without one (every hosted VST2 and VST3 plug-in).
Velk::Audio::Plugin::IPresetsManager* PresetsManagerOf(Velk::Audio::Plugin::IAudioPlugin* plugin);
Velk::Core::IEventProvider* PresetsChangedEvents(Velk::Audio::Plugin::IPresetsManager* manager);
bool CurrentPresetFile(Velk::Audio::Plugin::IPresetsManager* manager, std::string& path);
// With no applicative context: the manager uses "Preset".
bool LoadPresetFile(Velk::Audio::Plugin::IPresetsManager* manager, const char* path);

} // namespace Velk::Audio::PluginHost
