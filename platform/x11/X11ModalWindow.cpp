#include "platform/x11/X11ModalWindow.h"

namespace Velk::Platform::X11 {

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
    RECT frame{0, 0, width, height};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner && IsWindowVisible(owner))
        GetWindowRect(owner, &area);
    const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
    const int x = area.left + (area.right - area.left - frameWidth) / 2;
    const int y = area.top + (area.bottom - area.top - frameHeight) / 2;

    CModalWindow modal;
    modal.owner = owner;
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

HGDIOBJ SelectLabelFont(HDC dc)
{
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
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
