#pragma once

#include "audio/plugin/hosting/IAudioPlugin.h"

namespace Velk::Audio::Plugin {

class IPluginGUI;

// Presents a plug-in GUI (a skin window) as a hosted plug-in's editor. The
// GUI is borrowed and outlives the adapter.
class CPluginEditor : public IPluginEditor
{
public:
    explicit CPluginEditor(IPluginGUI* gui) : m_gui(gui) {}
    ~CPluginEditor() override = default;
    CPluginEditor(const CPluginEditor&) = delete;
    CPluginEditor& operator=(const CPluginEditor&) = delete;

    void GetSize(Velk::Core::C2DSize& size) const override;
    Velk::Core::IEventProvider* GetSizeChangedEvent() override;
    bool Open(HWND parent) override;
    void Close() override;
    bool SetScale(double scale) override;
    void Idle() override {}

    IPluginGUI* GetGUI() const { return m_gui; }

private:
    IPluginGUI* m_gui;
};

} // namespace Velk::Audio::Plugin
