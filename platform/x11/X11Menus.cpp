// Live popup menus: one popup window per level, painted with the stand-in's
// GDI at the DPI of the monitor they open on and kept whole on that monitor,
// and a loop that reads the mouse (captured) and the keys before the windows
// do, as a menu loop does.
#include "platform/x11/X11Menus.h"

#include "platform/win32/WinGdi.h"
#include "platform/win32/WinMenus.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/internal/PresenterHooks.h"
#include "platform/x11/X11ModalWindow.h"
#include "platform/x11/X11Presenter.h"

#include <algorithm>
#include <string>

namespace Velk::Platform::X11 {

namespace {

// Lengths of the 96-DPI design.
constexpr int kItemHeight = 22;
constexpr int kSeparatorHeight = 7;
constexpr int kPadding = 24;
constexpr int kEdge = 2;       // above the first item, and twice as much below the last
constexpr int kMinWidth = 120;
constexpr int kSubMenuOverlap = 2;
constexpr const char16_t* kClassName = u"#32768";
constexpr UINT kFirstMouseMessage = 0x0200;
constexpr UINT kLastMouseMessage = 0x020E;
constexpr size_t kDeepest = 8;

struct CItem
{
    std::u16string text;
    bool separator = false;
    bool disabled = false;
    bool checked = false;
    HMENU subMenu = nullptr;
    int top = 0;
    int bottom = 0;
};

// Item tops and bottoms are in the level's window pixels.
struct CLevel
{
    HMENU menu = nullptr;
    HWND window = nullptr;
    std::vector<CItem> items;
    int hot = -1;
    UINT dpi = 96;
    int Scale(int length) const { return Scaled(length, dpi); }
};

std::vector<CItem> ReadItems(HMENU menu)
{
    std::vector<CItem> items;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        WCHAR buffer[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = buffer;
        info.cch = 255;
        CItem item;
        if (GetMenuItemInfoW(menu, UINT(i), TRUE, &info)) {
            item.separator = (info.fType & MFT_SEPARATOR) != 0;
            item.disabled = (info.fState & MFS_DISABLED) != 0;
            item.checked = (info.fState & MFS_CHECKED) != 0;
            item.subMenu = info.hSubMenu;
            for (const WCHAR* c = buffer; *c; ++c)
                if (*c != u'&')
                    item.text.push_back(*c);
        }
        items.push_back(item);
    }
    return items;
}

bool Usable(const CItem& item)
{
    return !item.separator && !item.disabled;
}

LRESULT MenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        auto* level = reinterpret_cast<CLevel*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH face = CreateSolidBrush(RGB(245, 245, 245));
        FillRect(dc, &client, face);
        DeleteObject(face);
        if (level) {
            HGDIOBJ old = SelectObject(dc, LabelFont(level->dpi));
            SetBkMode(dc, TRANSPARENT);
            const int textTop = level->Scale(4);
            for (size_t i = 0; i < level->items.size(); ++i) {
                const CItem& item = level->items[i];
                RECT r{0, item.top, client.right, item.bottom};
                if (item.separator) {
                    const int inset = level->Scale(4), top = item.top + level->Scale(3);
                    RECT line{inset, top, client.right - inset, top + level->Scale(1)};
                    HBRUSH grey = CreateSolidBrush(RGB(200, 200, 200));
                    FillRect(dc, &line, grey);
                    DeleteObject(grey);
                    continue;
                }
                const bool hot = int(i) == level->hot;
                if (hot) {
                    HBRUSH blue = CreateSolidBrush(RGB(51, 120, 215));
                    FillRect(dc, &r, blue);
                    DeleteObject(blue);
                }
                SetTextColor(dc, item.disabled ? RGB(150, 150, 150) : hot ? RGB(255, 255, 255) : RGB(0, 0, 0));
                if (item.checked)
                    TextOutW(dc, level->Scale(6), item.top + textTop, u"\u2713", 1);
                TextOutW(dc, level->Scale(kPadding), item.top + textTop, item.text.c_str(), int(item.text.size()));
                if (item.subMenu)
                    TextOutW(dc, client.right - level->Scale(14), item.top + textTop, u">", 1);
            }
            SelectObject(dc, old);
        }
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool Register()
{
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = MenuProc;
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc);
    }();
    return atom != 0;
}

// Where a menu of a size goes: at the wanted corner when it fits on the
// monitor, else flipped to the other side of the point (or of the parent
// level for a sub-menu), and in any case kept within the monitor as far as it
// fits. All in physical pixels.
struct CPlacement
{
    POINT at{0, 0};        // the wanted top-left corner
    LONG flippedLeft = 0;  // the right edge when it opens to the left instead
    LONG flippedUp = 0;    // the bottom edge when it opens upwards instead
};

POINT Place(const CPlacement& p, SIZE size, const RECT& screen)
{
    POINT corner = p.at;
    if (corner.x + size.cx > screen.right)
        corner.x = p.flippedLeft - size.cx;
    if (corner.y + size.cy > screen.bottom)
        corner.y = p.flippedUp - size.cy;
    corner.x = std::max<LONG>(screen.left, std::min<LONG>(corner.x, screen.right - size.cx));
    corner.y = std::max<LONG>(screen.top, std::min<LONG>(corner.y, screen.bottom - size.cy));
    return corner;
}

// Opens one level: lays the items out at the DPI of the monitor where it
// opens and shows the window, whole on that monitor.
bool Open(CLevel& level, HWND owner, const CPlacement& placement)
{
    level.items = ReadItems(level.menu);
    if (level.items.empty())
        return false;
    const CPerMonitorScope perMonitor;
    level.dpi = DpiAtPoint(placement.at);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, LabelFont(level.dpi));
    int width = level.Scale(kMinWidth), y = level.Scale(kEdge);
    for (CItem& item : level.items) {
        SIZE size{};
        GetTextExtentPoint32W(dc, item.text.c_str(), int(item.text.size()), &size);
        width = std::max<int>(width, size.cx + 2 * level.Scale(kPadding));
        item.top = y;
        y += level.Scale(item.separator ? kSeparatorHeight : kItemHeight);
        item.bottom = y;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const SIZE size{width, y + 2 * level.Scale(kEdge)};
    MONITORINFO monitor{sizeof(MONITORINFO), {}, {}, 0};
    GetMonitorInfoW(MonitorFromPoint(placement.at, MONITOR_DEFAULTTONEAREST), &monitor);
    const POINT at = Place(placement, size, monitor.rcWork);
    // A menu never takes the activation, nor the focus with it.
    level.window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName, u"",
                                   WS_POPUP | WS_BORDER, at.x, at.y, size.cx, size.cy, owner, nullptr, nullptr, nullptr);
    if (!level.window)
        return false;
    SetWindowLongPtrW(level.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&level));
    ShowWindow(level.window, SW_SHOWNOACTIVATE);
    UpdateWindow(level.window);
    return true;
}

void SetHot(CLevel& level, int hot)
{
    if (hot == level.hot)
        return;
    level.hot = hot;
    InvalidateRect(level.window, nullptr, FALSE);
}

int ItemAt(const CLevel& level, POINT client)
{
    RECT r;
    GetClientRect(level.window, &r); // the window's own pixels, whatever the thread's awareness
    if (client.x < 0 || client.x >= r.right)
        return -1;
    for (size_t i = 0; i < level.items.size(); ++i)
        if (client.y >= level.items[i].top && client.y < level.items[i].bottom)
            return int(i);
    return -1;
}

int Step(const CLevel& level, int from, int direction)
{
    const int n = int(level.items.size());
    for (int k = 1; k <= n; ++k) {
        const int i = ((from < 0 ? (direction > 0 ? -1 : 0) : from) + direction * k + n * 2) % n;
        if (Usable(level.items[size_t(i)]))
            return i;
    }
    return -1;
}

} // namespace

std::vector<int> TrackMenuLive(HMENU menu, HWND owner, POINT screen)
{
    if (!Register())
        return {};
    std::vector<CLevel> levels;
    levels.reserve(kDeepest); // windows point at their level
    levels.emplace_back();
    levels.back().menu = menu;
    // At the point, else to its left and above it.
    const POINT physical = PhysicalPoint(screen);
    if (!Open(levels.back(), owner, CPlacement{physical, physical.x, physical.y}))
        return {};
    SetCapture(levels.back().window);

    std::vector<int> chosen;
    bool done = false;
    const auto closeFrom = [&](size_t depth) {
        while (levels.size() > depth) {
            DestroyWindow(levels.back().window);
            levels.pop_back();
        }
        if (!levels.empty())
            SetCapture(levels.back().window);
    };
    // Opens the hot item's sub-menu or chooses it.
    const auto activate = [&](size_t depth) {
        CLevel& level = levels[depth];
        if (level.hot < 0 || !Usable(level.items[size_t(level.hot)]))
            return;
        const CItem& item = level.items[size_t(level.hot)];
        if (item.subMenu) {
            closeFrom(depth + 1);
            if (levels.size() >= kDeepest)
                return;
            RECT r;
            {
                const CPerMonitorScope perMonitor;
                GetWindowRect(level.window, &r);
            }
            // Beside the item to the right, else to the left of the level;
            // raised as far as it must be to fit.
            const int overlap = level.Scale(kSubMenuOverlap);
            const HMENU subMenu = item.subMenu;
            const int itemTop = item.top, itemBottom = item.bottom;
            levels.emplace_back();
            levels.back().menu = subMenu;
            if (!Open(levels.back(), owner,
                      CPlacement{POINT{r.right - overlap, r.top + itemTop}, r.left + overlap, r.top + itemBottom}))
                levels.pop_back();
            else
                SetCapture(levels.back().window);
            return;
        }
        for (const CLevel& l : levels) {
            chosen.push_back(l.hot);
            if (&l == &level)
                break;
        }
        done = true;
    };
    // The deepest level under a screen point (physical pixels).
    const auto levelAt = [&](POINT p, int& item) -> int {
        const CPerMonitorScope perMonitor;
        for (size_t d = levels.size(); d-- > 0;) {
            POINT c = p;
            ScreenToClient(levels[d].window, &c);
            RECT r;
            GetClientRect(levels[d].window, &r);
            if (c.x >= 0 && c.y >= 0 && c.x < r.right && c.y < r.bottom) {
                item = ItemAt(levels[d], c);
                return int(d);
            }
        }
        return -1;
    };

    MSG msg;
    // A lost display closes the menu's windows, and EndMenu ends the loop:
    // the menu ends unchosen.
    while (!done && !levels.empty() && IsConnected() && IsWindow(levels.front().window) && !Detail::MenuEndAsked()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0)
                PostQuitMessage(int(msg.wParam)); // the loops above see it too
            break;
        }
        const bool mouse = msg.message >= kFirstMouseMessage && msg.message <= kLastMouseMessage;
        if (mouse && msg.hwnd == levels.back().window) {
            POINT p{short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam))};
            {
                const CPerMonitorScope perMonitor;
                ClientToScreen(msg.hwnd, &p);
            }
            int item = -1;
            const int depth = levelAt(p, item);
            if (msg.message == WM_MOUSEMOVE) {
                if (depth >= 0) {
                    SetHot(levels[size_t(depth)], item);
                    if (item >= 0 && levels[size_t(depth)].items[size_t(item)].subMenu)
                        activate(size_t(depth));
                }
            } else if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) {
                if (depth >= 0 && item >= 0) {
                    SetHot(levels[size_t(depth)], item);
                    if (!levels[size_t(depth)].items[size_t(item)].subMenu)
                        activate(size_t(depth));
                }
            } else if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN) {
                if (depth < 0)
                    break; // a click elsewhere cancels
            }
            continue;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            CLevel& level = levels.back();
            switch (msg.wParam) {
            case VK_ESCAPE:
                if (levels.size() == 1)
                    done = true;
                else
                    closeFrom(levels.size() - 1);
                break;
            // A key typed again while the loop was behind counts its repeats.
            case VK_UP:
            case VK_DOWN:
                for (LPARAM i = 0, n = std::max<LPARAM>(msg.lParam & 0xFFFF, 1); i < n && i < 64; ++i)
                    SetHot(level, Step(level, level.hot, msg.wParam == VK_UP ? -1 : 1));
                break;
            case VK_LEFT:
                if (levels.size() > 1)
                    closeFrom(levels.size() - 1);
                break;
            case VK_RIGHT:
                if (level.hot >= 0 && level.items[size_t(level.hot)].subMenu) {
                    activate(levels.size() - 1);
                    if (levels.back().hot < 0)
                        SetHot(levels.back(), Step(levels.back(), -1, 1));
                }
                break;
            case VK_RETURN:
            case VK_SPACE: activate(levels.size() - 1); break;
            default: break;
            }
            continue;
        }
        if (msg.message == WM_KEYUP || msg.message == WM_CHAR || msg.message == WM_SYSKEYUP || msg.message == WM_SYSCHAR)
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    ReleaseCapture();
    closeFrom(0);
    return chosen;
}

} // namespace Velk::Platform::X11
