// The dialog manager: dialogs built from in-memory templates, their default
// procedure and their keyboard (Tab, Return, Escape).
#include "platform/win32/internal/Controls.h"
#include "platform/win32/internal/Utf16.h"
#include "platform/win32/internal/WindowObjects.h"
#include "platform/win32/WinDpi.h"
#include "platform/runtime/PlatformLocks.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Velk::Platform::Detail;

namespace {

constexpr int kBaseWidth = 8;
constexpr int kBaseHeight = 16;
constexpr size_t kMaxTemplateText = 0x10000;

struct CDialogInfo
{
    HFONT font = nullptr; // made from the template, owned
    int defaultId = 0;
    bool ended = false;
    INT_PTR result = 0;
};

CDialogInfo* InfoOf(HWND dialog)
{
    WCHAR name[8] = {};
    if (GetClassNameW(dialog, name, 8) != 6 || std::u16string(name) != kDialogClassName)
        return nullptr;
    return reinterpret_cast<CDialogInfo*>(GetWindowLongPtrW(dialog, kDialogInfoOffset));
}

// Reads the variable fields of a template.
class CTemplateReader
{
public:
    explicit CTemplateReader(const void* start) : m_start(static_cast<const uint8_t*>(start)), m_at(m_start) {}

    WORD Word()
    {
        WORD w;
        std::memcpy(&w, m_at, sizeof(w));
        m_at += sizeof(w);
        return w;
    }
    template <class T>
    T Struct()
    {
        T t;
        std::memcpy(&t, m_at, sizeof(T));
        m_at += sizeof(T);
        return t;
    }
    // A NUL-terminated text; false when it runs on beyond any sane length.
    bool Text(std::u16string& out)
    {
        out.clear();
        for (size_t n = 0; n < kMaxTemplateText; ++n) {
            const WORD c = Word();
            if (!c)
                return true;
            out += char16_t(c);
        }
        return false;
    }
    // A field that is 0 (none), 0xFFFF and an ordinal, or a text.
    bool OrdinalOrText(WORD& ordinal, std::u16string& text)
    {
        ordinal = 0;
        text.clear();
        const WORD first = Word();
        if (first == 0)
            return true;
        if (first == 0xFFFF) {
            ordinal = Word();
            return true;
        }
        text += char16_t(first);
        std::u16string rest;
        if (!Text(rest))
            return false;
        text += rest;
        return true;
    }
    void AlignTo4()
    {
        const size_t offset = size_t(m_at - m_start);
        m_at += (4 - offset % 4) % 4;
    }
    void Skip(size_t bytes) { m_at += bytes; }

private:
    const uint8_t* m_start;
    const uint8_t* m_at;
};

const WCHAR* ClassOfAtom(WORD atom)
{
    switch (atom) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x85: return u"ComboBox";
    default: return nullptr;
    }
}

// Dialog units in pixels at the dialog's DPI: the template's font, and with
// it the base units, scale with the DPI as a DPI-aware system scales them.
int ToPixelsX(int units, UINT dpi)
{
    return MulDiv(units, kBaseWidth * int(dpi), 4 * 96);
}

int ToPixelsY(int units, UINT dpi)
{
    return MulDiv(units, kBaseHeight * int(dpi), 8 * 96);
}

// The DPI in which a dialog made now on the monitor of its owner (or of its
// position) gives its coordinates: the monitor's for a per-monitor-aware
// thread, the system's or 96 for the others.
UINT DialogDpi(HWND parent, POINT origin)
{
    const HMONITOR monitor = parent ? MonitorFromWindow(parent, MONITOR_DEFAULTTONEAREST)
                                    : MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
    UINT dpiX = 96, dpiY = 96;
    if (GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) != S_OK)
        dpiX = 96;
    return std::max(ThreadViewDpi(dpiX), UINT(1));
}

bool TakesTab(HWND window)
{
    const auto style = DWORD(GetWindowLongW(window, GWL_STYLE));
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The push button that Return presses: the focused one, else the default.
int ReturnTarget(HWND dialog, HWND focus)
{
    if (focus && focus != dialog) {
        const LRESULT code = SendMessageW(focus, WM_GETDLGCODE, 0, 0);
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
            return GetDlgCtrlID(focus);
    }
    const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    return HIWORD(uintptr_t(def)) == DC_HASDEFID ? LOWORD(uintptr_t(def)) : IDOK;
}

} // namespace

HWND CreateDialogIndirectParamW(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND parent, DLGPROC procedure,
                                LPARAM initParam)
{
    if (!dialogTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    CTemplateReader reader(dialogTemplate);
    const auto header = reader.Struct<DLGTEMPLATE>();
    if (LOWORD(header.style) == 1 && HIWORD(header.style) == 0xFFFF) { // the extended form is not read
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    WORD ordinal;
    std::u16string menu, className, title, face;
    if (!reader.OrdinalOrText(ordinal, menu) || !reader.OrdinalOrText(ordinal, className) || !reader.Text(title)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    WORD pointSize = 0;
    if (header.style & DS_SETFONT) {
        pointSize = reader.Word();
        if (!reader.Text(face)) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
    }
    const DWORD style = header.style & ~WS_VISIBLE;
    const UINT frameDpi = DialogDpi(parent, POINT{ToPixelsX(header.x, 96), ToPixelsY(header.y, 96)});
    RECT frame{0, 0, ToPixelsX(header.cx, frameDpi), ToPixelsY(header.cy, frameDpi)};
    AdjustWindowRectExForDpi(&frame, style, FALSE, header.dwExtendedStyle, frameDpi);
    POINT origin{ToPixelsX(header.x, frameDpi), ToPixelsY(header.y, frameDpi)};
    if (parent && !(header.style & DS_ABSALIGN))
        ClientToScreen(parent, &origin);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    if (header.style & DS_CENTER) {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (parent && !(style & WS_CHILD))
            GetWindowRect(parent, &area);
        origin =
            POINT{area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2};
    }
    const HWND dialog =
        CreateWindowExW(header.dwExtendedStyle, className.empty() ? kDialogClassName : className.c_str(), title.c_str(),
                        style, origin.x, origin.y, width, height, parent, nullptr, instance, nullptr);
    if (!dialog)
        return nullptr;
    auto* info = new CDialogInfo;
    SetWindowLongPtrW(dialog, kDialogInfoOffset, reinterpret_cast<LONG_PTR>(info));
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
    // The controls and the font at the DPI the dialog took.
    const UINT dpi = std::max(GetDpiForWindow(dialog), UINT(1));
    if (header.style & DS_SETFONT) {
        LOGFONTW font{};
        font.lfHeight = -MulDiv(pointSize, int(dpi), 72);
        font.lfWeight = 400;
        std::memcpy(font.lfFaceName, face.c_str(), std::min<size_t>(face.size(), LF_FACESIZE - 1) * sizeof(WCHAR));
        info->font = CreateFontIndirectW(&font);
        SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(info->font), FALSE);
    }
    for (WORD i = 0; i < header.cdit; ++i) {
        reader.AlignTo4();
        const auto item = reader.Struct<DLGITEMTEMPLATE>();
        WORD classAtom = 0, textOrdinal = 0;
        std::u16string itemClass, text;
        if (!reader.OrdinalOrText(classAtom, itemClass) || !reader.OrdinalOrText(textOrdinal, text)) {
            DestroyWindow(dialog);
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        reader.Skip(reader.Word());
        const WCHAR* cls = classAtom ? ClassOfAtom(classAtom) : itemClass.c_str();
        const HWND control =
            cls ? CreateWindowExW(item.dwExtendedStyle | WS_EX_NOPARENTNOTIFY, cls, text.c_str(), item.style | WS_CHILD,
                                  ToPixelsX(item.x, dpi), ToPixelsY(item.y, dpi), ToPixelsX(item.cx, dpi),
                                  ToPixelsY(item.cy, dpi), dialog,
                                  reinterpret_cast<HMENU>(uintptr_t(item.id)), instance, nullptr)
                : nullptr;
        if (!control) {
            DestroyWindow(dialog);
            return nullptr;
        }
        // Template order is the order of the tab stops: from the top down.
        SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
        if (info->font)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(info->font), FALSE);
        // The template's default push button is the dialog's default one,
        // whichever button shows the default look later.
        if (!info->defaultId && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
            (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            info->defaultId = item.id;
    }
    const HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam) && IsWindow(first))
        SetFocus(first);
    if (!IsWindow(dialog))
        return nullptr;
    if ((header.style & WS_VISIBLE) && !info->ended)
        ShowWindow(dialog, SW_SHOW);
    return IsWindow(dialog) ? dialog : nullptr;
}

namespace Velk::Platform::Detail {

void ShowDialogDefaultButton(HWND control, HWND focus)
{
    const HWND dialog = GetParent(control);
    if (!dialog || !InfoOf(dialog))
        return;
    auto isPushButton = [](HWND window) {
        return (SendMessageW(window, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
    };
    // A focused push button looks like the default one; else the dialog's
    // default button does.
    HWND look = nullptr;
    if (focus && GetParent(focus) == dialog && isPushButton(focus)) {
        look = focus;
    } else {
        const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
        if (HIWORD(uintptr_t(def)) == DC_HASDEFID)
            look = GetDlgItem(dialog, LOWORD(uintptr_t(def)));
    }
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const LRESULT code = SendMessageW(child, WM_GETDLGCODE, 0, 0);
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            continue;
        const bool isDefault = (code & DLGC_DEFPUSHBUTTON) != 0;
        if (isDefault != (child == look))
            SendMessageW(child, BM_SETSTYLE, child == look ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

} // namespace Velk::Platform::Detail

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (const auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC))) {
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        Velk::Platform::CheckNoPlatformLockHeld("a dialog procedure call");
        const INT_PTR handled = procedure(dialog, message, wParam, lParam);
        if (!IsWindow(dialog))
            return handled;
        switch (message) {
        case WM_INITDIALOG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: // these answer through the return value
            if (handled || message == WM_INITDIALOG)
                return handled;
            break;
        default:
            if (handled)
                return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
        }
    }
    switch (message) {
    case WM_CLOSE:
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return 0;
    case WM_NCDESTROY: {
        if (CDialogInfo* info = InfoOf(dialog)) {
            SetWindowLongPtrW(dialog, kDialogInfoOffset, 0);
            if (info->font)
                DeleteObject(info->font);
            delete info;
        }
        return DefWindowProcW(dialog, message, wParam, lParam);
    }
    case DM_GETDEFID: {
        CDialogInfo* info = InfoOf(dialog);
        if (info && info->defaultId)
            return MAKELPARAM(info->defaultId, DC_HASDEFID);
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
                return MAKELPARAM(GetDlgCtrlID(child), DC_HASDEFID);
        return 0;
    }
    case DM_SETDEFID:
        if (CDialogInfo* info = InfoOf(dialog))
            info->defaultId = int(wParam);
        return TRUE;
    case WM_SETFOCUS:
        if (const HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE))
            SetFocus(first);
        return 0;
    case WM_GETDLGCODE: return 0;
    default: return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

BOOL IsDialogMessageW(HWND dialog, MSG* message)
{
    if (!message || !IsWindow(dialog) || (message->hwnd != dialog && !IsChild(dialog, message->hwnd)))
        return FALSE;
    const HWND target = message->hwnd;
    if (message->message == WM_KEYDOWN || message->message == WM_CHAR) {
        const LRESULT code = SendMessageW(target, WM_GETDLGCODE, message->wParam, reinterpret_cast<LPARAM>(message));
        if (!(code & DLGC_WANTALLKEYS)) {
            const auto key = int(message->wParam);
            if (message->message == WM_CHAR) {
                // The keys the dialog takes are not typed into controls that want no characters.
                if (!(code & DLGC_WANTCHARS) && (key == u'\t' || key == u'\r' || key == 0x1B))
                    return TRUE;
            } else if (key == VK_TAB && !(code & DLGC_WANTTAB)) {
                if (const HWND next = GetNextDlgTabItem(dialog, target, GetKeyState(VK_SHIFT) < 0))
                    SetFocus(next);
                return TRUE;
            } else if (key == VK_RETURN) {
                const int id = ReturnTarget(dialog, GetFocus());
                const HWND button = GetDlgItem(dialog, id);
                if (!button || IsWindowEnabled(button))
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
                return TRUE;
            } else if (key == VK_ESCAPE) {
                SendMessageW(dialog, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                return TRUE;
            }
        }
    }
    TranslateMessage(message);
    DispatchMessageW(message);
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    return LONG(MAKELPARAM(kBaseWidth, kBaseHeight));
}

HWND GetDlgItem(HWND dialog, int id)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgCtrlID(child) == id)
            return child;
    return nullptr;
}

int GetDlgCtrlID(HWND window)
{
    return int(GetWindowLongPtrW(window, GWLP_ID));
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> stops;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (TakesTab(child) || child == control)
            stops.push_back(child);
    if (stops.empty())
        return nullptr;
    size_t at = stops.size();
    for (size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == control)
            at = i;
    const size_t n = stops.size();
    for (size_t step = 1; step <= n; ++step) {
        size_t i;
        if (at == n)
            i = previous ? n - step : step - 1;
        else
            i = previous ? (at + n - step) % n : (at + step) % n;
        if (TakesTab(stops[i]))
            return stops[i];
    }
    return nullptr;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    CDialogInfo* info = InfoOf(dialog);
    if (!info)
        return FALSE;
    info->ended = true;
    info->result = result;
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

BOOL SetDlgItemTextW(HWND dialog, int id, const WCHAR* text)
{
    const HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextW(item, text) : FALSE;
}
