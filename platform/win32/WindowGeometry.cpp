// Geometry of the window tree: rectangles, coordinates, positions and
// z-order, visibility, enabled state, texts, layered attributes, and the
// DPI of windows.
#include "platform/win32/internal/Painting.h"
#include "platform/win32/internal/WindowObjects.h"
#include "platform/runtime/PlatformLocks.h"

#include <algorithm>
#include <mutex>

using namespace Velk::Platform::Detail;

namespace {

using Lock = std::lock_guard<Velk::Platform::CPlatformRecursiveMutex>;

int Round(double v)
{
    return int(v < 0 ? v - 0.5 : v + 0.5);
}

// The client origin in the tree's pixels.
POINT ClientOrigin(const CWindowObject& w)
{
    const RECT r = ScreenRectOf(w);
    return POINT{r.left + w.insets.left, r.top + w.insets.top};
}

// The DPI in which a window's own client coordinates are given.
UINT OwnDpi(const CWindowObject& w)
{
    switch (AwarenessOf(w.dpiContext)) {
    case DPI_AWARENESS_SYSTEM_AWARE: return SystemDpi();
    case DPI_AWARENESS_PER_MONITOR_AWARE: return MonitorDpiOf(w);
    default: return 96;
    }
}

// The client origin in the calling thread's view of the screen.
POINT ViewClientOrigin(const CWindowObject& w)
{
    return ScreenToView(DesktopClientOrigin(w));
}

// Desktop pixels per physical one of the calling thread's view of a window.
double ThreadViewScale(const CWindowObject& w)
{
    const UINT dpi = MonitorDpiOf(w);
    return double(ThreadViewDpi(dpi)) / dpi;
}

void PlaceInZOrder(CWindowObject& w, HWND after)
{
    CWindowObject* parent = PeekWindowObject(w.parent);
    if (!parent || w.messageOnly)
        return;
    auto& list = parent->children;
    list.erase(std::remove(list.begin(), list.end(), w.handle), list.end());
    const bool topLevel = parent->desktop;
    if (after == HWND_TOPMOST && topLevel)
        w.exStyle |= WS_EX_TOPMOST;
    else if (after == HWND_NOTOPMOST && topLevel)
        w.exStyle &= ~WS_EX_TOPMOST;
    auto firstNonTopmost = [&]() {
        auto at = list.begin();
        if (topLevel)
            while (at != list.end()) {
                CWindowObject* s = PeekWindowObject(*at);
                if (!s || !(s->exStyle & WS_EX_TOPMOST))
                    break;
                ++at;
            }
        return at;
    };
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        list.insert((w.exStyle & WS_EX_TOPMOST) ? list.begin() : firstNonTopmost(), w.handle);
    } else if (after == HWND_BOTTOM) {
        list.push_back(w.handle);
    } else {
        auto at = std::find(list.begin(), list.end(), after);
        list.insert(at == list.end() ? list.begin() : at + 1, w.handle);
    }
}

} // namespace

namespace Velk::Platform::Detail {

const CWindowObject* TopLevelOf(const CWindowObject& window)
{
    const CWindowObject* w = &window;
    while (w->style & WS_CHILD) {
        const CWindowObject* parent = PeekWindowObject(w->parent);
        if (!parent)
            break;
        w = parent;
    }
    return w;
}

RECT ScreenRectOf(const CWindowObject& w)
{
    if (!(w.style & WS_CHILD))
        return w.rect;
    const CWindowObject* parent = PeekWindowObject(w.parent);
    if (!parent)
        return w.rect;
    const POINT origin = ClientOrigin(*parent);
    return RECT{origin.x + w.rect.left, origin.y + w.rect.top, origin.x + w.rect.right, origin.y + w.rect.bottom};
}

UINT MonitorDpiOf(const CWindowObject& window)
{
    const CWindowObject* top = TopLevelOf(window);
    if (top->messageOnly)
        return SystemDpi();
    int m = MonitorOfRect(top->rect);
    if (m < 0)
        m = NearestMonitor(POINT{top->rect.left, top->rect.top});
    return Monitors()[size_t(m)].dpi;
}

UINT TreeDpiOf(const CWindowObject& window)
{
    const CWindowObject* top = TopLevelOf(window);
    return top->messageOnly || top->desktop ? MonitorDpiOf(window) : OwnDpi(*top);
}

double TreeScaleOf(const CWindowObject& window)
{
    const CWindowObject* top = TopLevelOf(window);
    if (top->messageOnly || top->desktop)
        return 1.0;
    const UINT own = OwnDpi(*top), monitor = MonitorDpiOf(*top);
    return own == monitor || own == 0 ? 1.0 : double(monitor) / own;
}

RECT TreeToDesktop(const CWindowObject& window, const RECT& inTree)
{
    const double k = TreeScaleOf(window);
    if (k == 1.0)
        return inTree;
    const CWindowObject* top = TopLevelOf(window);
    const LONG x = top->rect.left, y = top->rect.top;
    return RECT{x + Round((inTree.left - x) * k), y + Round((inTree.top - y) * k), x + Round((inTree.right - x) * k),
                y + Round((inTree.bottom - y) * k)};
}

RECT DesktopRectOf(const CWindowObject& window)
{
    return TreeToDesktop(window, ScreenRectOf(window));
}

POINT DesktopClientOrigin(const CWindowObject& window)
{
    const POINT p = ClientOrigin(window);
    const RECT r = TreeToDesktop(window, RECT{p.x, p.y, p.x, p.y});
    return POINT{r.left, r.top};
}

double ViewScaleOf(const CWindowObject& window)
{
    return ThreadViewScale(window) * TreeScaleOf(window);
}

} // namespace Velk::Platform::Detail

BOOL GetWindowRect(HWND window, RECT* rect)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    if (!w || !rect)
        return FALSE;
    const RECT r = ScreenRectOf(*w);
    const RECT desktop = TreeToDesktop(*w, r);
    const POINT origin = ScreenToView(POINT{desktop.left, desktop.top});
    const double f = ViewScaleOf(*w);
    *rect = RECT{origin.x, origin.y, origin.x + Round((r.right - r.left) * f), origin.y + Round((r.bottom - r.top) * f)};
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    if (!w || !rect)
        return FALSE;
    const int width = std::max(0, int(w->rect.right - w->rect.left - w->insets.left - w->insets.right));
    const int height = std::max(0, int(w->rect.bottom - w->rect.top - w->insets.top - w->insets.bottom));
    // The tree's pixels are the top-level window's own; a child of another
    // awareness than its top-level window sees them at its own DPI.
    const double f = double(OwnDpi(*w)) / TreeDpiOf(*w);
    *rect = RECT{0, 0, Round(width * f), Round(height * f)};
    return TRUE;
}

namespace {

// Shifts a point by a window's client origin (sign 1) or back (sign -1).
BOOL ShiftByClientOrigin(HWND window, POINT* point, int sign)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    if (!w || !point)
        return FALSE;
    const POINT origin = ViewClientOrigin(*w);
    point->x += sign * origin.x;
    point->y += sign * origin.y;
    return TRUE;
}

} // namespace

BOOL ClientToScreen(HWND window, POINT* point)
{
    return ShiftByClientOrigin(window, point, 1);
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    return ShiftByClientOrigin(window, point, -1);
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    Lock lock(TableLock());
    POINT a{0, 0}, b{0, 0};
    if (from && from != GetDesktopWindow()) {
        CWindowObject* w = FindWindowObject(from);
        if (!w)
            return 0;
        a = ViewClientOrigin(*w);
    }
    if (to && to != GetDesktopWindow()) {
        CWindowObject* w = FindWindowObject(to);
        if (!w)
            return 0;
        b = ViewClientOrigin(*w);
    }
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    SetLastError(ERROR_SUCCESS);
    return int(MAKELPARAM(dx, dy));
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    WINDOWPOS pos{window, insertAfter, x, y, cx, cy, flags};
    {
        Lock lock(TableLock());
        CWindowObject* w = FindWindowObject(window);
        if (!w || w->desktop)
            return FALSE;
    }
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    RECT previous{};
    int visibility = 0; // 1 shown, -1 hidden by this call
    {
        Lock lock(TableLock());
        CWindowObject* w = PeekWindowObject(window);
        if (!w)
            return FALSE;
        const RECT before = w->rect;
        RECT r = w->rect;
        if (!(pos.flags & SWP_NOMOVE)) {
            if (w->style & WS_CHILD) {
                const CWindowObject* parent = PeekWindowObject(w->parent);
                const double toPhysical = parent ? 1.0 / ViewScaleOf(*parent) : 1.0;
                r.left = Round(pos.x * toPhysical);
                r.top = Round(pos.y * toPhysical);
            } else {
                const POINT p = ViewToScreen(POINT{pos.x, pos.y});
                r.left = p.x;
                r.top = p.y;
            }
            r.right = r.left + (before.right - before.left);
            r.bottom = r.top + (before.bottom - before.top);
        }
        if (!(pos.flags & SWP_NOSIZE)) {
            const double toPhysical = 1.0 / ViewScaleOf(*w);
            r.right = r.left + Round(std::max(pos.cx, 0) * toPhysical);
            r.bottom = r.top + Round(std::max(pos.cy, 0) * toPhysical);
        }
        if (r.left == before.left && r.top == before.top)
            pos.flags |= SWP_NOMOVE;
        if (r.right - r.left == before.right - before.left && r.bottom - r.top == before.bottom - before.top)
            pos.flags |= SWP_NOSIZE;
        w->rect = r;
        if (!(pos.flags & SWP_NOZORDER))
            PlaceInZOrder(*w, pos.hwndInsertAfter);
        if ((pos.flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
            w->style |= WS_VISIBLE;
            visibility = 1;
        }
        if ((pos.flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE))
            visibility = -1;
        w->insets = FrameInsets(w->style, w->exStyle, false, TreeDpiOf(*w), true);
        previous = before;
    }
    if (visibility < 0) {
        OnWindowShown(window, false);
        Lock lock(TableLock());
        if (CWindowObject* w = PeekWindowObject(window))
            w->style &= ~WS_VISIBLE;
    }
    if (!(pos.flags & SWP_NOMOVE) || !(pos.flags & SWP_NOSIZE))
        OnWindowRectChanged(window, previous, !(pos.flags & SWP_NOREDRAW));
    if (visibility > 0)
        OnWindowShown(window, true);
    SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND window, int command)
{
    bool wasVisible;
    {
        Lock lock(TableLock());
        CWindowObject* w = FindWindowObject(window);
        if (!w)
            return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
    }
    const bool show = command != SW_HIDE;
    if (show != wasVisible) {
        SendMessageW(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (!show)
            OnWindowShown(window, false);
        {
            Lock lock(TableLock());
            if (CWindowObject* w = PeekWindowObject(window)) {
                if (show)
                    w->style |= WS_VISIBLE;
                else
                    w->style &= ~WS_VISIBLE;
            }
        }
        if (show)
            OnWindowShown(window, true);
    }
    if (!show && IsChild(window, GetFocus()))
        SetFocus(nullptr);
    if (!show && GetFocus() == window)
        SetFocus(nullptr);
    if (show && (command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE) &&
        !(GetWindowLongW(window, GWL_STYLE) & WS_CHILD) && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        SetActiveWindow(window);
    return wasVisible ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    bool wasDisabled;
    {
        Lock lock(TableLock());
        CWindowObject* w = FindWindowObject(window);
        if (!w)
            return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (wasDisabled == !enable)
            return wasDisabled ? TRUE : FALSE;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    if (!enable && (GetFocus() == window || IsChild(window, GetFocus())))
        SetFocus(nullptr);
    SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    while (w) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (!(w->style & WS_CHILD))
            return TRUE;
        w = PeekWindowObject(w->parent);
    }
    return FALSE;
}

BOOL SetWindowTextW(HWND window, const WCHAR* text)
{
    if (!IsWindow(window))
        return FALSE;
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, WCHAR* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        return int(SendMessageW(window, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
    // Another thread's window: its stored text, as for other processes.
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    if (!w)
        return 0;
    const int n = std::min(int(w->text.size()), size - 1);
    std::copy_n(w->text.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

int GetWindowTextLengthW(HWND window)
{
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        return int(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    return w ? int(w->text.size()) : 0;
}

BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    if (!w || !(w->exStyle & WS_EX_LAYERED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    w->layeredKey = key;
    w->layeredAlpha = alpha;
    w->layeredFlags = flags;
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    if (!w || !(w->exStyle & WS_EX_LAYERED))
        return FALSE;
    if (key)
        *key = w->layeredKey;
    if (alpha)
        *alpha = w->layeredAlpha;
    if (flags)
        *flags = w->layeredFlags;
    return TRUE;
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    if (!w)
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
    const RECT r = TopLevelOf(*w)->rect;
    const int m = MonitorOfRect(r);
    if (m >= 0)
        return MonitorHandle(size_t(m));
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return MonitorHandle(0);
    if (flags == MONITOR_DEFAULTTONEAREST)
        return MonitorHandle(size_t(NearestMonitor(POINT{r.left, r.top})));
    return nullptr;
}

UINT GetDpiForWindow(HWND window)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    return w ? OwnDpi(*w) : 0;
}

DPI_AWARENESS_CONTEXT GetWindowDpiAwarenessContext(HWND window)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    return w ? w->dpiContext : nullptr;
}

BOOL EnableNonClientDpiScaling(HWND window)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    if (!w)
        return FALSE;
    w->nonClientScaling = true;
    return TRUE;
}
