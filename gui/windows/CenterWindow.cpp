#include "gui/windows/CenterWindow.h"

#include "platform/win32/WinUser.h"

#include <algorithm>

namespace Velk::GUI::Win32 {

namespace {

// Where a window of size, at pos along one axis, goes to lie within lo..hi.
// One larger than that keeps at least its client part (at clientOffset from
// its edge, clientSize long) inside, its frame crossing the edge: shown
// without a frame, as on a desktop without a window manager, it is whole.
int Fit(int pos, int size, int lo, int hi, int clientOffset, int clientSize)
{
    if (size <= hi - lo)
        return std::max(lo, std::min(pos, hi - size));
    if (clientSize > hi - lo)
        return lo - clientOffset;
    return std::max(lo - clientOffset, std::min(pos, hi - clientOffset - clientSize));
}

// Where a window whose rectangle would be `proposed` goes to lie inside the
// area, size kept. Its client area's offset from its edge is read from where
// it stands now, which the proposal does not change: read against the
// proposal, the place of a window as wide as the area would depend on where
// it stood before.
POINT FitInto(HWND window, const RECT& proposed, const RECT& area)
{
    RECT now{}, client{};
    GetWindowRect(window, &now);
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return POINT{Fit(proposed.left, proposed.right - proposed.left, area.left, area.right, origin.x - now.left,
                     client.right),
                 Fit(proposed.top, proposed.bottom - proposed.top, area.top, area.bottom, origin.y - now.top,
                     client.bottom)};
}

// One centring; the window's size afterwards.
SIZE CenterOnce(HWND window, HWND over, const RECT& self)
{
    MONITORINFO monitor{sizeof(MONITORINFO), {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(over && IsWindow(over) ? over : window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT area = monitor.rcWork;
    RECT target = area;
    if (over && IsWindow(over))
        GetWindowRect(over, &target);
    const int width = self.right - self.left, height = self.bottom - self.top;
    const int x = target.left + (target.right - target.left - width) / 2;
    const int y = target.top + (target.bottom - target.top - height) / 2;
    const POINT at = FitInto(window, RECT{x, y, x + width, y + height}, area);
    SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT now{};
    GetWindowRect(window, &now);
    return SIZE{now.right - now.left, now.bottom - now.top};
}

} // namespace

void CenterWindow(HWND window, HWND over)
{
    RECT self{};
    if (!GetWindowRect(window, &self))
        return;
    const SIZE size = CenterOnce(window, over, self);
    // A move onto a monitor of another DPI resizes the window: centred again
    // at its new size.
    if (size.cx != self.right - self.left || size.cy != self.bottom - self.top) {
        RECT resized{};
        GetWindowRect(window, &resized);
        CenterOnce(window, over, resized);
    }
}

void KeepWindowOnMonitor(HWND window)
{
    RECT self{};
    if (!GetWindowRect(window, &self))
        return;
    MONITORINFO monitor{sizeof(MONITORINFO), {}, {}, 0};
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const POINT at = FitInto(window, self, monitor.rcWork);
    if (at.x != self.left || at.y != self.top)
        SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace Velk::GUI::Win32
