// The members of the window's face (menus, preset commands, about box).
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"

namespace Velk::Audio::Plugin {

struct CAudioPluginSkinGUI::SFaceState
{
};

CAudioPluginSkinGUI::SFaceState* CAudioPluginSkinGUI::NewFaceState()
{
    return new SFaceState;
}

void CAudioPluginSkinGUI::DeleteFaceState(SFaceState* state)
{
    delete state;
}

} // namespace Velk::Audio::Plugin
