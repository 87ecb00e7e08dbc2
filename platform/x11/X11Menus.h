#pragma once

// Popup menus chosen live: drawn by the stand-in in a popup window that the
// presenter shows, chosen with the mouse or the keys.
#include "platform/win32/WinTypes.h"

#include <vector>

namespace Velk::Platform::X11 {

// The path of item positions the user chose (empty: cancelled). Runs a
// modal loop on the calling thread.
std::vector<int> TrackMenuLive(HMENU menu, HWND owner, POINT screen);

} // namespace Velk::Platform::X11
