#pragma once

#include "platform/win32/WinDpi.h"

namespace Velk::GUI {

// The per-monitor DPI functions, found by name in "user32.dll" and
// "SHCore.dll".
struct CDpiApi
{
    BOOL (*SetProcessDpiAwarenessContext)(DPI_AWARENESS_CONTEXT);
    DPI_AWARENESS_CONTEXT (*SetThreadDpiAwarenessContext)(DPI_AWARENESS_CONTEXT);
    UINT (*GetDpiForWindow)(HWND);
    DPI_AWARENESS_CONTEXT (*GetWindowDpiAwarenessContext)(HWND);
    DPI_AWARENESS_CONTEXT (*GetThreadDpiAwarenessContext)();
    DPI_AWARENESS (*GetAwarenessFromDpiAwarenessContext)(DPI_AWARENESS_CONTEXT);
    BOOL (*AdjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT);
    BOOL (*AreDpiAwarenessContextsEqual)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
    BOOL (*EnableNonClientDpiScaling)(HWND);
    int (*GetSystemMetricsForDpi)(int, UINT);
    HRESULT (*SetProcessDpiAwareness)(PROCESS_DPI_AWARENESS);
    HRESULT (*GetProcessDpiAwareness)(HANDLE, PROCESS_DPI_AWARENESS*);
    HRESULT (*GetDpiForMonitor)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);
};

// The table, loaded on first use; null for the process's life when any
// function but SetProcessDpiAwarenessContext is missing.
const CDpiApi* GetDpiApi();
// Loads the table again (tests that hide the functions).
void ReloadDpiApi();

} // namespace Velk::GUI
