#include "audio/pluginhost/gui/CPluginEditor.h"

#include "audio/plugin/gui/IPluginGUI.h"
#include "gui/core/CWidgetAdapter.h"

#include <cmath>

namespace Velk::Audio::Plugin {

using Velk::Core::C2DSize;

CPluginEditor::CPluginEditor(IPluginGUI* gui, const C2DSize& maxVisible, int scrollStep)
    : m_gui(gui), m_maxVisible(maxVisible), m_scrollStep(std::max(scrollStep, 1)),
      m_guiSizeCommand(this, &CPluginEditor::FitPane)
{
    if (m_gui && Scrolls())
        m_gui->GetSizeChangedEvents()->AddListener(&m_guiSizeCommand);
}

CPluginEditor::~CPluginEditor()
{
    if (m_gui && Scrolls())
        m_gui->GetSizeChangedEvents()->RemoveListener(&m_guiSizeCommand);
    // The pane's window would take the GUI's with it: the GUI lets go first.
    if (m_pane.GetHandle())
        Close();
    m_pane.SetContent(nullptr, false);
}

void CPluginEditor::GetSize(C2DSize& size) const
{
    if (Scrolls() && m_pane.GetHandle()) {
        RECT rect {};
        GetWindowRect(m_pane.GetHandle(), &rect);
        size = C2DSize(rect.right - rect.left, rect.bottom - rect.top);
        return;
    }
    size = m_gui ? m_gui->GetSize() : C2DSize();
}

Velk::Core::IEventProvider* CPluginEditor::GetSizeChangedEvent()
{
    if (Scrolls())
        return &m_sizeChanged;
    return m_gui ? m_gui->GetSizeChangedEvents() : nullptr;
}

bool CPluginEditor::Open(HWND parent)
{
    if (!m_gui)
        return false;
    if (!Scrolls() || !parent) {
        const bool opened = m_gui->AttachToParentWindow(parent);
        m_gui->Show(true);
        return opened;
    }
    if (!m_pane.GetHandle()) {
        m_pane.SetPosition(Velk::Core::C2DPoint(0, 0));
        m_pane.SetSize(C2DSize(1, 1));
        if (!m_pane.CreateUnder(Velk::GUI::CWidgetAdapter::FromHandle(parent)))
            return false;
    }
    const bool opened = m_gui->AttachToParentWindow(m_pane.GetHandle());
    m_gui->Show(true);
    FitPane();
    m_pane.Show(true);
    return opened;
}

void CPluginEditor::Close()
{
    if (!m_gui)
        return;
    m_pane.SetContent(nullptr, false);
    m_gui->DetachFromParentWindow();
    m_pane.DestroySystemObject();
}

bool CPluginEditor::SetScale(double scale)
{
    if (!m_gui || !m_gui->SetHostZoom(scale))
        return false;
    m_scale = scale;
    return true;
}

void CPluginEditor::FitPane()
{
    if (!m_pane.GetHandle())
        return;
    Velk::GUI::IWidget* content = nullptr;
    if (HWND window = m_gui->GetWindowHandle())
        content = Velk::GUI::CWidgetAdapter::FromHandle(window);
    if (content != m_pane.GetContent())
        m_pane.SetContent(content, false);
    m_pane.SetVerticalStep(int(std::lround(m_scrollStep * m_scale)));
    m_pane.SetHorizontalStep(int(std::lround(m_scrollStep * m_scale)));
    m_pane.FitToContent(C2DSize(int(std::lround(m_maxVisible.width * m_scale)),
                                int(std::lround(m_maxVisible.height * m_scale))));
    m_sizeChanged.Notify();
}

} // namespace Velk::Audio::Plugin
