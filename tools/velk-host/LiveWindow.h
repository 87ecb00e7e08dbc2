#pragma once

// Shows a window of the stand-in on the X display until the user closes it.
#include "platform/win32/WinTypes.h"

#include <string>

namespace VelkHost {

// Connects to $DISPLAY; throws CFailure with the reason when there is none.
void ConnectDisplay();
// Shows the window and runs its messages in real time until it is closed, then
// lets the display go. The reason when the display went away first, else "".
std::string RunUntilClosed(HWND window);

} // namespace VelkHost
