#pragma once

#include <xcb/xcb.h>

namespace Velk::Platform::X11 {

// Asks the server for one Expose of a window and of every window below it
// (their contents stay as they are). Some editors resize their own window
// while they attach and draw only on Expose: without one after the sizes have
// settled, they keep showing what they drew at the old size.
void ExposeTree(xcb_connection_t* conn, xcb_window_t window);

} // namespace Velk::Platform::X11
