// A window's own scroll bars (drawn at WM_NCPAINT with the client edges of
// child windows, and pressed: arrows, track and a thumb dragged), and
// ScrollWindow.
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinNonClient.h"
#include "platform/win32/internal/Controls.h"
#include "platform/win32/internal/WindowObjects.h"
#include "platform/runtime/PlatformLocks.h"

#include <algorithm>
#include <cmath>

using namespace Velk::Platform::Detail;

namespace {

using Lock = std::lock_guard<Velk::Platform::CPlatformRecursiveMutex>;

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

// Where the parts of a bar lie, in the window's pixels.
struct CBarLayout
{
    RECT area{};
    bool vertical = false;
    int arrow = 0; // the length of each arrow button
    int track = 0; // the length between them
    bool thumbShown = false;
    int thumb = 0;  // the thumb's length
    int offset = 0; // from the track's start to the thumb's
    long travel = 0; // the positions the thumb moves through
};

CBarLayout LayOutBar(const RECT& area, bool vertical, const CScrollBarState& bar, UINT dpi)
{
    CBarLayout layout;
    layout.area = area;
    layout.vertical = vertical;
    const int length = vertical ? area.bottom - area.top : area.right - area.left;
    layout.arrow = std::min(MulDiv(kBarSize, int(dpi), 96), length / 2);
    layout.track = length - 2 * layout.arrow;
    const long range = long(bar.max) - long(bar.min) + 1;
    const int minimum = MulDiv(8, int(dpi), 96);
    if (range <= 0 || bar.page == 0 || long(bar.page) >= range || layout.track < minimum)
        return layout;
    layout.thumbShown = true;
    layout.thumb = std::max(minimum, int(long(layout.track) * long(bar.page) / range));
    layout.travel = range - long(bar.page);
    layout.offset = int(long(layout.track - layout.thumb) * (bar.pos - bar.min) / layout.travel);
    return layout;
}

void DrawBar(HDC dc, const CBarLayout& layout, UINT dpi)
{
    const RECT& area = layout.area;
    // A light track under a darker thumb, as today's desktops draw them: the
    // thumb reads as the part that is where the view is.
    FillSolid(dc, area, GetSysColor(COLOR_BTNFACE));
    RECT first = area, second = area;
    if (layout.vertical) {
        first.bottom = area.top + layout.arrow;
        second.top = area.bottom - layout.arrow;
    } else {
        first.right = area.left + layout.arrow;
        second.left = area.right - layout.arrow;
    }
    DrawArrow(dc, first, layout.vertical ? 0 : 2, dpi);
    DrawArrow(dc, second, layout.vertical ? 1 : 3, dpi);
    if (!layout.thumbShown)
        return;
    RECT t = area;
    if (layout.vertical) {
        t.top = area.top + layout.arrow + layout.offset;
        t.bottom = t.top + layout.thumb;
    } else {
        t.left = area.left + layout.arrow + layout.offset;
        t.right = t.left + layout.thumb;
    }
    FillSolid(dc, t, GetSysColor(COLOR_SCROLLBAR));
    DrawEdge3D(dc, t, false, 1);
}

// A child window's frame: its edges and where its bars lie, in its own pixels.
struct CChildFrame
{
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};  // the whole window from (0, 0)
    RECT inner{}; // inside the edges
    UINT dpi = 96;
    CScrollBarState bars[2];
    bool shown[2] = {false, false}; // SB_HORZ, SB_VERT
    RECT barArea[2]{};
};

bool ReadChildFrame(HWND window, CChildFrame& frame)
{
    RECT insets;
    {
        Lock lock(TableLock());
        const CWindowObject* w = PeekWindowObject(window);
        if (!w)
            return false;
        frame.style = w->style;
        frame.exStyle = w->exStyle;
        frame.rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
        insets = w->insets;
        frame.bars[0] = w->scrollBars[0];
        frame.bars[1] = w->scrollBars[1];
    }
    frame.dpi = std::max(GetDpiForWindow(window), UINT(1));
    RECT& inner = frame.inner;
    inner = frame.rect;
    auto shrink = [&](int n) { inner = RECT{inner.left + n, inner.top + n, inner.right - n, inner.bottom - n}; };
    // The edges as thick as the frame metrics at the window's DPI.
    const int border = MetricAt(SM_CXBORDER, frame.dpi), edge = MetricAt(SM_CXEDGE, frame.dpi);
    if (frame.style & WS_BORDER)
        shrink(border);
    if (frame.exStyle & WS_EX_CLIENTEDGE)
        shrink(edge);
    if (frame.exStyle & WS_EX_STATICEDGE)
        shrink(border);
    const int barWidth = insets.right - (inner.left - frame.rect.left);
    const int barHeight = insets.bottom - (inner.top - frame.rect.top);
    const bool vertical = (frame.style & WS_VSCROLL) && barWidth > 0;
    const bool horizontal = (frame.style & WS_HSCROLL) && barHeight > 0;
    frame.shown[SB_VERT] = vertical;
    frame.shown[SB_HORZ] = horizontal;
    frame.barArea[SB_VERT] =
        RECT{inner.right - barWidth, inner.top, inner.right, inner.bottom - (horizontal ? barHeight : 0)};
    frame.barArea[SB_HORZ] =
        RECT{inner.left, inner.bottom - barHeight, inner.right - (vertical ? barWidth : 0), inner.bottom};
    return true;
}

CBarLayout LayOutBar(const CChildFrame& frame, int bar)
{
    return LayOutBar(frame.barArea[bar], bar == SB_VERT, frame.bars[bar], frame.dpi);
}

// A screen point of the calling thread's view in a window's own pixels.
bool WindowPixelOf(HWND window, POINT view, POINT& own)
{
    const POINT physical = ViewToScreen(view);
    Lock lock(TableLock());
    const CWindowObject* w = PeekWindowObject(window);
    if (!w)
        return false;
    const RECT r = DesktopRectOf(*w);
    const double k = TreeScaleOf(*w);
    own = POINT{int(std::floor((physical.x - r.left) / k)), int(std::floor((physical.y - r.top) / k))};
    return true;
}

bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The thumb a press took hold of, moved until the button goes up.
struct CThumbDrag
{
    HWND window = nullptr;
    int bar = SB_VERT;
    int grab = 0; // from the thumb's start to the pointer
    int position = 0;
};

CThumbDrag& Drag()
{
    static CThumbDrag drag; // the windows' own thread only
    return drag;
}

void Notify(HWND window, int bar, WORD code, int position = 0)
{
    SendMessageW(window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, WORD(position)), 0);
}

// The position a thumb whose start is at along (from the track's start) shows.
int PositionAt(const CChildFrame& frame, int bar, int along)
{
    const CBarLayout layout = LayOutBar(frame, bar);
    const CScrollBarState& state = frame.bars[bar];
    const int room = layout.track - layout.thumb;
    if (room <= 0)
        return state.pos;
    const long moved = (long(std::clamp(along, 0, room)) * layout.travel + room / 2) / room;
    return int(long(state.min) + moved);
}

} // namespace

namespace Velk::Platform::Detail {

LRESULT HitScrollBar(HWND window, POINT view)
{
    CChildFrame frame;
    POINT p{};
    if (!(GetWindowLongW(window, GWL_STYLE) & WS_CHILD) || !ReadChildFrame(window, frame) ||
        !WindowPixelOf(window, view, p))
        return HTNOWHERE;
    if (frame.shown[SB_VERT] && Inside(frame.barArea[SB_VERT], p))
        return HTVSCROLL;
    if (frame.shown[SB_HORZ] && Inside(frame.barArea[SB_HORZ], p))
        return HTHSCROLL;
    return HTNOWHERE;
}

void PressScrollBar(HWND window, LRESULT hit, POINT view)
{
    const int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
    CChildFrame frame;
    POINT p{};
    if (!ReadChildFrame(window, frame) || !frame.shown[bar] || !WindowPixelOf(window, view, p))
        return;
    const CBarLayout layout = LayOutBar(frame, bar);
    const int start = layout.vertical ? layout.area.top : layout.area.left;
    const int along = (layout.vertical ? p.y : p.x) - start;
    const int length = layout.track + 2 * layout.arrow;
    WORD code;
    if (along < layout.arrow) {
        code = SB_LINEUP;
    } else if (along >= length - layout.arrow) {
        code = SB_LINEDOWN;
    } else if (!layout.thumbShown) {
        return;
    } else if (along < layout.arrow + layout.offset) {
        code = SB_PAGEUP;
    } else if (along >= layout.arrow + layout.offset + layout.thumb) {
        code = SB_PAGEDOWN;
    } else {
        // The thumb: it follows the pointer from where it was taken.
        Drag() = CThumbDrag{window, bar, along - layout.arrow - layout.offset, frame.bars[bar].pos};
        SetScrollTrackPosition(window, bar, frame.bars[bar].pos);
        return;
    }
    Notify(window, bar, code);
    Notify(window, bar, SB_ENDSCROLL);
}

void DragScrollBar(HWND window, POINT view)
{
    CThumbDrag& drag = Drag();
    CChildFrame frame;
    POINT p{};
    if (drag.window != window || !ReadChildFrame(window, frame) || !WindowPixelOf(window, view, p))
        return;
    const CBarLayout layout = LayOutBar(frame, drag.bar);
    const int start = (layout.vertical ? layout.area.top : layout.area.left) + layout.arrow;
    const int position = PositionAt(frame, drag.bar, (layout.vertical ? p.y : p.x) - start - drag.grab);
    if (position == drag.position)
        return;
    drag.position = position;
    SetScrollTrackPosition(window, drag.bar, position);
    Notify(window, drag.bar, SB_THUMBTRACK, position);
}

void ReleaseScrollBar(HWND window, POINT view)
{
    if (Drag().window != window)
        return;
    DragScrollBar(window, view);
    const CThumbDrag drag = Drag();
    Drag() = CThumbDrag{};
    Notify(window, drag.bar, SB_THUMBPOSITION, drag.position);
    Notify(window, drag.bar, SB_ENDSCROLL);
}

void ForgetScrollBarDrag(HWND window)
{
    if (Drag().window == window)
        Drag() = CThumbDrag{};
}

void SetScrollTrackPosition(HWND window, int bar, int position)
{
    Lock lock(TableLock());
    if (CWindowObject* w = PeekWindowObject(window))
        w->scrollBars[bar].trackPos = position;
}


void PaintChildNonClient(HWND window, HDC dc)
{
    CChildFrame frame;
    if (!dc || !ReadChildFrame(window, frame))
        return;
    RECT inner = frame.rect;
    auto shrink = [&](int n) { inner = RECT{inner.left + n, inner.top + n, inner.right - n, inner.bottom - n}; };
    const int border = MetricAt(SM_CXBORDER, frame.dpi), edge = MetricAt(SM_CXEDGE, frame.dpi);
    if (frame.style & WS_BORDER) {
        FrameRectangle(dc, inner, GetSysColor(COLOR_3DDKSHADOW), border);
        shrink(border);
    }
    if (frame.exStyle & WS_EX_CLIENTEDGE) {
        DrawEdge3D(dc, inner, true, edge);
        shrink(edge);
    }
    if (frame.exStyle & WS_EX_STATICEDGE) {
        DrawEdge3D(dc, inner, true, border);
        shrink(border);
    }
    for (int bar : {SB_VERT, SB_HORZ})
        if (frame.shown[bar])
            DrawBar(dc, LayOutBar(frame, bar), frame.dpi);
    if (frame.shown[SB_VERT] && frame.shown[SB_HORZ])
        FillSolid(dc, RECT{frame.barArea[SB_VERT].left, frame.barArea[SB_HORZ].top, inner.right, inner.bottom},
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
