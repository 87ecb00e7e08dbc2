#pragma once

// What the stand-in's controls share: their state in the window's extra
// bytes, fonts, notifications to the parent and plain, deterministic
// drawing through the DC (cairo under the DC's clip).
#include "platform/win32/WinDialogs.h"
#include "platform/win32/WinGdi.h"

#include <functional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace Velk::Platform::Detail {

// The procedures of the stand-in's classes.
LRESULT EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The open list of a combo box, a popup window of its own.
LRESULT ComboListWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
constexpr const WCHAR* kComboListClassName = u"ComboLBox";
LRESULT StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TabControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TooltipWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog class ("#32770"): its extra bytes hold the dialog's data.
constexpr const WCHAR* kDialogClassName = u"#32770";
constexpr int kDialogInfoOffset = DWLP_USER + int(sizeof(LONG_PTR));
constexpr int kDialogExtraBytes = kDialogInfoOffset + int(sizeof(void*));

// Registers a class of the stand-in itself (usable from every module).
ATOM RegisterSystemClass(const WNDCLASSEXW& windowClass);
// The USER controls, the dialog class and the menu owner class are there
// from the start; the common controls come with InitCommonControls.
void RegisterCommonControlClasses();

// The state every control keeps behind the pointer in its extra bytes.
struct CControlState
{
    virtual ~CControlState() = default;
    HFONT font = nullptr;
};

constexpr int kControlExtraBytes = int(sizeof(void*));

CControlState* ControlStateOf(HWND window);
template <class T>
T* StateOf(HWND window)
{
    return dynamic_cast<T*>(ControlStateOf(window));
}

// WM_NCCREATE (makes the state), WM_NCDESTROY (frees it), WM_SETFONT and
// WM_GETFONT; true when the message was one of these.
bool HandleControlBasics(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                         const std::function<CControlState*()>& make);

// WM_COMMAND to the parent with the control's identifier and a code.
LRESULT NotifyParent(HWND control, WORD code);
// WM_NOTIFY to the parent with an NMHDR of the control.
LRESULT NotifyParentNM(HWND control, UINT code);

int ControlWidth(HWND window);
int ControlHeight(HWND window);
// The control's font (the default GUI font at the window's DPI when none
// was set).
HFONT FontOf(HWND window);
// A length of the control's drawing, given at 96 DPI, at the window's DPI.
int ScaleForWindow(HWND window, int value96);

// WM_PAINT: BeginPaint, the drawing, EndPaint.
void PaintControl(HWND window, const std::function<void(HDC)>& draw);

// What every control does with the rest: it never erases, draws at
// WM_PAINT and WM_PRINTCLIENT, and leaves anything else to DefWindowProcW.
LRESULT PaintOrDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const std::function<void(HDC)>& draw);

// Removes the item at `at` of a list control; the selection stays on its
// item, or becomes -1 when that item goes. False for a bad index.
template <class T>
bool EraseItem(std::vector<T>& items, int& selection, int at)
{
    if (at < 0 || at >= int(items.size()))
        return false;
    items.erase(items.begin() + at);
    if (selection == at)
        selection = -1;
    else if (selection > at)
        --selection;
    return true;
}

// Drawing on a DC in its logical coordinates, under its clip.
void WithCairo(HDC dc, const std::function<void(cairo_t*)>& draw);
void FillSolid(HDC dc, const RECT& rect, COLORREF color);
void FrameRectangle(HDC dc, const RECT& rect, COLORREF color, int width = 1);
// Sunken (or raised) 3D edge of the given thickness (1 or 2).
void DrawEdge3D(HDC dc, const RECT& rect, bool sunken, int thickness);
// Text in a font, colour and the DT_ format, transparent background.
void DrawTextIn(HDC dc, HFONT font, COLORREF color, const std::u16string& text, RECT rect, UINT format);
// What a themed control shows behind itself: its parent's background and
// content, painted by the parent on the control's DC.
void DrawParentBackground(HWND control, HDC dc);

// The colours a parent hands a static or edit control through
// WM_CTLCOLORSTATIC / WM_CTLCOLOREDIT: the brush and the DC's text colour.
HBRUSH AskControlColors(HWND control, HDC dc, UINT message);

// The dialog manager's part in a focus change of a dialog's control: a
// focused push button shows the default look, else the dialog's default
// button does. Nothing for controls outside dialogs.
void ShowDialogDefaultButton(HWND control, HWND focus);

// A window's system menu goes with the window.
void ForgetSystemMenuOf(HWND window);

// Non-client painting of child windows: client edges and scroll bars.
void PaintChildNonClient(HWND window, HDC windowDC);
// A child window's own scroll bars under the mouse: HTVSCROLL, HTHSCROLL or
// HTNOWHERE for a screen point of the calling thread's view.
LRESULT HitScrollBar(HWND window, POINT screen);
// The left button on them: a press on an arrow or the track scrolls a line
// or a page (WM_VSCROLL / WM_HSCROLL, then SB_ENDSCROLL); one on the thumb
// drags it (SB_THUMBTRACK with the track position) until the release
// (SB_THUMBPOSITION, SB_ENDSCROLL).
void PressScrollBar(HWND window, LRESULT hit, POINT screen);
void DragScrollBar(HWND window, POINT screen);
void ReleaseScrollBar(HWND window, POINT screen);
void ForgetScrollBarDrag(HWND window);
void SetScrollTrackPosition(HWND window, int bar, int position);

// An icon of straight 0xAARRGGBB pixels, rows from the top; shared icons
// are never freed (system icons).
HICON AddIconFromPixels(int width, int height, std::vector<uint32_t> pixels, bool shared);

// Text of a window.
std::u16string WindowText(HWND window);
// "&x" becomes x and "&&" "&" unless DT_NOPREFIX.
std::u16string StripPrefixes(const std::u16string& text);

} // namespace Velk::Platform::Detail
