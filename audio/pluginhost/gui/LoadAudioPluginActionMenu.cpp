#include "audio/pluginhost/gui/CLoadAudioPluginAction.h"

namespace Velk::Audio::PluginHost {

// The plug-in's context menu.
void CLoadAudioPluginAction::ShowPluginMenu() {}

} // namespace Velk::Audio::PluginHost
