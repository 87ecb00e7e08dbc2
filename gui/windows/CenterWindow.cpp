#include "gui/windows/CenterWindow.h"

#include "platform/win32/WinUser.h"

#include <algorithm>

namespace Velk::GUI::Win32 {

namespace {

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
    int x = target.left + (target.right - target.left - width) / 2;
    int y = target.top + (target.bottom - target.top - height) / 2;
    x = std::max<int>(area.left, std::min<int>(x, area.right - width));
    y = std::max<int>(area.top, std::min<int>(y, area.bottom - height));
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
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
    const RECT& area = monitor.rcWork;
    const int width = self.right - self.left, height = self.bottom - self.top;
    const int x = std::max<int>(area.left, std::min<int>(self.left, area.right - width));
    const int y = std::max<int>(area.top, std::min<int>(self.top, area.bottom - height));
    if (x != self.left || y != self.top)
        SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace Velk::GUI::Win32
