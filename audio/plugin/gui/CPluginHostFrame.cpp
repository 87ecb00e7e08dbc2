#include "audio/plugin/gui/CPluginHostFrame.h"

#include "audio/plugin/gui/IPluginGUI.h"
#include "core/events/IEventProvider.h"
#include "gui/windows/CenterWindow.h"
#include "gui/windows/Win32Dpi.h"
#include "gui/windows/Win32Windows.h"
#include "platform/win32/WinUser.h"

namespace Velk::Audio::Plugin {

CPluginHostFrame::CPluginHostFrame(IPluginGUI& gui) : m_gui(gui), m_sizeListener(this, &CPluginHostFrame::FitToGUI) {}

CPluginHostFrame::~CPluginHostFrame()
{
    Close();
}

bool CPluginHostFrame::Open(const char* title, bool shown)
{
    if (IsOpen())
        return true;
    m_frame.SetTitle(title ? title : "");
    m_frame.Show(shown);
    if (!m_frame.Create(nullptr))
        return false;
    // The frame is the plug-in's size, as a host gives it: the user sizes
    // the plug-in by its zoom, not by the frame's edge.
    const HWND frame = m_frame.GetHandle();
    SetWindowLongPtrW(frame, GWL_STYLE, GetWindowLongPtrW(frame, GWL_STYLE) & ~LONG_PTR(WS_THICKFRAME | WS_MAXIMIZEBOX));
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
    // The client area is the view the plug-in fills: its size is the view's
    // own pixels, as a host takes an editor's rectangle, not 96-DPI units
    // to scale once more.
    const HWND frame = m_frame.GetHandle();
    RECT rect {0, 0, size.width, size.height};
    Velk::GUI::Win32::AdjustWindowRectForDpi(frame, rect, Velk::GUI::Win32::GetWindowDpi(frame));
    SetWindowPos(frame, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    // Grown past an edge of its monitor's work area (a larger zoom), it comes
    // back inside, its zoom control with it.
    Velk::GUI::Win32::KeepWindowOnMonitor(frame);
}

} // namespace Velk::Audio::Plugin
