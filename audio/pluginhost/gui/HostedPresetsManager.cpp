#include "audio/pluginhost/gui/HostedPresetsManager.h"

#include "audio/plugin/core/IPresetsManager.h"
#include "audio/plugin/hosting/IAudioPlugin.h"

namespace Velk::Audio::PluginHost {

Velk::Audio::Plugin::IPresetsManager* PresetsManagerOf(Velk::Audio::Plugin::IAudioPlugin* plugin)
{
    return plugin ? plugin->GetPresetsManager() : nullptr;
}

Velk::Core::IEventProvider* PresetsChangedEvents(Velk::Audio::Plugin::IPresetsManager* manager)
{
    return manager ? &manager->GetPresetsChangedEvent() : nullptr;
}

bool CurrentPresetFile(Velk::Audio::Plugin::IPresetsManager* manager, std::string& path)
{
    if (!manager)
        return false;
    path = manager->GetCurrentPresetFile();
    return true;
}

bool LoadPresetFile(Velk::Audio::Plugin::IPresetsManager* manager, const char* path)
{
    return manager && manager->LoadPresetFile(path, nullptr);
}

} // namespace Velk::Audio::PluginHost
