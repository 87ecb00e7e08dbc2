#include "gui/windows/CenterWindow.h"

#include "platform/win32/WinUser.h"

#include <algorithm>

namespace Velk::GUI::Win32 {

void CenterWindow(HWND window, HWND over)
{
    RECT self{};
    if (!GetWindowRect(window, &self))
        return;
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
}

} // namespace Velk::GUI::Win32
