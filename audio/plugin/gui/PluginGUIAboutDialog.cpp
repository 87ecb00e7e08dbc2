// The about box drawn by the data folder's about skin.
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"

namespace Velk::Audio::Plugin {

bool CAudioPluginSkinGUI::RunSkinAboutDialog()
{
    return false;
}

} // namespace Velk::Audio::Plugin
