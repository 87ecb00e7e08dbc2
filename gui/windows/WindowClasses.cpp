#include "gui/windows/WindowClasses.h"

#include "gui/windows/Win32Windows.h"

namespace Velk::GUI {

namespace {

constexpr const char* kFrameClass = "::_Velk_GUI_FrameWindowClass_";
constexpr DWORD kFrameStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN; // 0x02CF0000

DWORD Disabled(bool enabled)
{
    return enabled ? 0 : WS_DISABLED;
}

} // namespace

bool CFrameWindow::Create(HWND parent)
{
    return CreateWithClass(parent, kFrameClass, 0, GetSysColorBrush(COLOR_WINDOW),
                           kFrameStyle | Disabled(IsEnabled()), 0);
}

DWORD CGenericWindow::StyleForFlags(uint32_t flags)
{
    DWORD style = WS_CLIPCHILDREN;
    if (flags & kGenericMaximizeBox)
        style |= WS_SYSMENU | WS_MAXIMIZEBOX;
    if (flags & kGenericMinimizeBox)
        style |= WS_SYSMENU | WS_MINIMIZEBOX;
    if (!(flags & kGenericNoBorder))
        style |= WS_BORDER;
    if (flags & kGenericSystemMenu)
        style |= WS_SYSMENU;
    if (!(flags & kGenericNotPopup))
        style |= WS_POPUP;
    if (flags & kGenericThickFrame)
        style |= WS_THICKFRAME;
    return style;
}

DWORD CGenericWindow::ExStyleForFlags(uint32_t flags)
{
    return (flags & kGenericToolWindow) ? WS_EX_TOOLWINDOW : 0;
}

bool CGenericWindow::Create(HWND parent)
{
    const bool closeBox = (m_flags & kGenericCloseBox) != 0;
    return CreateWithClass(parent, closeBox ? "::_Velk_GUI_GenericWindowClass_" : "::_Velk_GUI_GenericWindowClass_NoClose",
                           closeBox ? 0 : CS_NOCLOSE, GetSysColorBrush(COLOR_BTNFACE),
                           StyleForFlags(m_flags) | Disabled(IsEnabled()), ExStyleForFlags(m_flags));
}

CNullWindow::CNullWindow()
{
    Show(false);
}

bool CNullWindow::Create(HWND parent)
{
    return CreateWithClass(parent, kFrameClass, 0, GetSysColorBrush(COLOR_WINDOW),
                           kFrameStyle | Disabled(IsEnabled()), 0);
}

bool CNullWindow::OnCreate(const IWindowCreateEvent& event)
{
    Win32::TagAsInvisibleParent(event.GetNativeEvent().GetHandle(), true);
    return CWidgetEventsTarget::OnCreate(event);
}

void CNullWindow::OnDestroy(const IEvent& event)
{
    Win32::TagAsInvisibleParent(event.GetNativeEvent().GetHandle(), false);
    CWidgetEventsTarget::OnDestroy(event);
}

} // namespace Velk::GUI
