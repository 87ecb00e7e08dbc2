// The main and presets menus.
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"

namespace Velk::Audio::Plugin {

void CAudioPluginSkinGUI::OpenMenu()
{
}

void CAudioPluginSkinGUI::OpenPresetsMenu()
{
}

} // namespace Velk::Audio::Plugin
