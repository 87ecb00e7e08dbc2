#pragma once

#include "platform/win32/WinTypes.h"

namespace Velk::GUI::Win32 {

// Centres a top-level window over another window, or on the work area of
// the monitor that holds it when there is none; it stays on that area.
void CenterWindow(HWND window, HWND over);

} // namespace Velk::GUI::Win32
