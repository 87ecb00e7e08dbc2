#include "audio/pluginhost/gui/CPluginEditor.h"

#include "audio/plugin/gui/IPluginGUI.h"
#include "core/geometry/C2DSize.h"

namespace Velk::Audio::Plugin {

void CPluginEditor::GetSize(Velk::Core::C2DSize& size) const
{
    size = m_gui ? m_gui->GetSize() : Velk::Core::C2DSize();
}

Velk::Core::IEventProvider* CPluginEditor::GetSizeChangedEvent()
{
    return m_gui ? m_gui->GetSizeChangedEvents() : nullptr;
}

bool CPluginEditor::Open(HWND parent)
{
    if (!m_gui)
        return false;
    const bool opened = m_gui->AttachToParentWindow(parent);
    m_gui->Show(true);
    return opened;
}

void CPluginEditor::Close()
{
    if (m_gui)
        m_gui->DetachFromParentWindow();
}

bool CPluginEditor::SetScale(double scale)
{
    return m_gui && m_gui->SetHostZoom(scale);
}

} // namespace Velk::Audio::Plugin
