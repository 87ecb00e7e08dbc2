// A window's own scroll bars, ScrollWindow, and the frame of child windows
// (client edges and scroll bars) drawn at WM_NCPAINT.
#include "platform/win32/WinDpi.h"
#include "platform/win32/internal/Controls.h"
#include "platform/win32/internal/WindowObjects.h"

#include <algorithm>

using namespace Velk::Platform::Detail;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr int kBarSize = 17;

// The highest position a bar takes: the page's last unit ends at max.
int MaxPosition(const CScrollBarState& bar)
{
    return std::max(bar.min, bar.max - std::max(int(bar.page) - 1, 0));
}

void Clamp(CScrollBarState& bar)
{
    const long range = long(bar.max) - long(bar.min) + 1;
    if (range <= 0)
        bar.page = 0;
    else if (long(bar.page) > range)
        bar.page = UINT(range);
    bar.pos = std::clamp(bar.pos, bar.min, MaxPosition(bar));
}

void RepaintFrame(HWND window)
{
    bool paint = false;
    {
        Lock lock(TableLock());
        if (const CWindowObject* w = PeekWindowObject(window))
            paint = (w->style & WS_CHILD) && (w->style & WS_VISIBLE);
    }
    if (!paint)
        return;
    HDC dc = GetWindowDC(window);
    PaintChildNonClient(window, dc);
    ReleaseDC(window, dc);
}

void DrawArrow(HDC dc, const RECT& box, int direction, UINT dpi)
{
    // direction: 0 up, 1 down, 2 left, 3 right; a small solid triangle,
    // four rows deep at 96 DPI.
    FillSolid(dc, box, GetSysColor(COLOR_BTNFACE));
    DrawEdge3D(dc, box, false, 1);
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const int rows = MulDiv(4, int(dpi), 96), shift = rows / 2;
    for (int i = 0; i < rows; ++i) {
        RECT line{};
        switch (direction) {
        case 0: line = RECT{cx - i, cy - shift + i, cx + i + 1, cy - shift + 1 + i}; break;
        case 1: line = RECT{cx - i, cy + shift - 1 - i, cx + i + 1, cy + shift - i}; break;
        case 2: line = RECT{cx - shift + i, cy - i, cx - shift + 1 + i, cy + i + 1}; break;
        default: line = RECT{cx + shift - 1 - i, cy - i, cx + shift - i, cy + i + 1}; break;
        }
        FillSolid(dc, line, GetSysColor(COLOR_BTNTEXT));
    }
}

void DrawBar(HDC dc, RECT area, bool vertical, const CScrollBarState& bar, UINT dpi)
{
    FillSolid(dc, area, GetSysColor(COLOR_SCROLLBAR));
    const int length = vertical ? area.bottom - area.top : area.right - area.left;
    const int arrow = std::min(MulDiv(kBarSize, int(dpi), 96), length / 2);
    RECT first = area, second = area;
    if (vertical) {
        first.bottom = area.top + arrow;
        second.top = area.bottom - arrow;
    } else {
        first.right = area.left + arrow;
        second.left = area.right - arrow;
    }
    DrawArrow(dc, first, vertical ? 0 : 2, dpi);
    DrawArrow(dc, second, vertical ? 1 : 3, dpi);
    const long range = long(bar.max) - long(bar.min) + 1;
    const int track = length - 2 * arrow;
    const int minimum = MulDiv(8, int(dpi), 96);
    if (range <= 0 || bar.page == 0 || long(bar.page) >= range || track < minimum)
        return;
    const int thumb = std::max(minimum, int(long(track) * long(bar.page) / range));
    const long travel = range - long(bar.page);
    const int offset = travel > 0 ? int(long(track - thumb) * (bar.pos - bar.min) / travel) : 0;
    RECT t = area;
    if (vertical) {
        t.top = area.top + arrow + offset;
        t.bottom = t.top + thumb;
    } else {
        t.left = area.left + arrow + offset;
        t.right = t.left + thumb;
    }
    FillSolid(dc, t, GetSysColor(COLOR_BTNFACE));
    DrawEdge3D(dc, t, false, 1);
}

} // namespace

namespace Velk::Platform::Detail {

void PaintChildNonClient(HWND window, HDC dc)
{
    DWORD style, exStyle;
    RECT rect, insets;
    CScrollBarState bars[2];
    {
        Lock lock(TableLock());
        const CWindowObject* w = PeekWindowObject(window);
        if (!w || !dc)
            return;
        style = w->style;
        exStyle = w->exStyle;
        rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
        insets = w->insets;
        bars[0] = w->scrollBars[0];
        bars[1] = w->scrollBars[1];
    }
    const UINT dpi = std::max(GetDpiForWindow(window), UINT(1));
    RECT inner = rect;
    auto shrink = [&](int n) { inner = RECT{inner.left + n, inner.top + n, inner.right - n, inner.bottom - n}; };
    // The edges as thick as the frame metrics at the window's DPI.
    const int border = MetricAt(SM_CXBORDER, dpi), edge = MetricAt(SM_CXEDGE, dpi);
    if (style & WS_BORDER) {
        FrameRectangle(dc, inner, GetSysColor(COLOR_3DDKSHADOW), border);
        shrink(border);
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        DrawEdge3D(dc, inner, true, edge);
        shrink(edge);
    }
    if (exStyle & WS_EX_STATICEDGE) {
        DrawEdge3D(dc, inner, true, border);
        shrink(border);
    }
    const int barWidth = insets.right - (inner.left - rect.left);
    const int barHeight = insets.bottom - (inner.top - rect.top);
    const bool vertical = (style & WS_VSCROLL) && barWidth > 0;
    const bool horizontal = (style & WS_HSCROLL) && barHeight > 0;
    if (vertical)
        DrawBar(dc, RECT{inner.right - barWidth, inner.top, inner.right, inner.bottom - (horizontal ? barHeight : 0)},
                true, bars[SB_VERT], dpi);
    if (horizontal)
        DrawBar(dc, RECT{inner.left, inner.bottom - barHeight, inner.right - (vertical ? barWidth : 0), inner.bottom},
                false, bars[SB_HORZ], dpi);
    if (vertical && horizontal)
        FillSolid(dc, RECT{inner.right - barWidth, inner.bottom - barHeight, inner.right, inner.bottom},
                  GetSysColor(COLOR_BTNFACE));
}

} // namespace Velk::Platform::Detail

int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw)
{
    if (!info || (bar != SB_HORZ && bar != SB_VERT))
        return 0;
    int position;
    {
        Lock lock(TableLock());
        CWindowObject* w = FindWindowObject(window);
        if (!w)
            return 0;
        CScrollBarState& state = w->scrollBars[bar];
        if (info->fMask & SIF_RANGE) {
            state.min = info->nMin;
            state.max = std::max(info->nMin, info->nMax);
        }
        if (info->fMask & SIF_PAGE)
            state.page = info->nPage;
        if (info->fMask & SIF_POS)
            state.pos = info->nPos;
        Clamp(state);
        position = state.pos;
    }
    if (redraw)
        RepaintFrame(window);
    return position;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info)
{
    if (!info || (bar != SB_HORZ && bar != SB_VERT))
        return FALSE;
    Lock lock(TableLock());
    const CWindowObject* w = FindWindowObject(window);
    if (!w)
        return FALSE;
    const CScrollBarState& state = w->scrollBars[bar];
    if (info->fMask & SIF_RANGE) {
        info->nMin = state.min;
        info->nMax = state.max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = state.page;
    if (info->fMask & SIF_POS)
        info->nPos = state.pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = state.trackPos;
    return TRUE;
}

int SetScrollPos(HWND window, int bar, int position, BOOL redraw)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    const int previous = GetScrollPos(window, bar);
    info.nPos = position;
    SetScrollInfo(window, bar, &info, redraw);
    return previous;
}

int GetScrollPos(HWND window, int bar)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
}

BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scroll, const RECT* /*clip*/)
{
    if (!IsWindow(window))
        return FALSE;
    if (!scroll) {
        // The children move with the content.
        std::vector<HWND> children;
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            children.push_back(child);
        for (HWND child : children) {
            RECT r{};
            GetWindowRect(child, &r);
            POINT p{r.left, r.top};
            ScreenToClient(window, &p);
            SetWindowPos(child, nullptr, p.x + dx, p.y + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
    }
    // Nothing keeps the old pixels here: all of the area is painted again.
    RedrawWindow(window, scroll, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return TRUE;
}
