// The live message loop of `--show`: the presenter puts the window on the
// display and the loop runs until the window is closed.
#include "LiveWindow.h"

#include "CommandLine.h"

#include "platform/win32/WinDpi.h"
#include "platform/win32/WinUser.h"
#include "platform/x11/X11Presenter.h"

namespace VelkHost {

void ConnectDisplay()
{
    std::string why;
    if (!Velk::Platform::X11::Connect(nullptr, &why))
        throw CFailure("--show needs a display: " + why);
    // As a host on a desktop of today: per-monitor aware, so the product's
    // windows draw at the display's scale (Xft.dpi) instead of being left
    // at 96 DPI. Only a first setting holds, as on the real system.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

std::string RunUntilClosed(HWND window)
{
    namespace X11 = Velk::Platform::X11;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    UpdateWindow(window);
    // The user's input is taken from here on: the windows say so once drawn.
    X11::PublishReady();
    MSG msg;
    // A window that hides on close ends the run as one that is destroyed.
    while (IsWindow(window) && IsWindowVisible(window)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    const std::string lost = X11::LostReason();
    X11::Disconnect();
    return lost;
}

} // namespace VelkHost
