// The "Edit" class: one line of text with a selection and a caret. Every
// change the user makes (typing, deleting, pasting, cutting) tells the
// parent EN_UPDATE then EN_CHANGE; WM_SETTEXT tells nothing.
#include "platform/win32/Clipboard.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/internal/Controls.h"

#include <algorithm>
#include <cstring>

using namespace Velk::Platform::Detail;

namespace {

constexpr int kMargin = 2;

struct CEditState : CControlState
{
    DWORD anchor = 0; // the selection runs from anchor to caret
    DWORD caret = 0;
    bool focused = false;
    DWORD limit = 0x7FFFFFFE;
    int scroll = 0; // pixels of text hidden on the left
};

CEditState* Edit(HWND window)
{
    return StateOf<CEditState>(window);
}

void StoreText(HWND window, const std::u16string& text)
{
    DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

DWORD SelStart(const CEditState& s)
{
    return std::min(s.anchor, s.caret);
}

DWORD SelEnd(const CEditState& s)
{
    return std::max(s.anchor, s.caret);
}

bool ReadOnly(HWND window)
{
    return (GetWindowLongW(window, GWL_STYLE) & ES_READONLY) != 0;
}

// The user's change: the selection replaced by text, then the parent told.
void ReplaceSelection(HWND window, CEditState& s, const std::u16string& insert, bool notify)
{
    std::u16string text = WindowText(window);
    const DWORD start = std::min<DWORD>(SelStart(s), DWORD(text.size()));
    const DWORD end = std::min<DWORD>(SelEnd(s), DWORD(text.size()));
    std::u16string piece = insert;
    const size_t room = s.limit > text.size() - (end - start) ? s.limit - (text.size() - (end - start)) : 0;
    if (piece.size() > room)
        piece.resize(room);
    if (piece.empty() && start == end)
        return;
    text.replace(start, end - start, piece);
    StoreText(window, text);
    s.anchor = s.caret = start + DWORD(piece.size());
    InvalidateRect(window, nullptr, TRUE);
    if (notify) {
        NotifyParent(window, EN_UPDATE);
        NotifyParent(window, EN_CHANGE);
    }
}

void CopySelection(HWND window, const CEditState& s)
{
    const std::u16string text = WindowText(window);
    const DWORD start = std::min<DWORD>(SelStart(s), DWORD(text.size()));
    const DWORD end = std::min<DWORD>(SelEnd(s), DWORD(text.size()));
    if (start == end || !OpenClipboard(window))
        return;
    EmptyClipboard();
    const std::u16string piece = text.substr(start, end - start);
    const size_t bytes = (piece.size() + 1) * sizeof(WCHAR);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(memory), piece.c_str(), bytes);
        GlobalUnlock(memory);
        if (!SetClipboardData(CF_UNICODETEXT, memory))
            GlobalFree(memory);
    }
    CloseClipboard();
}

std::u16string ClipboardText(HWND window)
{
    std::u16string text;
    if (!OpenClipboard(window))
        return text;
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        const auto* data = static_cast<const WCHAR*>(GlobalLock(memory));
        const size_t units = GlobalSize(memory) / sizeof(WCHAR);
        if (data) {
            size_t n = 0;
            while (n < units && data[n])
                ++n;
            text.assign(data, n);
        }
        GlobalUnlock(memory);
    }
    CloseClipboard();
    // One line: line breaks end what is pasted.
    const size_t stop = text.find_first_of(u"\r\n");
    if (stop != std::u16string::npos)
        text.resize(stop);
    return text;
}

int TextWidth(HWND window, const std::u16string& text)
{
    if (text.empty())
        return 0;
    HDC dc = GetDC(window);
    SelectObject(dc, FontOf(window));
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    ReleaseDC(window, dc);
    return size.cx;
}

// The caret index nearest to a client x.
DWORD IndexAt(HWND window, const CEditState& s, int x)
{
    const std::u16string text = WindowText(window);
    const int target = x - kMargin + s.scroll;
    DWORD best = 0;
    int bestDistance = std::abs(target);
    for (DWORD i = 1; i <= text.size(); ++i) {
        const int d = std::abs(TextWidth(window, text.substr(0, i)) - target);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void MoveCaret(HWND window, CEditState& s, DWORD to, bool extend)
{
    s.caret = to;
    if (!extend)
        s.anchor = to;
    InvalidateRect(window, nullptr, TRUE);
}

void KeyDown(HWND window, CEditState& s, WPARAM key)
{
    const DWORD length = DWORD(WindowText(window).size());
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (key) {
    case VK_LEFT:
        if (!shift && s.anchor != s.caret)
            MoveCaret(window, s, SelStart(s), false);
        else
            MoveCaret(window, s, s.caret > 0 ? s.caret - 1 : 0, shift);
        break;
    case VK_RIGHT:
        if (!shift && s.anchor != s.caret)
            MoveCaret(window, s, SelEnd(s), false);
        else
            MoveCaret(window, s, std::min(s.caret + 1, length), shift);
        break;
    case VK_HOME: MoveCaret(window, s, 0, shift); break;
    case VK_END: MoveCaret(window, s, length, shift); break;
    case VK_DELETE:
        if (ReadOnly(window))
            break;
        if (s.anchor == s.caret && s.caret < length)
            s.anchor = s.caret + 1;
        ReplaceSelection(window, s, u"", true);
        break;
    default: break;
    }
}

void Character(HWND window, CEditState& s, WCHAR c)
{
    switch (c) {
    case 0x01: // Ctrl+A
        s.anchor = 0;
        s.caret = DWORD(WindowText(window).size());
        InvalidateRect(window, nullptr, TRUE);
        return;
    case 0x03: CopySelection(window, s); return; // Ctrl+C
    case 0x16:                                   // Ctrl+V
        if (!ReadOnly(window))
            ReplaceSelection(window, s, ClipboardText(window), true);
        return;
    case 0x18: // Ctrl+X
        if (!ReadOnly(window)) {
            CopySelection(window, s);
            ReplaceSelection(window, s, u"", true);
        }
        return;
    case 0x08: // Backspace
        if (ReadOnly(window))
            return;
        if (s.anchor == s.caret && s.caret > 0)
            s.anchor = s.caret - 1;
        ReplaceSelection(window, s, u"", true);
        return;
    default:
        if (c < 0x20 || ReadOnly(window))
            return;
        ReplaceSelection(window, s, std::u16string(1, c), true);
    }
}

void Draw(HWND window, CEditState& s, HDC dc)
{
    const bool enabled = IsWindowEnabled(window) != FALSE;
    const bool readOnly = ReadOnly(window);
    // Read-only and disabled edits are coloured as statics.
    HBRUSH brush = AskControlColors(window, dc, enabled && !readOnly ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
    const COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    const RECT client{0, 0, ControlWidth(window), ControlHeight(window)};
    FillRect(dc, &client, brush);
    const std::u16string text = WindowText(window);
    const HFONT font = FontOf(window);
    // Keep the caret in view (ES_AUTOHSCROLL).
    const int caretX = TextWidth(window, text.substr(0, std::min<size_t>(s.caret, text.size())));
    const int visible = client.right - 2 * kMargin;
    if (caretX - s.scroll > visible)
        s.scroll = caretX - visible;
    if (caretX < s.scroll)
        s.scroll = caretX;
    // No more hidden than the text needs: a text that fits (typed over a long
    // one) shows from its first character.
    s.scroll = std::max(0, std::min(s.scroll, TextWidth(window, text) - visible));
    RECT area{kMargin - s.scroll, 0, client.right + std::max(s.scroll, 0), client.bottom};
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, 0, 0, client.right, client.bottom);
    DrawTextIn(dc, font, textColor, text, area, format);
    const DWORD start = std::min<DWORD>(SelStart(s), DWORD(text.size()));
    const DWORD end = std::min<DWORD>(SelEnd(s), DWORD(text.size()));
    if (s.focused && start != end) {
        const int x0 = kMargin - s.scroll + TextWidth(window, text.substr(0, start));
        const int x1 = kMargin - s.scroll + TextWidth(window, text.substr(0, end));
        const RECT band{x0, 2, x1, client.bottom - 2};
        FillSolid(dc, band, GetSysColor(COLOR_HIGHLIGHT));
        RECT selected{x0, 0, x1 + 1, client.bottom};
        DrawTextIn(dc, font, GetSysColor(COLOR_HIGHLIGHTTEXT), text.substr(start, end - start), selected, format);
    } else if (s.focused) {
        const int x = kMargin - s.scroll + caretX;
        FillSolid(dc, RECT{x, 3, x + 1, client.bottom - 3}, textColor);
    }
    RestoreDC(dc, saved);
}

} // namespace

namespace Velk::Platform::Detail {

LRESULT EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleControlBasics(window, message, wParam, lParam, result, [] { return new CEditState; }))
        return result;
    CEditState* s = Edit(window);
    if (!s)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_SETTEXT:
        result = DefWindowProcW(window, message, wParam, lParam);
        s->anchor = s->caret = 0;
        s->scroll = 0;
        InvalidateRect(window, nullptr, TRUE);
        return result;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFOCUS:
        s->focused = true;
        InvalidateRect(window, nullptr, TRUE);
        NotifyParent(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        InvalidateRect(window, nullptr, TRUE);
        NotifyParent(window, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(window);
        MoveCaret(window, *s, IndexAt(window, *s, GET_X_LPARAM(lParam)), GetKeyState(VK_SHIFT) < 0);
        return 0;
    case WM_LBUTTONDBLCLK:
        s->anchor = 0;
        s->caret = DWORD(WindowText(window).size());
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_KEYDOWN: KeyDown(window, *s, wParam); return 0;
    case WM_CHAR:
        // A key typed again while the program was behind counts its repeats.
        for (LPARAM i = 0, n = std::max<LPARAM>(lParam & 0xFFFF, 1); i < n && IsWindow(window); ++i)
            Character(window, *s, WCHAR(wParam));
        return 0;
    case EM_SETSEL: {
        const DWORD length = DWORD(WindowText(window).size());
        const int start = int(intptr_t(wParam));
        const int end = int(lParam);
        if (start < 0) {
            s->anchor = s->caret;
        } else {
            s->anchor = std::min<DWORD>(DWORD(start), length);
            s->caret = end < 0 ? length : std::min<DWORD>(DWORD(end), length);
        }
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case EM_GETSEL:
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = SelStart(*s);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = SelEnd(*s);
        return LRESULT(
            MAKELPARAM(int(std::min<DWORD>(SelStart(*s), 0xFFFF)), int(std::min<DWORD>(SelEnd(*s), 0xFFFF))));
    case EM_REPLACESEL: {
        const auto* text = reinterpret_cast<const WCHAR*>(lParam);
        ReplaceSelection(window, *s, text ? std::u16string(text) : std::u16string(), true);
        return 0;
    }
    case EM_LIMITTEXT: s->limit = wParam ? DWORD(wParam) : 0x7FFFFFFE; return 0;
    case EM_SETREADONLY: {
        const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
        SetWindowLongW(window, GWL_STYLE, LONG(wParam ? style | ES_READONLY : style & ~ES_READONLY));
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
    default: return PaintOrDefault(window, message, wParam, lParam, [&](HDC dc) { Draw(window, *s, dc); });
    }
}

} // namespace Velk::Platform::Detail

namespace Velk::Platform::Test {

bool GetEditState(HWND edit, EditState& state)
{
    CEditState* s = Edit(edit);
    if (!s)
        return false;
    state.text = WindowText(edit);
    state.selectionStart = SelStart(*s);
    state.selectionEnd = SelEnd(*s);
    state.caret = s->caret;
    return true;
}

} // namespace Velk::Platform::Test
