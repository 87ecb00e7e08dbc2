#pragma once

#include "platform/win32/WinTypes.h"

namespace Velk::GUI::Win32 {

// Centres a top-level window over another window, or on the work area of
// the monitor that holds it when there is none; it stays on that area.
void CenterWindow(HWND window, HWND over);

// Moves a top-level window that crosses an edge of its monitor's work area
// inside it; one larger than the area keeps its client area inside, its frame
// crossing the edge (its client's top-left corner first when even that is
// larger). Centring keeps to the same rule.
void KeepWindowOnMonitor(HWND window);

} // namespace Velk::GUI::Win32
