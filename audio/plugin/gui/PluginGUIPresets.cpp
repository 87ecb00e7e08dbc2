// The preset commands: load, revert, save, the user default, next and
// previous, copy and paste, and the current preset's information.
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"

namespace Velk::Audio::Plugin {

void CAudioPluginSkinGUI::LoadPresetWithDialog()
{
}

void CAudioPluginSkinGUI::LoadNextPreset()
{
}

void CAudioPluginSkinGUI::LoadPreviousPreset()
{
}

void CAudioPluginSkinGUI::RevertCurrentPreset()
{
}

void CAudioPluginSkinGUI::SaveCurrentPreset()
{
}

void CAudioPluginSkinGUI::SavePresetAs()
{
}

void CAudioPluginSkinGUI::SaveAsUserDefault()
{
}

void CAudioPluginSkinGUI::ClearUserDefault()
{
}

void CAudioPluginSkinGUI::CopyPreset()
{
}

void CAudioPluginSkinGUI::PastePreset()
{
}

bool CAudioPluginSkinGUI::CanPaste() const
{
    return false;
}

void CAudioPluginSkinGUI::RefreshPresetInfo()
{
}

bool CAudioPluginSkinGUI::LoadPresetFile(const char*, const char*)
{
    return false;
}

Velk::AppEngine::ICustomActionFactory* CAudioPluginSkinGUI::NewLoadPresetActionFactory()
{
    return nullptr;
}

} // namespace Velk::Audio::Plugin
