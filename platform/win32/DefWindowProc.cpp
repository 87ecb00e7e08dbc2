// The default window procedure: what a window does with a message its own
// procedure passes on.
#include "platform/win32/WinNonClient.h"
#include "platform/win32/internal/Controls.h"
#include "platform/win32/internal/Painting.h"
#include "platform/win32/internal/Utf16.h"
#include "platform/runtime/PlatformLocks.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Velk::Platform::Detail;

namespace {

using Lock = std::lock_guard<Velk::Platform::CPlatformRecursiveMutex>;

LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendMessageW(window, message, wParam, lParam);
}

struct CPrintLayout
{
    RECT insets{};
    int width = 0;
    int height = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    bool visible = false;
    bool child = false;
    std::vector<std::pair<HWND, RECT>> children; // bottom of the z-order first, client coordinates
};

bool LayoutForPrint(HWND window, CPrintLayout& layout)
{
    Lock lock(TableLock());
    const CWindowObject* w = PeekWindowObject(window);
    if (!w)
        return false;
    layout.insets = w->insets;
    layout.width = w->rect.right - w->rect.left;
    layout.height = w->rect.bottom - w->rect.top;
    layout.clientWidth = ClientWidth(*w);
    layout.clientHeight = ClientHeight(*w);
    layout.visible = IsShownInTree(*w);
    layout.child = (w->style & WS_CHILD) != 0;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (const CWindowObject* c = PeekWindowObject(*it); c && (c->style & WS_VISIBLE))
            layout.children.emplace_back(*it, c->rect);
    return true;
}

void FillFrame(HDC dc, const CPrintLayout& layout)
{
    const RECT& in = layout.insets;
    if (in.left == 0 && in.top == 0 && in.right == 0 && in.bottom == 0)
        return;
    HBRUSH brush = GetSysColorBrush(COLOR_BTNFACE);
    const RECT parts[] = {{0, 0, layout.width, in.top},
                          {0, layout.height - in.bottom, layout.width, layout.height},
                          {0, in.top, in.left, layout.height - in.bottom},
                          {layout.width - in.right, in.top, layout.width, layout.height - in.bottom}};
    for (const RECT& r : parts)
        FillRect(dc, &r, brush);
}

// WM_PRINT: the window, then its visible children over it, into any DC.
LRESULT Print(HWND window, HDC dc, LPARAM flags)
{
    CPrintLayout layout;
    if (!dc || !LayoutForPrint(window, layout))
        return 0;
    if ((flags & PRF_CHECKVISIBLE) && !layout.visible)
        return 0;
    const int saved = SaveDC(dc);
    if ((flags & PRF_NONCLIENT) && layout.child)
        PaintChildNonClient(window, dc);
    else if (flags & PRF_NONCLIENT)
        FillFrame(dc, layout);
    OffsetViewportOrgEx(dc, layout.insets.left, layout.insets.top, nullptr);
    IntersectClipRect(dc, 0, 0, layout.clientWidth, layout.clientHeight);
    if (flags & PRF_ERASEBKGND)
        Send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc));
    if (flags & PRF_CLIENT)
        Send(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
    if (flags & PRF_CHILDREN)
        for (const auto& [child, r] : layout.children) {
            const int childSaved = SaveDC(dc);
            OffsetViewportOrgEx(dc, r.left, r.top, nullptr);
            IntersectClipRect(dc, 0, 0, r.right - r.left, r.bottom - r.top);
            Send(child, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags & ~PRF_CHECKVISIBLE);
            RestoreDC(dc, childSaved);
        }
    RestoreDC(dc, saved);
    return 0;
}

LRESULT EraseBackground(HWND window, HDC dc)
{
    HBRUSH brush;
    RECT client{0, 0, 0, 0};
    {
        Lock lock(TableLock());
        const CWindowObject* w = PeekWindowObject(window);
        if (!w || !w->windowClass || !w->windowClass->background)
            return 0;
        brush = w->windowClass->background;
        client.right = ClientWidth(*w);
        client.bottom = ClientHeight(*w);
    }
    FillRect(dc, &client, brush);
    return 1;
}

LRESULT SetCursorDefault(HWND window, WPARAM wParam, LPARAM lParam)
{
    HWND parent = nullptr;
    HCURSOR classCursor = nullptr;
    {
        Lock lock(TableLock());
        const CWindowObject* w = PeekWindowObject(window);
        if (!w)
            return FALSE;
        if (w->style & WS_CHILD)
            parent = w->parent;
        if (w->windowClass)
            classCursor = w->windowClass->cursor;
    }
    // The parent decides first.
    if (parent && Send(parent, WM_SETCURSOR, wParam, lParam))
        return TRUE;
    if (SHORT(LOWORD(uintptr_t(lParam))) == HTCLIENT && classCursor) {
        SetCursor(classCursor);
        return TRUE;
    }
    if (!parent)
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return FALSE;
}

LRESULT HitTest(HWND window, LPARAM lParam)
{
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT windowRect{};
    if (!GetWindowRect(window, &windowRect) || p.x < windowRect.left || p.x >= windowRect.right ||
        p.y < windowRect.top || p.y >= windowRect.bottom)
        return HTNOWHERE;
    POINT client = p;
    ScreenToClient(window, &client);
    RECT clientRect{};
    GetClientRect(window, &clientRect);
    if (client.x >= 0 && client.y >= 0 && client.x < clientRect.right && client.y < clientRect.bottom)
        return HTCLIENT;
    const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
    if ((style & WS_CAPTION) == WS_CAPTION && client.y < 0 && client.x >= 0 && client.x < clientRect.right)
        return HTCAPTION;
    if (const LRESULT bar = HitScrollBar(window, p); bar != HTNOWHERE)
        return bar;
    return HTBORDER;
}

} // namespace

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName)) {
            Lock lock(TableLock());
            if (CWindowObject* w = PeekWindowObject(window))
                w->text.assign(create->lpszName, WideLength(create->lpszName));
        }
        return TRUE;
    }
    case WM_SETTEXT: {
        Lock lock(TableLock());
        CWindowObject* w = PeekWindowObject(window);
        if (!w)
            return FALSE;
        const auto* text = reinterpret_cast<const WCHAR*>(lParam);
        w->text = text ? std::u16string(text, WideLength(text)) : std::u16string();
        return TRUE;
    }
    case WM_GETTEXT: {
        Lock lock(TableLock());
        CWindowObject* w = PeekWindowObject(window);
        auto* buffer = reinterpret_cast<WCHAR*>(lParam);
        if (!w || !buffer || wParam == 0)
            return 0;
        const size_t n = std::min(w->text.size(), size_t(wParam) - 1);
        std::memcpy(buffer, w->text.data(), n * sizeof(WCHAR));
        buffer[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: {
        Lock lock(TableLock());
        CWindowObject* w = PeekWindowObject(window);
        return w ? LRESULT(w->text.size()) : 0;
    }
    case WM_SETREDRAW: {
        Lock lock(TableLock());
        if (CWindowObject* w = PeekWindowObject(window))
            w->redraw = wParam != 0;
        return 0;
    }
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the top-level window, whichever of its windows has
        // the focus.
        if (wParam == WPARAM(VK_F1 + 3) && !(lParam & (LPARAM(1) << 30)))
            if (const HWND top = GetAncestor(window, GA_ROOT))
                PostMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            Send(window, WM_CLOSE);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos)
            return 0;
        if (!(pos->flags & SWP_NOMOVE)) {
            POINT origin{0, 0};
            ClientToScreen(window, &origin);
            if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)
                ScreenToClient(GetParent(window), &origin);
            Send(window, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
        }
        if (!(pos->flags & SWP_NOSIZE)) {
            RECT client{};
            GetClientRect(window, &client);
            Send(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        }
        return 0;
    }
    case WM_NCHITTEST: return HitTest(window, lParam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (wParam == WPARAM(HTVSCROLL) || wParam == WPARAM(HTHSCROLL))
            PressScrollBar(window, LRESULT(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_NCMOUSEMOVE:
        DragScrollBar(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_NCLBUTTONUP:
        ReleaseScrollBar(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_NCPAINT:
        if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) {
            HDC dc = GetWindowDC(window);
            PaintChildNonClient(window, dc);
            ReleaseDC(window, dc);
        }
        return 0;
    case WM_MOUSEWHEEL: {
        // Passed up to the parent until somebody takes it.
        const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
        if (style & WS_CHILD)
            return Send(GetParent(window), message, wParam, lParam);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        if (BeginPaint(window, &paint))
            EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return EraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_PRINT: return Print(window, reinterpret_cast<HDC>(wParam), lParam);
    case WM_SETCURSOR: return SetCursorDefault(window, wParam, lParam);
    case WM_CTLCOLOREDIT: return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_CTLCOLORSTATIC: return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_PRINTCLIENT:
    case WM_GETFONT:
    case WM_GETDLGCODE:
    case WM_GETDPISCALEDSIZE:
    default: return 0;
    }
}
