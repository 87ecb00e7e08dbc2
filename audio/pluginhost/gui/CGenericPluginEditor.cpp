#include "audio/pluginhost/gui/CGenericPluginEditor.h"

namespace Velk::Audio::PluginHost {

CGenericPluginEditor::CGenericPluginEditor(Velk::Audio::Plugin::IAudioPlugin* plugin, double scale)
    : m_editor(&m_gui)
{
    m_gui.SetHostZoom(scale);
    Bind(plugin);
}

CGenericPluginEditor::~CGenericPluginEditor()
{
    Bind(nullptr);
}

void CGenericPluginEditor::Bind(Velk::Audio::Plugin::IAudioPlugin* plugin)
{
    m_plugin = plugin;
}

bool CGenericPluginEditor::LoadSkin(const char*)
{
    return false;
}

} // namespace Velk::Audio::PluginHost
