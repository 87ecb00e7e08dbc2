// The "Button" class: push buttons and check boxes. A press inside the
// button followed by a release inside it clicks: an auto check box toggles
// first, then the parent gets BN_CLICKED. A push button's double click gives
// BN_DOUBLECLICKED instead of a second BN_CLICKED. Themed buttons paint their
// parent's background first.
#include "platform/win32/internal/Controls.h"

#include <cairo.h>

#include <algorithm>

using namespace Velk::Platform::Detail;

namespace {

constexpr int kBoxSize = 13;
constexpr COLORREF kDefaultFrame = RGB(0, 120, 215);

struct CButtonState : CControlState
{
    WPARAM check = BST_UNCHECKED;
    bool pushed = false;   // held down (mouse or space)
    bool tracking = false; // the mouse press that may click
    bool doubleClick = false;
    bool focused = false;
};

CButtonState* Button(HWND window)
{
    return StateOf<CButtonState>(window);
}

DWORD Type(HWND window)
{
    return DWORD(GetWindowLongW(window, GWL_STYLE)) & BS_TYPEMASK;
}

bool IsPushButton(HWND window)
{
    const DWORD type = Type(window);
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool IsCheckBox(HWND window)
{
    const DWORD type = Type(window);
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

void SetPushed(HWND window, CButtonState& s, bool pushed)
{
    if (s.pushed == pushed)
        return;
    s.pushed = pushed;
    InvalidateRect(window, nullptr, TRUE);
}

void Clicked(HWND window, CButtonState& s, bool doubleClick)
{
    if (doubleClick && IsPushButton(window)) {
        NotifyParent(window, BN_DOUBLECLICKED);
        return;
    }
    switch (Type(window)) {
    case BS_AUTOCHECKBOX: s.check = s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
    case BS_AUTO3STATE: s.check = (s.check + 1) % 3; break;
    case BS_AUTORADIOBUTTON: s.check = BST_CHECKED; break;
    default: break;
    }
    InvalidateRect(window, nullptr, TRUE);
    NotifyParent(window, BN_CLICKED);
}

bool Inside(HWND window, LPARAM lParam)
{
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    return x >= 0 && y >= 0 && x < ControlWidth(window) && y < ControlHeight(window);
}

void PaintPushFace(HWND window, HDC dc, const CButtonState& s, const RECT& client, bool down)
{
    const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
    const bool isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    const int one = ScaleForWindow(window, 1);
    const RECT face{client.left + one, client.top + one, client.right - one, client.bottom - one};
    FillSolid(dc, face, down ? RGB(204, 228, 247) : RGB(225, 225, 225));
    FrameRectangle(dc, face, isDefault ? kDefaultFrame : RGB(173, 173, 173), ScaleForWindow(window, isDefault ? 2 : 1));
    const bool enabled = IsWindowEnabled(window) != FALSE;
    DrawTextIn(dc, FontOf(window), enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT),
               WindowText(window), face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (s.focused) {
        const int inset = ScaleForWindow(window, 3);
        const RECT focus{face.left + inset, face.top + inset, face.right - inset, face.bottom - inset};
        DrawFocusRect(dc, &focus);
    }
}

// The height of the label's text in the control's font.
int LabelHeight(HWND window, HDC dc)
{
    const int saved = SaveDC(dc);
    SelectObject(dc, FontOf(window));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RestoreDC(dc, saved);
    return metrics.tmHeight;
}

void PaintCheckBox(HWND window, HDC dc, const CButtonState& s, const RECT& client)
{
    const bool enabled = IsWindowEnabled(window) != FALSE;
    const int boxSize = ScaleForWindow(window, kBoxSize);
    const int top = (client.bottom - boxSize) / 2;
    const RECT box{0, top, boxSize, top + boxSize};
    FillSolid(dc, box, s.pushed ? RGB(204, 228, 247) : (enabled ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNFACE)));
    FrameRectangle(dc, box, RGB(51, 51, 51), ScaleForWindow(window, 1));
    if (s.check == BST_CHECKED) {
        const double k = double(boxSize) / kBoxSize;
        WithCairo(dc, [&](cairo_t* cr) {
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            cairo_set_line_width(cr, 2 * k);
            cairo_move_to(cr, box.left + 2.5 * k, box.top + 6.5 * k);
            cairo_line_to(cr, box.left + 5.5 * k, box.top + 9.5 * k);
            cairo_line_to(cr, box.left + 10.5 * k, box.top + 3.5 * k);
            cairo_stroke(cr);
        });
    } else if (s.check == BST_INDETERMINATE) {
        const int inset = ScaleForWindow(window, 3);
        FillSolid(dc, RECT{box.left + inset, box.top + inset, box.right - inset, box.bottom - inset}, RGB(51, 51, 51));
    }
    const RECT label{boxSize + ScaleForWindow(window, 4), client.top, client.right, client.bottom};
    DrawTextIn(dc, FontOf(window), enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT),
               WindowText(window), label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (s.focused && !WindowText(window).empty()) {
        // Around the box's row or the text, whichever is taller, so that it
        // never crosses the glyphs.
        const int height = std::min(int(client.bottom), std::max(boxSize, LabelHeight(window, dc)) + 2);
        const int focusTop = (client.bottom - height) / 2;
        const RECT focus{label.left - 1, focusTop, client.right, focusTop + height};
        DrawFocusRect(dc, &focus);
    }
}

void Draw(HWND window, CButtonState& s, HDC dc)
{
    const RECT client{0, 0, ControlWidth(window), ControlHeight(window)};
    DrawParentBackground(window, dc);
    const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
    if (IsCheckBox(window) && !(style & BS_PUSHLIKE))
        PaintCheckBox(window, dc, s, client);
    else
        PaintPushFace(window, dc, s, client, s.pushed || s.check == BST_CHECKED);
}

} // namespace

namespace Velk::Platform::Detail {

LRESULT ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleControlBasics(window, message, wParam, lParam, result, [] { return new CButtonState; }))
        return result;
    CButtonState* s = Button(window);
    if (!s)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_SETTEXT:
        result = DefWindowProcW(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, TRUE);
        return result;
    case WM_GETDLGCODE:
        if (!IsPushButton(window))
            return DLGC_BUTTON;
        return DLGC_BUTTON | (Type(window) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_GETCHECK: return LRESULT(s->check);
    case BM_SETCHECK:
        if (s->check != wParam) {
            s->check = wParam;
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case BM_GETSTATE: return LRESULT(s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0));
    case BM_SETSTATE: SetPushed(window, *s, wParam != 0); return 0;
    case BM_SETSTYLE: {
        const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
        SetWindowLongW(window, GWL_STYLE, LONG((style & 0xFFFF0000) | (DWORD(wParam) & 0xFFFF)));
        if (LOWORD(uintptr_t(lParam)))
            InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        // As the user's click, through whatever procedure the window has now.
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessageW(window, WM_LBUTTONUP, 0, 0);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        s->tracking = true;
        s->doubleClick = message == WM_LBUTTONDBLCLK;
        SetFocus(window);
        SetCapture(window);
        SetPushed(window, *s, true);
        return 0;
    case WM_MOUSEMOVE:
        if (s->tracking)
            SetPushed(window, *s, Inside(window, lParam));
        return 0;
    case WM_LBUTTONUP: {
        const bool click = s->tracking && Inside(window, lParam);
        const bool doubleClick = s->doubleClick;
        s->tracking = false;
        s->doubleClick = false;
        SetPushed(window, *s, false);
        if (GetCapture() == window)
            ReleaseCapture();
        if (click)
            Clicked(window, *s, doubleClick);
        return 0;
    }
    case WM_CAPTURECHANGED:
        s->tracking = false;
        SetPushed(window, *s, false);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
            SetPushed(window, *s, true);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && s->pushed) {
            SetPushed(window, *s, false);
            Clicked(window, *s, false);
        }
        return 0;
    case WM_CHAR: return 0;
    case WM_SETFOCUS:
        s->focused = true;
        InvalidateRect(window, nullptr, TRUE);
        if (IsPushButton(window))
            ShowDialogDefaultButton(window, window);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        if (s->pushed && !s->tracking)
            SetPushed(window, *s, false);
        InvalidateRect(window, nullptr, TRUE);
        if (IsPushButton(window))
            ShowDialogDefaultButton(window, reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
    default: return PaintOrDefault(window, message, wParam, lParam, [&](HDC dc) { Draw(window, *s, dc); });
    }
}

} // namespace Velk::Platform::Detail
