#pragma once

// Shows a window of the stand-in on the X display until the user closes it.
#include "platform/win32/WinTypes.h"

namespace VelkHost {

// Connects to $DISPLAY, shows the window and runs its messages in real time
// until it is gone. Throws CFailure with the reason when there is no display
// or the display goes away.
void ShowUntilClosed(HWND window);

} // namespace VelkHost
