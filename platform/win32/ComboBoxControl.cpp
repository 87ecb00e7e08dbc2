// The "ComboBox" class as a drop-down list: items, a selection and a list
// that opens. With the list closed the arrow keys change the selection
// (CBN_SELCHANGE only); a choice from the open list tells CBN_SELENDOK,
// CBN_SELCHANGE (also when the item was selected already) and CBN_CLOSEUP,
// a close without choice CBN_SELENDCANCEL and CBN_CLOSEUP. CB_SETCURSEL
// tells nothing. The open list of a shown box is a popup window of its own
// ("ComboLBox") below the box, or above it where it does not fit, drawn at
// the DPI of the box's monitor; it holds the mouse while it is open (a click
// outside closes it unchanged) and the box keeps the keys.
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/internal/Controls.h"
#include "platform/win32/internal/GdiInternal.h"
#include "platform/win32/internal/WindowObjects.h"
#include "platform/runtime/PlatformLocks.h"

#include <algorithm>
#include <vector>

using namespace Velk::Platform::Detail;

namespace {

// Lengths of the 96-DPI design.
constexpr int kArrowWidth = 17;
constexpr int kRowHeight = 18;
constexpr int kListBarWidth = 12;
constexpr int kTextInset = 4;
constexpr int kMinThumb = 8;
// Rows the open list shows before it scrolls.
constexpr int kMostRows = 30;
constexpr LRESULT kNoActivate = 3; // MA_NOACTIVATE

struct CComboState : CControlState
{
    std::vector<std::u16string> items;
    int selection = -1;
    bool open = false;
    int selectionAtOpen = -1;
    bool focused = false;
    // The open list, while it shows: its window and font (owned when it is
    // not the box's), the rows it shows, the first of them, the item under
    // the mouse or the keys, and where its thumb was taken while dragged.
    HWND list = nullptr;
    HFONT listFont = nullptr;
    bool ownsListFont = false;
    int rows = 0;
    int top = 0;
    int hot = -1;
    int dragOffset = -1;
};

CComboState* Combo(HWND window)
{
    return StateOf<CComboState>(window);
}

// The open list's parts, in its window's pixels.
struct CListLayout
{
    int edge = 1;
    int row = kRowHeight;
    RECT rows{0, 0, 0, 0};
    bool scrolls = false;
    RECT bar{0, 0, 0, 0};
    RECT thumb{0, 0, 0, 0};
};

CListLayout LayOut(HWND list, const CComboState& s)
{
    CListLayout l;
    l.edge = ScaleForWindow(list, 1);
    l.row = ScaleForWindow(list, kRowHeight);
    const int width = ControlWidth(list), height = ControlHeight(list);
    const int count = int(s.items.size());
    l.scrolls = count > s.rows;
    const int barLeft = l.scrolls ? std::max(l.edge, width - l.edge - ScaleForWindow(list, kListBarWidth)) : width - l.edge;
    l.rows = RECT{l.edge, l.edge, barLeft, l.edge + s.rows * l.row};
    if (l.scrolls) {
        l.bar = RECT{barLeft, l.edge, width - l.edge, height - l.edge};
        const int track = l.bar.bottom - l.bar.top;
        const int thumb = std::min(track, std::max(ScaleForWindow(list, kMinThumb), track * s.rows / count));
        const int at = l.bar.top + (track - thumb) * s.top / std::max(1, count - s.rows);
        l.thumb = RECT{l.bar.left, at, l.bar.right, at + thumb};
    }
    return l;
}

bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The item of the list's row at a point of its window (-1: none).
int ItemAt(HWND list, const CComboState& s, POINT p)
{
    const CListLayout l = LayOut(list, s);
    if (!Inside(l.rows, p))
        return -1;
    const int at = s.top + (p.y - l.rows.top) / l.row;
    return at < int(s.items.size()) ? at : -1;
}

void ScrollListTo(CComboState& s, int top)
{
    top = std::clamp(top, 0, std::max(0, int(s.items.size()) - s.rows));
    if (top == s.top)
        return;
    s.top = top;
    if (s.list)
        InvalidateRect(s.list, nullptr, FALSE);
}

// The marked item moves with the keys and the list scrolls to show it.
void FollowSelection(CComboState& s)
{
    s.hot = s.selection;
    if (s.selection >= 0) {
        if (s.selection < s.top)
            ScrollListTo(s, s.selection);
        else if (s.selection >= s.top + s.rows)
            ScrollListTo(s, s.selection - s.rows + 1);
    }
    if (s.list)
        InvalidateRect(s.list, nullptr, FALSE);
}

// Shows the open list of a shown box: as wide as the box, below it or above
// it on the box's monitor, kMostRows at most (fewer where neither side has
// room); it takes the mouse.
void ShowList(HWND combo, CComboState& s)
{
    const CThreadDpiScope physical(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    RECT box{};
    GetWindowRect(combo, &box);
    const HMONITOR monitor = MonitorFromRect(&box, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
    GetMonitorInfoW(monitor, &info);
    UINT dpi = 96, dpiY = 96;
    if (GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi, &dpiY) != S_OK || !dpi)
        dpi = 96;
    // As ScaleForWindow will scale the list's own drawing.
    const auto scale = [&](int value96) { return MulDiv(value96, int(dpi), 96); };
    const int edge = scale(1), row = scale(kRowHeight);
    const auto heightOf = [&](int rows) { return rows * row + 2 * edge; };
    const RECT& work = info.rcWork;
    const int below = work.bottom - box.bottom, above = box.top - work.top;
    int rows = std::clamp(int(s.items.size()), 1, kMostRows);
    bool up = false;
    if (heightOf(rows) > below) {
        up = heightOf(rows) <= above || above > below;
        if (heightOf(rows) > (up ? above : below))
            rows = std::max(1, ((up ? above : below) - 2 * edge) / row);
    }
    const int width = box.right - box.left, height = heightOf(rows);
    const int x = std::max<int>(work.left, std::min<int>(box.left, work.right - width));
    const int y = up ? box.top - height : box.bottom;
    s.rows = rows;
    s.top = 0;
    s.dragOffset = -1;
    FollowSelection(s);
    const HWND list = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kComboListClassName, u"",
                                      WS_POPUP, x, y, width, height, GetAncestor(combo, GA_ROOT), nullptr, nullptr,
                                      nullptr);
    if (!list)
        return;
    SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(combo));
    // The box's font at the list's DPI.
    const HFONT boxFont = FontOf(combo);
    const UINT boxDpi = GetDpiForWindow(combo);
    s.listFont = boxFont;
    s.ownsListFont = false;
    if (boxDpi && boxDpi != dpi) {
        LOGFONTW font{};
        if (GetObjectW(boxFont, sizeof font, &font) == int(sizeof font)) {
            font.lfHeight = MulDiv(font.lfHeight, int(dpi), int(boxDpi));
            if (HFONT scaled = CreateFontIndirectW(&font)) {
                s.listFont = scaled;
                s.ownsListFont = true;
            }
        }
        if (!s.ownsListFont)
            s.listFont = GetGuiFontForDpi(dpi);
    }
    s.list = list;
    ShowWindow(list, SW_SHOWNOACTIVATE);
    SetCapture(list);
}

void HideList(CComboState& s)
{
    const HWND list = s.list;
    s.list = nullptr; // before the capture goes: the list takes that for a close otherwise
    s.dragOffset = -1;
    if (list && IsWindow(list)) {
        if (GetCapture() == list)
            ReleaseCapture();
        DestroyWindow(list);
    }
    if (s.ownsListFont)
        DeleteObject(s.listFont);
    s.listFont = nullptr;
    s.ownsListFont = false;
}

void Open(HWND window, CComboState* s)
{
    if (s->open)
        return;
    NotifyParent(window, CBN_DROPDOWN);
    if ((s = Combo(window)) == nullptr || s->open)
        return;
    s->open = true;
    s->selectionAtOpen = s->selection;
    s->hot = s->selection;
    if (IsWindowVisible(window))
        ShowList(window, *s);
    InvalidateRect(window, nullptr, TRUE);
}

void Close(HWND window, CComboState& s, bool accept)
{
    if (!s.open)
        return;
    s.open = false;
    HideList(s);
    if (accept) {
        NotifyParent(window, CBN_SELENDOK);
        NotifyParent(window, CBN_SELCHANGE);
    } else {
        NotifyParent(window, CBN_SELENDCANCEL);
    }
    NotifyParent(window, CBN_CLOSEUP);
    InvalidateRect(window, nullptr, TRUE);
}

// Escape, or a click outside the open list: the selection it had.
void Cancel(HWND window, CComboState& s)
{
    if (!s.open)
        return;
    s.selection = s.selectionAtOpen;
    Close(window, s, false);
}

// The open list moves from the item it marks, the closed box from its selection.
void Step(HWND window, CComboState& s, int delta)
{
    if (s.items.empty())
        return;
    const int from = s.open && s.hot >= 0 ? s.hot : s.selection;
    const int next = std::clamp(from < 0 ? 0 : from + delta, 0, int(s.items.size()) - 1);
    if (next == s.selection && next == from)
        return;
    s.selection = next;
    InvalidateRect(window, nullptr, TRUE);
    if (s.open)
        FollowSelection(s);
    else
        NotifyParent(window, CBN_SELCHANGE);
}

// The open list's mark moves a row a notch, the list scrolling with it.
void Wheel(HWND window, CComboState& s, WPARAM wParam)
{
    const int delta = short(HIWORD(wParam));
    const int notches = delta / WHEEL_DELTA;
    Step(window, s, notches ? -notches : (delta > 0 ? -1 : delta < 0 ? 1 : 0));
}

void KeyDown(HWND window, CComboState& s, WPARAM key)
{
    const bool alt = GetKeyState(VK_MENU) < 0;
    const int page = s.open ? std::max(1, s.rows - 1) : 1;
    switch (key) {
    case VK_UP:
    case VK_DOWN:
        if (alt) {
            if (s.open)
                Close(window, s, true);
            else
                Open(window, &s);
        } else {
            Step(window, s, key == VK_UP ? -1 : 1);
        }
        break;
    case VK_PRIOR: Step(window, s, -page); break;
    case VK_NEXT: Step(window, s, page); break;
    case VK_HOME: Step(window, s, -int(s.items.size())); break;
    case VK_END: Step(window, s, int(s.items.size())); break;
    case VK_F1 + 3: // F4
        if (s.open)
            Close(window, s, true);
        else
            Open(window, &s);
        break;
    case VK_RETURN:
        // The row the mouse or the keys marked last.
        if (s.open && s.hot >= 0 && s.hot < int(s.items.size()))
            s.selection = s.hot;
        Close(window, s, true);
        break;
    case VK_ESCAPE: Cancel(window, s); break;
    default: break;
    }
}

void Draw(HWND window, CComboState& s, HDC dc)
{
    const bool enabled = IsWindowEnabled(window) != FALSE;
    const RECT client{0, 0, ControlWidth(window), ControlHeight(window)};
    const int one = ScaleForWindow(window, 1), two = ScaleForWindow(window, 2);
    const RECT arrow{std::max(client.left, client.right - ScaleForWindow(window, kArrowWidth)), client.top, client.right,
                     client.bottom};
    const RECT field{client.left, client.top, arrow.left, client.bottom};
    FillSolid(dc, field, enabled ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
    const std::u16string text =
        s.selection >= 0 && size_t(s.selection) < s.items.size() ? s.items[size_t(s.selection)] : std::u16string();
    COLORREF color = enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
    if (s.focused && !s.open) {
        FillSolid(dc, RECT{field.left + two, field.top + two, field.right - one, field.bottom - two},
                  GetSysColor(COLOR_HIGHLIGHT));
        color = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    DrawTextIn(dc, FontOf(window), color, text,
               RECT{field.left + ScaleForWindow(window, kTextInset), field.top, field.right - two, field.bottom},
               DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    FillSolid(dc, arrow, GetSysColor(COLOR_BTNFACE));
    DrawEdge3D(dc, arrow, s.open, 1);
    // A triangle four rows high at 96 DPI, each row one pixel narrower per side.
    const int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2;
    const int rows = ScaleForWindow(window, 4), half = ScaleForWindow(window, 3);
    for (int i = 0; i < rows; ++i) {
        const int inset = i * half / std::max(rows - 1, 1);
        FillSolid(dc, RECT{cx - half + inset, cy - rows / 4 + i, cx + half + 1 - inset, cy - rows / 4 + i + 1},
                  GetSysColor(COLOR_BTNTEXT));
    }
}

// The open list: a frame, the rows (the marked one highlighted, the
// selection framed when the mark is elsewhere) and, when not all items fit,
// a bar whose thumb shows where the rows are.
void DrawList(HWND list, const CComboState& s, HDC dc)
{
    const CListLayout l = LayOut(list, s);
    const RECT client{0, 0, ControlWidth(list), ControlHeight(list)};
    FillSolid(dc, client, GetSysColor(COLOR_WINDOW));
    FrameRectangle(dc, client, GetSysColor(COLOR_3DDKSHADOW), l.edge);
    const int inset = ScaleForWindow(list, kTextInset), two = ScaleForWindow(list, 2);
    for (int k = 0; k < s.rows && s.top + k < int(s.items.size()); ++k) {
        const int item = s.top + k;
        const RECT r{l.rows.left, l.rows.top + k * l.row, l.rows.right, l.rows.top + (k + 1) * l.row};
        COLORREF color = GetSysColor(COLOR_WINDOWTEXT);
        if (item == s.hot) {
            FillSolid(dc, r, GetSysColor(COLOR_HIGHLIGHT));
            color = GetSysColor(COLOR_HIGHLIGHTTEXT);
        } else if (item == s.selection) {
            FrameRectangle(dc, r, GetSysColor(COLOR_HIGHLIGHT), l.edge);
        }
        DrawTextIn(dc, s.listFont ? s.listFont : FontOf(list), color, s.items[size_t(item)],
                   RECT{r.left + inset, r.top, r.right - two, r.bottom}, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (l.scrolls) {
        FillSolid(dc, l.bar, GetSysColor(COLOR_BTNFACE));
        FillSolid(dc, RECT{l.thumb.left + two, l.thumb.top + two / 2, l.thumb.right - two, l.thumb.bottom - two / 2},
                  GetSysColor(COLOR_BTNSHADOW));
    }
}

// A press in the list's bar: on the thumb it takes it, above or below it
// pages.
void PressBar(HWND list, CComboState& s, POINT p)
{
    const CListLayout l = LayOut(list, s);
    if (!l.scrolls || !Inside(l.bar, p))
        return;
    if (Inside(l.thumb, p))
        s.dragOffset = p.y - l.thumb.top;
    else
        ScrollListTo(s, s.top + (p.y < l.thumb.top ? -s.rows : s.rows));
}

void DragThumb(HWND list, CComboState& s, int y)
{
    const CListLayout l = LayOut(list, s);
    const int span = (l.bar.bottom - l.bar.top) - (l.thumb.bottom - l.thumb.top);
    const int scrollable = int(s.items.size()) - s.rows;
    if (span <= 0 || scrollable <= 0)
        return;
    const int offset = std::clamp(y - s.dragOffset - l.bar.top, 0, span);
    ScrollListTo(s, (offset * scrollable + span / 2) / span);
}

} // namespace

namespace Velk::Platform::Detail {

LRESULT ComboBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (message == WM_NCCREATE) {
        // The scroll bar styles belong to the list, not to the box.
        std::lock_guard lock(TableLock());
        if (CWindowObject* w = PeekWindowObject(window)) {
            w->style &= ~(WS_VSCROLL | WS_HSCROLL);
            w->insets = FrameInsets(w->style, w->exStyle, false, TreeDpiOf(*w), true);
        }
    }
    if (HandleControlBasics(window, message, wParam, lParam, result, [] { return new CComboState; }))
        return result;
    CComboState* s = Combo(window);
    if (!s)
        return DefWindowProcW(window, message, wParam, lParam);
    const int count = int(s->items.size());
    switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        const auto* text = reinterpret_cast<const WCHAR*>(lParam);
        std::u16string item = text ? std::u16string(text) : std::u16string();
        int at = message == CB_ADDSTRING ? count : int(intptr_t(wParam));
        if (at < 0 || at > count)
            at = count;
        s->items.insert(s->items.begin() + at, std::move(item));
        if (s->selection >= at)
            ++s->selection;
        return at;
    }
    case CB_DELETESTRING: {
        if (!EraseItem(s->items, s->selection, int(intptr_t(wParam))))
            return CB_ERR;
        InvalidateRect(window, nullptr, TRUE);
        return LRESULT(s->items.size());
    }
    case CB_GETCOUNT: return count;
    case CB_GETCURSEL: return s->selection;
    case CB_SETCURSEL: {
        const int at = int(intptr_t(wParam));
        s->selection = at >= 0 && at < count ? at : -1;
        InvalidateRect(window, nullptr, TRUE);
        return s->selection < 0 ? CB_ERR : s->selection;
    }
    case CB_GETLBTEXTLEN: {
        const int at = int(intptr_t(wParam));
        return at >= 0 && at < count ? LRESULT(s->items[size_t(at)].size()) : CB_ERR;
    }
    case CB_GETLBTEXT: {
        const int at = int(intptr_t(wParam));
        auto* buffer = reinterpret_cast<WCHAR*>(lParam);
        if (at < 0 || at >= count || !buffer)
            return CB_ERR;
        const std::u16string& item = s->items[size_t(at)];
        std::copy(item.begin(), item.end(), buffer);
        buffer[item.size()] = 0;
        return LRESULT(item.size());
    }
    case CB_RESETCONTENT:
        s->items.clear();
        s->selection = -1;
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case CB_INITSTORAGE: {
        const auto more = size_t(wParam);
        if (more > 1000000)
            return CB_ERRSPACE;
        s->items.reserve(s->items.size() + more);
        return LRESULT(s->items.capacity());
    }
    case CB_SHOWDROPDOWN:
        if (wParam)
            Open(window, s);
        else
            Close(window, *s, false);
        return TRUE;
    case CB_GETDROPPEDSTATE: return s->open ? TRUE : FALSE;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->open ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
        s->focused = true;
        InvalidateRect(window, nullptr, TRUE);
        NotifyParent(window, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        Close(window, *s, false);
        InvalidateRect(window, nullptr, TRUE);
        NotifyParent(window, CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus(window);
        if ((s = Combo(window)) == nullptr)
            return 0;
        if (s->open)
            Cancel(window, *s);
        else
            Open(window, s);
        return 0;
    case WM_MOUSEWHEEL:
        // A closed box passes the wheel on.
        if (!s->open)
            return DefWindowProcW(window, message, wParam, lParam);
        Wheel(window, *s, wParam);
        return 0;
    case WM_DESTROY: HideList(*s); return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F1 + 3) // Alt+F4 closes the window, not the list
            return DefWindowProcW(window, message, wParam, lParam);
        KeyDown(window, *s, wParam);
        return 0;
    case WM_KEYDOWN: KeyDown(window, *s, wParam); return 0;
    case WM_CHAR: return 0;
    case WM_SETTEXT: return CB_ERR; // a drop-down list has no text of its own
    case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
    default: return PaintOrDefault(window, message, wParam, lParam, [&](HDC dc) { Draw(window, *s, dc); });
    }
}

LRESULT ComboListWindowProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto combo = reinterpret_cast<HWND>(GetWindowLongPtrW(list, GWLP_USERDATA));
    CComboState* s = combo && IsWindow(combo) ? Combo(combo) : nullptr;
    if (!s || s->list != list)
        return DefWindowProcW(list, message, wParam, lParam);
    const POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
    switch (message) {
    case WM_MOUSEACTIVATE: return kNoActivate;
    case WM_MOUSEMOVE:
        if (s->dragOffset >= 0) {
            DragThumb(list, *s, p.y);
        } else if (const int at = ItemAt(list, *s, p); at >= 0 && at != s->hot) {
            s->hot = at;
            InvalidateRect(list, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (!Inside(RECT{0, 0, ControlWidth(list), ControlHeight(list)}, p))
            Cancel(combo, *s);
        else if (message == WM_LBUTTONDOWN)
            PressBar(list, *s, p);
        return 0;
    case WM_LBUTTONUP:
        if (s->dragOffset >= 0) {
            s->dragOffset = -1;
        } else if (const int at = ItemAt(list, *s, p); at >= 0) {
            s->selection = at;
            Close(combo, *s, true);
        }
        return 0;
    case WM_MOUSEWHEEL:
        // The list holds the mouse, so the wheel comes here first.
        Wheel(combo, *s, wParam);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: the list goes as Escape closes it.
        if (reinterpret_cast<HWND>(lParam) != list)
            Cancel(combo, *s);
        return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintControl(list, [&](HDC dc) { DrawList(list, *s, dc); }); return 0;
    default: return DefWindowProcW(list, message, wParam, lParam);
    }
}

} // namespace Velk::Platform::Detail

namespace Velk::Platform::Test {

std::vector<std::u16string> GetComboItems(HWND combo)
{
    CComboState* s = Combo(combo);
    return s ? s->items : std::vector<std::u16string>();
}

bool IsComboListOpen(HWND combo)
{
    CComboState* s = Combo(combo);
    return s && s->open;
}

HWND GetComboListWindow(HWND combo)
{
    CComboState* s = Combo(combo);
    return s && s->open ? s->list : nullptr;
}

bool ChooseComboItem(HWND combo, int index)
{
    CComboState* s = Combo(combo);
    if (!s || index < 0 || size_t(index) >= s->items.size())
        return false;
    Open(combo, s);
    if ((s = Combo(combo)) == nullptr)
        return false;
    s->selection = index;
    Close(combo, *s, true);
    return true;
}

bool CancelComboList(HWND combo)
{
    CComboState* s = Combo(combo);
    if (!s)
        return false;
    Open(combo, s);
    if ((s = Combo(combo)) == nullptr)
        return false;
    Close(combo, *s, false);
    return true;
}

} // namespace Velk::Platform::Test
