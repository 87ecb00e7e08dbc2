#pragma once

// The editor window of the test plug-ins: a child of the host's window that
// paints itself with GDI, as a Windows plug-in's editor does through user32
// and gdi32 (here the platform stand-in). It shows a background, a level bar
// (10, 10)-(10 + level * (width - 20), 30) and a 10 x 10 marker in the
// bottom-right corner, so that the host's pictures show where it is and how
// big. A private message resizes it on its own thread.
#include "platform/win32/WinUser.h"

#include <dlfcn.h>

namespace VelkTestEditor {

constexpr COLORREF kBar = RGB(0xF0, 0xC0, 0x20);
constexpr COLORREF kMarker = RGB(0xE0, 0x20, 0x20);
// wParam width, lParam height.
constexpr UINT kResizeMessage = WM_APP + 0x30;

struct CEditorWindowData
{
    COLORREF background;
    double (*level)(void* context);
    void* context;
};

inline HINSTANCE ModuleInstance()
{
    // The module's base address is its handle.
    Dl_info info {};
    dladdr(reinterpret_cast<void*>(&ModuleInstance), &info);
    return static_cast<HINSTANCE>(info.dli_fbase);
}

inline const WCHAR* ClassName()
{
    return u"VelkTestPluginEditor";
}

inline void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF color)
{
    const RECT rect {left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

inline LRESULT EditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* data = reinterpret_cast<CEditorWindowData*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_NCDESTROY:
        // Also when the host destroys its window first.
        delete data;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        if (data) {
            Fill(dc, 0, 0, client.right, client.bottom, data->background);
            const double level = data->level ? data->level(data->context) : 1.0;
            Fill(dc, 10, 10, 10 + int(level * (client.right - 20)), 30, kBar);
        }
        Fill(dc, client.right - 10, client.bottom - 10, client.right, client.bottom, kMarker);
        EndPaint(window, &paint);
        return 0;
    }
    case kResizeMessage:
        SetWindowPos(window, nullptr, 0, 0, int(wParam), int(lParam), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Null when the window cannot be made.
inline HWND Create(HWND parent, int width, int height, COLORREF background, double (*level)(void*), void* context)
{
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = EditorProc;
    wc.hInstance = ModuleInstance();
    wc.lpszClassName = ClassName();
    // Already there while another instance's editor is open.
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, ClassName(), u"Editor", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width,
                                  height, parent, nullptr, ModuleInstance(), nullptr);
    if (window)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(new CEditorWindowData {background, level, context}));
    return window;
}

inline void Destroy(HWND window)
{
    if (window && IsWindow(window))
        DestroyWindow(window);
    // The class goes with the last editor, before the module can be unloaded.
    UnregisterClassW(ClassName(), ModuleInstance());
}

} // namespace VelkTestEditor
