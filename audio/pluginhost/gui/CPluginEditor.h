#pragma once

#include "audio/plugin/hosting/IAudioPlugin.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/geometry/C2DSize.h"
#include "gui/controls/CScrollablePane.h"

namespace Velk::Audio::Plugin {

class IPluginGUI;

// Presents a plug-in GUI (a skin window) as a hosted plug-in's editor. The
// GUI is borrowed and outlives the adapter. With a largest visible size the
// GUI is shown in a pane that scrolls it when it is larger than that size
// (given at a scale of 1 and grown with the editor's scale); the editor then
// measures the pane.
class CPluginEditor : public IPluginEditor
{
public:
    explicit CPluginEditor(IPluginGUI* gui, const Velk::Core::C2DSize& maxVisible = {}, int scrollStep = 1);
    ~CPluginEditor() override;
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
    bool Scrolls() const { return m_maxVisible.width > 0 && m_maxVisible.height > 0; }
    // The pane follows the GUI's window and size, then tells its listeners.
    void FitPane();

    IPluginGUI* m_gui;
    Velk::Core::C2DSize m_maxVisible;
    int m_scrollStep;
    double m_scale = 1.0;
    Velk::GUI::Widgets::CScrollablePane m_pane;
    Velk::Core::CEventProvider m_sizeChanged;
    Velk::Core::TCommand<CPluginEditor> m_guiSizeCommand;
};

} // namespace Velk::Audio::Plugin
