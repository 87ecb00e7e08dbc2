// The live message loop of `--show`: the presenter puts the window on the
// display and the loop runs until the window is closed.
#include "LiveWindow.h"

#include "CommandLine.h"

#include "platform/win32/WinUser.h"
#include "platform/x11/X11Presenter.h"

#include <string>

namespace VelkHost {

void ShowUntilClosed(HWND window)
{
    namespace X11 = Velk::Platform::X11;
    std::string why;
    if (!X11::Connect(nullptr, &why))
        throw CFailure("--show needs a display: " + why);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    UpdateWindow(window);
    MSG msg;
    while (IsWindow(window)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    const std::string lost = X11::LostReason();
    X11::Disconnect();
    if (!lost.empty())
        throw CFailure(lost);
}

} // namespace VelkHost
