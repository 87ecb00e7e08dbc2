#include "audio/plugin/core/IPresetsManager.h"
#include "audio/pluginhost/gui/HostedPresetsManager.h"

namespace Velk::Audio::PluginHost {

Velk::Core::IEventProvider* PresetsChangedEvents(Velk::Audio::Plugin::IPresetsManager* manager)
{
    return manager ? &manager->GetPresetsChangedEvent() : nullptr;
}

bool CurrentPresetFile(Velk::Audio::Plugin::IPresetsManager* manager, std::string& path)
{
    if (!manager)
        return false;
    const char* file = manager->GetCurrentPresetFile();
    path = file ? file : "";
    return true;
}

bool LoadPresetFile(Velk::Audio::Plugin::IPresetsManager* manager, const char* path)
{
    return manager && manager->LoadPresetFile(path, nullptr);
}

} // namespace Velk::Audio::PluginHost
