#include "platform/x11/X11ModalWindow.h"

#include "platform/win32/WinDpi.h"
#include "platform/win32/internal/GdiInternal.h"

#include <algorithm>

namespace Velk::Platform::X11 {

POINT PhysicalPoint(POINT point)
{
    return Detail::ViewToScreen(point);
}

UINT DpiAtPoint(POINT physical)
{
    const CPerMonitorScope perMonitor;
    UINT dpiX = 96, dpiY = 96;
    if (GetDpiForMonitor(MonitorFromPoint(physical, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &dpiX, &dpiY) != S_OK)
        return 96;
    return dpiX ? dpiX : 96;
}

UINT DpiOfWindow(HWND window)
{
    UINT dpiX = 96, dpiY = 96;
    const HMONITOR monitor = window && IsWindow(window) ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)
                                                         : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) != S_OK)
        return 96;
    return dpiX ? dpiX : 96;
}

HFONT LabelFont(UINT dpi)
{
    return Detail::GetGuiFontForDpi(dpi);
}

UINT ModalDpi(HWND owner)
{
    return DpiOfWindow(owner && IsWindowVisible(owner) ? owner : nullptr);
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
    modal.owner = owner;
    modal.dpi = ModalDpi(owner);
    const CPerMonitorScope perMonitor;
    RECT frame{0, 0, modal.Scale(width), modal.Scale(height)};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRectExForDpi(&frame, style, FALSE, 0, modal.dpi);
    const HMONITOR monitor = owner && IsWindowVisible(owner) ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                                                               : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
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
