#include "audio/plugin/gui/CPluginHostFrame.h"

#include "audio/plugin/gui/IPluginGUI.h"
#include "core/events/IEventProvider.h"
#include "gui/windows/Win32Windows.h"
#include "platform/win32/WinUser.h"

namespace Velk::Audio::Plugin {

CPluginHostFrame::CPluginHostFrame(IPluginGUI& gui) : m_gui(gui), m_sizeListener(this, &CPluginHostFrame::FitToGUI) {}

CPluginHostFrame::~CPluginHostFrame()
{
    Close();
}

bool CPluginHostFrame::Open(const char* title)
{
    if (IsOpen())
        return true;
    m_frame.SetTitle(title ? title : "");
    if (!m_frame.Create(nullptr))
        return false;
    if (!m_gui.AttachToParentWindow(m_frame.GetHandle())) {
        m_frame.DestroySystemObject();
        return false;
    }
    m_gui.Show(true);
    m_gui.GetSizeChangedEvents()->AddListener(&m_sizeListener);
    m_listening = true;
    FitToGUI();
    m_sizeChanges = 0;
    return true;
}

void CPluginHostFrame::Close()
{
    if (m_listening) {
        m_gui.GetSizeChangedEvents()->RemoveListener(&m_sizeListener);
        m_listening = false;
    }
    if (!IsOpen())
        return;
    m_gui.DetachFromParentWindow();
    m_frame.DestroySystemObject();
}

Velk::Core::C2DSize CPluginHostFrame::GetViewSize() const
{
    RECT rect {};
    if (HWND window = m_frame.GetHandle())
        GetClientRect(window, &rect);
    return Velk::Core::C2DSize(rect.right - rect.left, rect.bottom - rect.top);
}

void CPluginHostFrame::FitToGUI()
{
    ++m_sizeChanges;
    const Velk::Core::C2DSize size = m_gui.GetSize();
    if (size.width <= 0 || size.height <= 0 || !IsOpen())
        return;
    // The client area is the view the plug-in fills.
    Velk::GUI::Win32::SetSize(m_frame.GetHandle(), size);
}

} // namespace Velk::Audio::Plugin
