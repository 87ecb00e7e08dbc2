// The about box, the documents and the maker's web pages.
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"

namespace Velk::Audio::Plugin {

void CAudioPluginSkinGUI::DisplayAbout()
{
}

void CAudioPluginSkinGUI::OpenSkinsWebPage()
{
}

void CAudioPluginSkinGUI::OpenWebsite()
{
}

void CAudioPluginSkinGUI::OpenManual()
{
}

void CAudioPluginSkinGUI::OpenLegalInformation()
{
}

std::string CAudioPluginSkinGUI::GetManualFilePath() const
{
    return std::string();
}

} // namespace Velk::Audio::Plugin
