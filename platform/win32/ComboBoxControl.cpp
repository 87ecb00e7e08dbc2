// The "ComboBox" class as a drop-down list: items, a selection and a list
// that opens. With the list closed the arrow keys change the selection
// (CBN_SELCHANGE only); a choice from the open list tells CBN_SELENDOK,
// CBN_SELCHANGE (also when the item was selected already) and CBN_CLOSEUP,
// a close without choice CBN_SELENDCANCEL and CBN_CLOSEUP. CB_SETCURSEL
// tells nothing. The open list is state only: it is not drawn.
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/internal/Controls.h"
#include "platform/win32/internal/WindowObjects.h"

#include <algorithm>
#include <vector>

using namespace Velk::Platform::Detail;

namespace {

constexpr int kArrowWidth = 17;

struct CComboState : CControlState
{
    std::vector<std::u16string> items;
    int selection = -1;
    bool open = false;
    int selectionAtOpen = -1;
    bool focused = false;
};

CComboState* Combo(HWND window)
{
    return StateOf<CComboState>(window);
}

void Open(HWND window, CComboState& s)
{
    if (s.open)
        return;
    NotifyParent(window, CBN_DROPDOWN);
    s.open = true;
    s.selectionAtOpen = s.selection;
    InvalidateRect(window, nullptr, TRUE);
}

void Close(HWND window, CComboState& s, bool accept)
{
    if (!s.open)
        return;
    s.open = false;
    if (accept) {
        NotifyParent(window, CBN_SELENDOK);
        NotifyParent(window, CBN_SELCHANGE);
    } else {
        NotifyParent(window, CBN_SELENDCANCEL);
    }
    NotifyParent(window, CBN_CLOSEUP);
    InvalidateRect(window, nullptr, TRUE);
}

void Step(HWND window, CComboState& s, int delta)
{
    if (s.items.empty())
        return;
    const int next = std::clamp(s.selection < 0 ? 0 : s.selection + delta, 0, int(s.items.size()) - 1);
    if (next == s.selection)
        return;
    s.selection = next;
    InvalidateRect(window, nullptr, TRUE);
    if (!s.open)
        NotifyParent(window, CBN_SELCHANGE);
}

void KeyDown(HWND window, CComboState& s, WPARAM key)
{
    const bool alt = GetKeyState(VK_MENU) < 0;
    switch (key) {
    case VK_UP:
    case VK_DOWN:
        if (alt) {
            if (s.open)
                Close(window, s, true);
            else
                Open(window, s);
        } else {
            Step(window, s, key == VK_UP ? -1 : 1);
        }
        break;
    case VK_HOME: Step(window, s, -int(s.items.size())); break;
    case VK_END: Step(window, s, int(s.items.size())); break;
    case VK_F1 + 3: // F4
        if (s.open)
            Close(window, s, true);
        else
            Open(window, s);
        break;
    case VK_RETURN: Close(window, s, true); break;
    case VK_ESCAPE:
        if (s.open) {
            s.selection = s.selectionAtOpen;
            Close(window, s, false);
        }
        break;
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
               RECT{field.left + ScaleForWindow(window, 4), field.top, field.right - two, field.bottom},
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

} // namespace

namespace Velk::Platform::Detail {

LRESULT ComboBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (message == WM_NCCREATE) {
        // The scroll bar styles belong to the list, not to the box.
        std::lock_guard<std::recursive_mutex> lock(TableLock());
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
            Open(window, *s);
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
        SetFocus(window);
        if (s->open)
            Close(window, *s, false);
        else
            Open(window, *s);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: KeyDown(window, *s, wParam); return 0;
    case WM_CHAR: return 0;
    case WM_SETTEXT: return CB_ERR; // a drop-down list has no text of its own
    case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
    default: return PaintOrDefault(window, message, wParam, lParam, [&](HDC dc) { Draw(window, *s, dc); });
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

bool ChooseComboItem(HWND combo, int index)
{
    CComboState* s = Combo(combo);
    if (!s || index < 0 || size_t(index) >= s->items.size())
        return false;
    Open(combo, *s);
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
    Open(combo, *s);
    if ((s = Combo(combo)) == nullptr)
        return false;
    Close(combo, *s, false);
    return true;
}

} // namespace Velk::Platform::Test
