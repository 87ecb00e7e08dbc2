// What the stand-in's controls share, their classes, and the common
// controls' initialisation.
#include "platform/win32/internal/Controls.h"

#include "platform/win32/WinBase.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/internal/GdiInternal.h"
#include "platform/win32/internal/GdiObjects.h"
#include "platform/win32/internal/WindowObjects.h"
#include "platform/runtime/PlatformLocks.h"

#include <cairo.h>

#include <algorithm>

using namespace Velk::Platform::Detail;

namespace {

WNDCLASSEXW SystemClass(const WCHAR* name, WNDPROC procedure, UINT style, int background, HCURSOR cursor, int extra)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(WNDCLASSEXW);
    wc.style = style;
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = extra;
    wc.hCursor = cursor;
    wc.hbrBackground = background >= 0 ? GetSysColorBrush(background) : nullptr;
    wc.lpszClassName = name;
    return wc;
}

LRESULT DialogClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcW(window, message, wParam, lParam);
}

// The USER classes exist as soon as the module is loaded.
const bool g_userClasses = [] {
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    RegisterSystemClass(
        SystemClass(u"Button", ButtonWindowProc, CS_DBLCLKS | CS_PARENTDC, -1, arrow, kControlExtraBytes));
    RegisterSystemClass(SystemClass(u"Edit", EditWindowProc, CS_DBLCLKS | CS_PARENTDC, -1,
                                    LoadCursorA(nullptr, IDC_IBEAM), kControlExtraBytes));
    RegisterSystemClass(
        SystemClass(u"ComboBox", ComboBoxWindowProc, CS_DBLCLKS | CS_PARENTDC, -1, arrow, kControlExtraBytes));
    RegisterSystemClass(SystemClass(kComboListClassName, ComboListWindowProc, CS_SAVEBITS, -1, arrow, 0));
    RegisterSystemClass(SystemClass(u"Static", StaticWindowProc, CS_PARENTDC, -1, arrow, kControlExtraBytes));
    RegisterSystemClass(SystemClass(kDialogClassName, DialogClassProc, CS_DBLCLKS | CS_SAVEBITS, COLOR_BTNFACE, arrow,
                                    kDialogExtraBytes));
    return true;
}();

} // namespace

namespace Velk::Platform::Detail {

void RegisterCommonControlClasses()
{
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    RegisterSystemClass(
        SystemClass(u"SysTabControl32", TabControlWindowProc, CS_DBLCLKS | CS_PARENTDC, -1, arrow, kControlExtraBytes));
    RegisterSystemClass(
        SystemClass(u"tooltips_class32", TooltipWindowProc, CS_DBLCLKS | CS_SAVEBITS, -1, arrow, kControlExtraBytes));
}

CControlState* ControlStateOf(HWND window)
{
    if (!IsWindow(window))
        return nullptr;
    {
        std::lock_guard lock(TableLock());
        // Only the stand-in's controls keep a state pointer there.
        const CWindowObject* w = PeekWindowObject(window);
        if (!w || !w->windowClass || !w->windowClass->system || w->windowClass->windowExtra != kControlExtraBytes ||
            w->extra.size() < sizeof(void*))
            return nullptr;
    }
    return reinterpret_cast<CControlState*>(GetWindowLongPtrW(window, 0));
}

bool HandleControlBasics(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                         const std::function<CControlState*()>& make)
{
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(make()));
        result = DefWindowProcW(window, message, wParam, lParam);
        return true;
    case WM_NCDESTROY:
        delete ControlStateOf(window);
        SetWindowLongPtrW(window, 0, 0);
        result = DefWindowProcW(window, message, wParam, lParam);
        return true;
    case WM_SETFONT:
        if (CControlState* state = ControlStateOf(window)) {
            state->font = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(uintptr_t(lParam)))
                InvalidateRect(window, nullptr, TRUE);
        }
        result = 0;
        return true;
    case WM_GETFONT: {
        CControlState* state = ControlStateOf(window);
        result = state ? reinterpret_cast<LRESULT>(state->font) : 0;
        return true;
    }
    default: return false;
    }
}

LRESULT NotifyParent(HWND control, WORD code)
{
    const HWND parent = GetParent(control);
    if (!parent)
        return 0;
    const int id = int(GetWindowLongPtrW(control, GWLP_ID));
    return SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParentNM(HWND control, UINT code)
{
    const HWND parent = GetParent(control);
    if (!parent)
        return 0;
    NMHDR header{control, UINT_PTR(GetWindowLongPtrW(control, GWLP_ID)), code};
    return SendMessageW(parent, WM_NOTIFY, WPARAM(header.idFrom), reinterpret_cast<LPARAM>(&header));
}

int ControlWidth(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return r.right;
}

int ControlHeight(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return r.bottom;
}

HFONT FontOf(HWND window)
{
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    return font ? font : GetGuiFontForDpi(GetDpiForWindow(window));
}

int ScaleForWindow(HWND window, int value96)
{
    const UINT dpi = GetDpiForWindow(window);
    return dpi == 0 || dpi == 96 ? value96 : MulDiv(value96, int(dpi), 96);
}

void PaintControl(HWND window, const std::function<void(HDC)>& draw)
{
    PAINTSTRUCT paint;
    if (HDC dc = BeginPaint(window, &paint)) {
        draw(dc);
        EndPaint(window, &paint);
    }
}

LRESULT PaintOrDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const std::function<void(HDC)>& draw)
{
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintControl(window, draw); return 0;
    case WM_PRINTCLIENT: draw(reinterpret_cast<HDC>(wParam)); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

void WithCairo(HDC dc, const std::function<void(cairo_t*)>& draw)
{
    auto* d = Find<CDCObject>(dc);
    if (!d)
        return;
    cairo_t* cr = CreateClippedContextForDC(dc);
    if (!cr)
        return;
    cairo_translate(cr, d->state.viewport.x, d->state.viewport.y);
    draw(cr);
    cairo_surface_flush(cairo_get_target(cr));
    cairo_destroy(cr);
}

namespace {

void SetColor(cairo_t* cr, COLORREF c)
{
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

} // namespace

void FillSolid(HDC dc, const RECT& rect, COLORREF color)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    WithCairo(dc, [&](cairo_t* cr) {
        SetColor(cr, color);
        cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        cairo_fill(cr);
    });
}

void FrameRectangle(HDC dc, const RECT& rect, COLORREF color, int width)
{
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0)
        return;
    WithCairo(dc, [&](cairo_t* cr) {
        SetColor(cr, color);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(cr, rect.left, rect.top, w, h);
        if (w > 2 * width && h > 2 * width)
            cairo_rectangle(cr, rect.left + width, rect.top + width, w - 2 * width, h - 2 * width);
        cairo_fill(cr);
    });
}

void DrawEdge3D(HDC dc, const RECT& rect, bool sunken, int thickness)
{
    const COLORREF outerDark = GetSysColor(COLOR_BTNSHADOW), outerLight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF innerDark = GetSysColor(COLOR_3DDKSHADOW), innerLight = GetSysColor(COLOR_3DLIGHT);
    RECT r = rect;
    for (int i = 0; i < thickness && r.right - r.left > 1 && r.bottom - r.top > 1; ++i) {
        const COLORREF dark = i == 0 ? outerDark : innerDark;
        const COLORREF light = i == 0 ? outerLight : innerLight;
        const COLORREF topLeft = sunken ? dark : light;
        const COLORREF bottomRight = sunken ? light : dark;
        FillSolid(dc, RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
        FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
        FillSolid(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
        FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
        r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
}

void DrawTextIn(HDC dc, HFONT font, COLORREF color, const std::u16string& text, RECT rect, UINT format)
{
    const int saved = SaveDC(dc);
    SelectObject(dc, font);
    SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), int(text.size()), &rect, format);
    RestoreDC(dc, saved);
}

void DrawParentBackground(HWND control, HDC dc)
{
    const HWND parent = GetParent(control);
    if (!parent)
        return;
    POINT origin{0, 0};
    MapWindowPoints(control, parent, &origin, 1);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, 0, 0, ControlWidth(control), ControlHeight(control));
    OffsetViewportOrgEx(dc, -origin.x, -origin.y, nullptr);
    SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    RestoreDC(dc, saved);
}

HBRUSH AskControlColors(HWND control, HDC dc, UINT message)
{
    const HWND parent = GetParent(control);
    auto brush = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc),
                                                                reinterpret_cast<LPARAM>(control)))
                        : nullptr;
    if (!brush)
        brush = GetSysColorBrush(message == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE);
    return brush;
}

std::u16string WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::u16string text(size_t(std::max(length, 0)) + 1, u'\0');
    const int n = GetWindowTextW(window, text.data(), int(text.size()));
    text.resize(size_t(std::max(n, 0)));
    return text;
}

std::u16string StripPrefixes(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out += text[i];
    }
    return out;
}

} // namespace Velk::Platform::Detail

void InitCommonControls()
{
    RegisterCommonControlClasses();
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RegisterCommonControlClasses();
    return TRUE;
}
