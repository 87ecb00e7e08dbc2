// The "Static" class: a text (left, centred or right, wrapped at words) in
// the colours the parent hands out through WM_CTLCOLORSTATIC, or an icon.
#include "platform/win32/internal/Controls.h"

using namespace Velk::Platform::Detail;

namespace {

struct CStaticState : CControlState
{
    HICON icon = nullptr;
};

void Draw(HWND window, CStaticState& s, HDC dc)
{
    const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
    const RECT client{0, 0, ControlWidth(window), ControlHeight(window)};
    HBRUSH brush = AskControlColors(window, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &client, brush);
    if ((style & SS_TYPEMASK) == SS_ICON) {
        if (s.icon)
            DrawIconEx(dc, 0, 0, s.icon, 0, 0, 0, nullptr, DI_NORMAL);
    } else {
        UINT format = DT_WORDBREAK | DT_EXPANDTABS;
        if ((style & SS_TYPEMASK) == SS_CENTER)
            format |= DT_CENTER;
        else if ((style & SS_TYPEMASK) == SS_RIGHT)
            format |= DT_RIGHT;
        if (style & SS_NOPREFIX)
            format |= DT_NOPREFIX;
        const COLORREF color = IsWindowEnabled(window) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
        DrawTextIn(dc, FontOf(window), color, WindowText(window), client, format);
    }
}

} // namespace

namespace Velk::Platform::Detail {

LRESULT StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleControlBasics(window, message, wParam, lParam, result, [] { return new CStaticState; }))
        return result;
    auto* s = StateOf<CStaticState>(window);
    if (!s)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_SETTEXT:
        result = DefWindowProcW(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, TRUE);
        return result;
    case STM_SETICON: {
        const HICON previous = s->icon;
        s->icon = reinterpret_cast<HICON>(wParam);
        InvalidateRect(window, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETICON: return reinterpret_cast<LRESULT>(s->icon);
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintControl(window, [&](HDC dc) { Draw(window, *s, dc); }); return 0;
    case WM_PRINTCLIENT: Draw(window, *s, reinterpret_cast<HDC>(wParam)); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace Velk::Platform::Detail
