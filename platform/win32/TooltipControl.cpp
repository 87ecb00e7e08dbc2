// "tooltips_class32": a pop-up that shows the text of a tool. Relayed mouse
// moves over a tool arm the initial delay (on the stand-in's clock); when it
// runs out while the tooltip is active, the tip shows near the cursor,
// wrapped at line breaks and at the maximum width. Deactivating hides it.
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/internal/Controls.h"
#include "platform/win32/internal/GdiInternal.h"
#include "platform/win32/internal/WindowObjects.h"
#include "platform/runtime/PlatformLocks.h"

#include <algorithm>
#include <cstddef>
#include <vector>

using namespace Velk::Platform::Detail;

namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr int kPadding = 4;

struct CTool
{
    UINT flags = 0;
    HWND window = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    std::u16string text;
};

struct CTooltipState : CControlState
{
    std::vector<CTool> tools;
    bool active = true;
    bool showing = false;
    int current = -1; // the tool the mouse was last relayed over
    int maxWidth = -1;
    UINT initialDelay = 0; // 0: the double-click time
    std::u16string shown;
};

CTooltipState* Tooltip(HWND window)
{
    return StateOf<CTooltipState>(window);
}

int FindTool(const CTooltipState& s, HWND window, UINT_PTR id)
{
    for (size_t i = 0; i < s.tools.size(); ++i)
        if (s.tools[i].window == window && s.tools[i].id == id)
            return int(i);
    return -1;
}

// The tool that a relayed message over a window means.
int ToolOver(const CTooltipState& s, const MSG& msg)
{
    for (size_t i = 0; i < s.tools.size(); ++i) {
        const CTool& t = s.tools[i];
        if ((t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) == msg.hwnd : t.window == msg.hwnd)
            return int(i);
    }
    return -1;
}

std::u16string TextOf(const TTTOOLINFOW& info)
{
    if (!info.lpszText || IS_INTRESOURCE(info.lpszText))
        return std::u16string();
    return std::u16string(info.lpszText);
}

void Hide(HWND window, CTooltipState& s)
{
    KillTimer(window, kShowTimer);
    if (!s.showing)
        return;
    s.showing = false;
    ShowWindow(window, SW_HIDE);
}

void Show(HWND window, CTooltipState& s)
{
    if (s.current < 0 || size_t(s.current) >= s.tools.size())
        return;
    s.shown = s.tools[size_t(s.current)].text;
    HDC dc = GetDC(window);
    SelectObject(dc, FontOf(window));
    RECT measure{0, 0, s.maxWidth > 0 ? s.maxWidth : 100000, 0};
    const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
    DrawTextW(dc, s.shown.c_str(), int(s.shown.size()), &measure,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | ((style & TTS_NOPREFIX) ? DT_NOPREFIX : 0));
    ReleaseDC(window, dc);
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    s.showing = true;
    SetWindowPos(window, HWND_TOPMOST, cursor.x, cursor.y + 20, measure.right + 2 * kPadding,
                 measure.bottom + 2 * kPadding, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(window, nullptr, TRUE);
}

void Relay(HWND window, CTooltipState& s, const MSG& msg)
{
    switch (msg.message) {
    case WM_MOUSEMOVE: {
        const int tool = ToolOver(s, msg);
        if (tool < 0) {
            Hide(window, s);
            s.current = -1;
            return;
        }
        if (s.showing && tool != s.current) {
            s.current = tool;
            Show(window, s);
            return;
        }
        s.current = tool;
        if (s.active && !s.showing)
            SetTimer(window, kShowTimer, s.initialDelay ? s.initialDelay : GetDoubleClickTime(), nullptr);
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: Hide(window, s); return;
    default: return;
    }
}

void Draw(HWND window, CTooltipState& s, HDC dc)
{
    const RECT client{0, 0, ControlWidth(window), ControlHeight(window)};
    FillSolid(dc, client, GetSysColor(COLOR_INFOBK));
    FrameRectangle(dc, client, RGB(118, 118, 118));
    const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
    DrawTextIn(dc, FontOf(window), GetSysColor(COLOR_INFOTEXT), s.shown,
               RECT{kPadding, kPadding, client.right - kPadding, client.bottom - kPadding},
               DT_WORDBREAK | DT_EXPANDTABS | ((style & TTS_NOPREFIX) ? DT_NOPREFIX : 0));
}

} // namespace

namespace Velk::Platform::Detail {

LRESULT TooltipWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (message == WM_NCCREATE) {
        // Always a pop-up of its own, above the others.
        std::lock_guard lock(TableLock());
        if (CWindowObject* w = PeekWindowObject(window)) {
            w->style = (w->style & ~(WS_CHILD | WS_BORDER | WS_CAPTION)) | WS_POPUP;
            w->exStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
            w->insets = FrameInsets(w->style, w->exStyle, false, TreeDpiOf(*w), true);
        }
    }
    if (HandleControlBasics(window, message, wParam, lParam, result, [] { return new CTooltipState; })) {
        // As the system's control, it answers the font it draws with until
        // it is given one.
        if (message == WM_GETFONT && result == 0 && Tooltip(window))
            result = reinterpret_cast<LRESULT>(GetGuiFontForDpi(GetDpiForWindow(window)));
        return result;
    }
    CTooltipState* s = Tooltip(window);
    if (!s)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case TTM_ADDTOOLW: {
        const auto* info = reinterpret_cast<const TTTOOLINFOW*>(lParam);
        if (!info || info->cbSize < offsetof(TTTOOLINFOW, lParam))
            return FALSE;
        CTool tool{info->uFlags, info->hwnd, info->uId, info->rect, TextOf(*info)};
        const int existing = FindTool(*s, info->hwnd, info->uId);
        if (existing >= 0)
            s->tools[size_t(existing)] = tool;
        else
            s->tools.push_back(tool);
        return TRUE;
    }
    case TTM_DELTOOLW: {
        const auto* info = reinterpret_cast<const TTTOOLINFOW*>(lParam);
        const int at = info ? FindTool(*s, info->hwnd, info->uId) : -1;
        if (at >= 0) {
            s->tools.erase(s->tools.begin() + at);
            if (s->current == at)
                Hide(window, *s);
            s->current = -1;
        }
        return 0;
    }
    case TTM_UPDATETIPTEXTW: {
        const auto* info = reinterpret_cast<const TTTOOLINFOW*>(lParam);
        const int at = info ? FindTool(*s, info->hwnd, info->uId) : -1;
        if (at < 0)
            return 0;
        s->tools[size_t(at)].text = TextOf(*info);
        if (s->showing && s->current == at)
            Show(window, *s);
        return 0;
    }
    case TTM_GETTEXTW: {
        auto* info = reinterpret_cast<TTTOOLINFOW*>(lParam);
        const int at = info ? FindTool(*s, info->hwnd, info->uId) : -1;
        if (at < 0 || !info->lpszText || wParam == 0)
            return 0;
        const std::u16string& text = s->tools[size_t(at)].text;
        const size_t n = std::min(text.size(), size_t(wParam) - 1);
        std::copy_n(text.begin(), n, info->lpszText);
        info->lpszText[n] = 0;
        return LRESULT(n);
    }
    case TTM_GETTOOLCOUNT: return LRESULT(s->tools.size());
    case TTM_ACTIVATE:
        s->active = wParam != 0;
        if (!s->active)
            Hide(window, *s);
        return 0;
    case TTM_RELAYEVENT:
        if (const auto* msg = reinterpret_cast<const MSG*>(lParam))
            Relay(window, *s, *msg);
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        const int previous = s->maxWidth;
        s->maxWidth = int(lParam);
        return previous;
    }
    case TTM_GETMAXTIPWIDTH: return s->maxWidth;
    case TTM_SETDELAYTIME:
        if (wParam == TTDT_INITIAL || wParam == TTDT_AUTOMATIC)
            s->initialDelay = lParam < 0 ? 0 : UINT(LOWORD(uintptr_t(lParam)));
        return 0;
    case TTM_POP: Hide(window, *s); return 0;
    case WM_TIMER:
        if (wParam == kShowTimer) {
            KillTimer(window, kShowTimer);
            if (s->active)
                Show(window, *s);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return 3; // MA_NOACTIVATE
    default: return PaintOrDefault(window, message, wParam, lParam, [&](HDC dc) { Draw(window, *s, dc); });
    }
}

} // namespace Velk::Platform::Detail

namespace Velk::Platform::Test {

bool GetTooltipState(HWND tooltip, TooltipState& state)
{
    CTooltipState* s = Tooltip(tooltip);
    if (!s)
        return false;
    state = TooltipState{};
    for (const CTool& t : s->tools)
        state.tools.push_back(TooltipTool{t.flags, t.window, t.id, t.text});
    state.active = s->active;
    state.showing = s->showing;
    state.shownText = s->shown;
    state.maxWidth = s->maxWidth;
    state.style = DWORD(GetWindowLongW(tooltip, GWL_STYLE));
    return true;
}

} // namespace Velk::Platform::Test
