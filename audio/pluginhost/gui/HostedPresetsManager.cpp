#include "audio/pluginhost/gui/HostedPresetsManager.h"

#include "audio/plugin/hosting/IAudioPlugin.h"

namespace Velk::Audio::PluginHost {

Velk::Audio::Plugin::IPresetsManager* PresetsManagerOf(Velk::Audio::Plugin::IAudioPlugin* plugin)
{
    return plugin ? plugin->GetPresetsManager() : nullptr;
}

} // namespace Velk::Audio::PluginHost
