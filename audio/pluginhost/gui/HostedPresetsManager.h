#pragma once

// The presets manager of a hosted plug-in. Two declarations of the presets
// manager interface exist side by side (the hosting one and the plug-in
// core's): only one of them may be seen by a file, so the hosting side gets
// the pointer and the core side works with it, each in a file of its own.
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
