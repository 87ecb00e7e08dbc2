#include "audio/pluginhost/gui/CGenericPluginEditor.h"

#include "audio/plugin/hosting/IAudioPlugin.h"
#include "audio/dsp/info/CFilterProductInfo.h"

namespace Velk::Audio::PluginHost {

namespace {

// A plug-in with many parameters scrolls its list rather than growing the
// window past a screen: about a dozen rows of the slot's generic skin are
// shown at once, at a scale of 1, and the wheel moves one row.
const Velk::Core::C2DSize kMaxVisibleSize(640, 600);
constexpr int kScrollStep = 44;

} // namespace

CGenericPluginEditor::CGenericPluginEditor(Velk::Audio::Plugin::IAudioPlugin* plugin, double scale)
    : m_editor(&m_gui, kMaxVisibleSize, kScrollStep)
{
    m_plugin = nullptr;
    m_editor.SetScale(scale);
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
