#include "platform/x11/X11ModalWindow.h"

#include "platform/win32/WinDpi.h"
#include "platform/win32/internal/GdiInternal.h"

#include <algorithm>

namespace Velk::Platform::X11 {

POINT PhysicalPoint(POINT point)
{
    return Detail::ViewToScreen(point);
}

namespace {

// The DPI of a monitor (96 when it tells none).
UINT MonitorDpi(HMONITOR monitor)
{
    UINT dpiX = 96, dpiY = 96;
    if (GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) != S_OK || !dpiX)
        return 96;
    return dpiX;
}

// The monitor a popup owned by a window shows on: its owner's, or the
// primary monitor.
HMONITOR ModalMonitor(HWND owner)
{
    const CPerMonitorScope perMonitor;
    return owner && IsWindowVisible(owner) ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                                           : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

} // namespace

UINT DpiAtPoint(POINT physical)
{
    const CPerMonitorScope perMonitor;
    return MonitorDpi(MonitorFromPoint(physical, MONITOR_DEFAULTTONEAREST));
}

HFONT LabelFont(UINT dpi)
{
    return Detail::GetGuiFontForDpi(dpi);
}

UINT ModalDpi(HWND owner)
{
    return MonitorDpi(ModalMonitor(owner));
}

ATOM RegisterModalClass(WNDPROC proc, const char16_t* className)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    return RegisterClassExW(&wc);
}

CModalWindow OpenModalWindow(HWND owner, const char16_t* className, const std::u16string& caption, int width,
                             int height, void* data)
{
    CModalWindow modal;
    // Owned by a control (a dialog's button), it is the control's window
    // that takes no input while it is up.
    if (owner && IsWindow(owner))
        owner = GetAncestor(owner, GA_ROOT);
    else
        owner = nullptr;
    modal.owner = owner;
    const HMONITOR monitor = ModalMonitor(owner);
    modal.dpi = MonitorDpi(monitor);
    const CPerMonitorScope perMonitor;
    RECT frame{0, 0, modal.Scale(width), modal.Scale(height)};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRectExForDpi(&frame, style, FALSE, 0, modal.dpi);
    MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
    GetMonitorInfoW(monitor, &info);
    RECT area = info.rcMonitor;
    if (owner && IsWindowVisible(owner))
        GetWindowRect(owner, &area);
    const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
    // Centred, and whole on the monitor as far as it fits.
    const RECT& screen = info.rcWork;
    int x = area.left + (area.right - area.left - frameWidth) / 2;
    int y = area.top + (area.bottom - area.top - frameHeight) / 2;
    x = std::max<int>(screen.left, std::min<int>(x, screen.right - frameWidth));
    y = std::max<int>(screen.top, std::min<int>(y, screen.bottom - frameHeight));

    modal.ownerEnabled = owner && IsWindowEnabled(owner);
    if (modal.ownerEnabled)
        EnableWindow(owner, FALSE);
    modal.window = CreateWindowExW(WS_EX_DLGMODALFRAME, className, caption.c_str(), style, x, y, frameWidth,
                                   frameHeight, owner, nullptr, nullptr, nullptr);
    if (!modal.window) {
        if (modal.ownerEnabled)
            EnableWindow(owner, TRUE);
        return modal;
    }
    SetWindowLongPtrW(modal.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
    return modal;
}

void RunModalWindow(const CModalWindow& modal, const int& answer, const std::function<bool(MSG& msg)>& take)
{
    MSG msg;
    while (!answer && IsWindow(modal.window)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0)
                PostQuitMessage(int(msg.wParam)); // the loops above see it too
            break;
        }
        if (take(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

HDC BeginModalPaint(HWND window, PAINTSTRUCT& paint)
{
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH face = CreateSolidBrush(RGB(240, 240, 240));
    FillRect(dc, &client, face);
    DeleteObject(face);
    return dc;
}

HGDIOBJ SelectLabelFont(HDC dc, UINT dpi)
{
    HGDIOBJ old = SelectObject(dc, LabelFont(dpi));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    return old;
}

void CloseModalWindow(const CModalWindow& modal)
{
    if (modal.ownerEnabled)
        EnableWindow(modal.owner, TRUE);
    if (IsWindow(modal.window))
        DestroyWindow(modal.window);
    if (modal.ownerEnabled)
        SetForegroundWindow(modal.owner);
}

} // namespace Velk::Platform::X11
