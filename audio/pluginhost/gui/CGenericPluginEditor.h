#pragma once

#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CGUIConnections.h"
#include "audio/pluginhost/gui/CPluginEditor.h"

namespace Velk::Audio::PluginHost {

// The editor of a hosted plug-in that has none of its own: a skin window
// bound to the plug-in's product information, I/O configurations and
// parameters. GUI thread; the plug-in outlives the binding.
class CGenericPluginEditor
{
public:
    CGenericPluginEditor(Velk::Audio::Plugin::IAudioPlugin* plugin, double scale);
    ~CGenericPluginEditor();
    CGenericPluginEditor(const CGenericPluginEditor&) = delete;
    CGenericPluginEditor& operator=(const CGenericPluginEditor&) = delete;

    // Null disconnects; the same plug-in again changes nothing.
    void Bind(Velk::Audio::Plugin::IAudioPlugin* plugin);
    Velk::Audio::Plugin::IAudioPlugin* GetPlugin() const { return m_plugin; }
    bool LoadSkin(const char* path);
    Velk::Audio::Plugin::IPluginEditor* GetEditor() { return &m_editor; }
    Velk::Audio::Plugin::CAudioPluginSkinGUI& GetGUI() { return m_gui; }

private:
    Velk::Audio::Plugin::CAudioPluginSkinGUI m_gui;
    Velk::Audio::Plugin::CPluginEditor m_editor;
    Velk::Audio::Plugin::IAudioPlugin* m_plugin = nullptr;
    Velk::Audio::Plugin::CGUIConnections m_connections;
};

} // namespace Velk::Audio::PluginHost
