// The global control settings commands.
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"

namespace Velk::Audio::Plugin {

void CAudioPluginSkinGUI::ResetPresetMIDISettings()
{
}

void CAudioPluginSkinGUI::SavePresetMIDISettingsAsGlobal()
{
}

} // namespace Velk::Audio::Plugin
