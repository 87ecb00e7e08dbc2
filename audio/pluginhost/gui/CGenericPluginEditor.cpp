#include "audio/pluginhost/gui/CGenericPluginEditor.h"

#include "audio/plugin/hosting/IAudioPlugin.h"
#include "audio/dsp/info/CFilterProductInfo.h"

namespace Velk::Audio::PluginHost {

CGenericPluginEditor::CGenericPluginEditor(Velk::Audio::Plugin::IAudioPlugin* plugin, double scale)
    : m_editor(&m_gui)
{
    m_plugin = nullptr;
    m_gui.SetHostZoom(scale);
    Bind(plugin);
}

CGenericPluginEditor::~CGenericPluginEditor()
{
    m_gui.SetConnections(nullptr);
}

void CGenericPluginEditor::Bind(Velk::Audio::Plugin::IAudioPlugin* plugin)
{
    if (plugin == m_plugin)
        return;
    m_plugin = plugin;
    if (!m_plugin) {
        m_gui.SetConnections(nullptr);
        return;
    }
    m_connections.Reset();
    m_connections.m_ProductInfo = &m_plugin->GetProductInfo();
    if (Velk::Audio::Plugin::IAudioProcessor* processor = m_plugin->GetProcessor()) {
        m_connections.m_ProcessInfo = &processor->GetProcessInfo();
        m_connections.m_InputParams = processor->GetParams();
    }
    m_gui.SetConnections(&m_connections);
}

bool CGenericPluginEditor::LoadSkin(const char* path)
{
    if (!path || !*path)
        return false;
    m_gui.SetHostedSkinFile(path);
    // Shown already: the new skin replaces the old one at once.
    if (m_gui.GetWindowHandle())
        return m_gui.LoadCurrentSkin();
    return true;
}

} // namespace Velk::Audio::PluginHost
