#include "gui/windows/MessageBox.h"

#include "core/containers/CCharString.h"
#include "core/win32/CUTF8Converter.h"
#include "core/win32/Win32UTF8Windows.h"
#include "gui/windows/CenterWindow.h"
#include "gui/windows/Win32Dpi.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/WinBase.h"
#include "platform/win32/MessageBoxAnswers.h"
#include "platform/win32/WinDialogs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace Velk::GUI {

namespace {

constexpr DWORD kBoxStyle = 0x90C80880;  // popup, visible, caption, system menu, centred, modal frame
constexpr DWORD kPushStyle = 0x50010000; // child, visible, tab stop
constexpr DWORD kDefaultPushStyle = 0x50010001;
constexpr DWORD kStaticStyle = 0x50000000;
constexpr DWORD kCheckBoxStyle = 0x50010003;
constexpr WORD kButtonAtom = 0x80;
constexpr WORD kStaticAtom = 0x82;
constexpr UINT_PTR kCountdownTimer = 1;
constexpr UINT_PTR kDisabledTimer = 2;
constexpr UINT_PTR kTimeoutTimer = 3;
constexpr size_t kMaxCaption = 100;
constexpr size_t kMaxCustomButtons = 259;
const char kDashes[] = "---------------------------\r\n";

struct CStandardCaption
{
    UINT resource;
    const char* text;
};

// By caption index.
const CStandardCaption kCaptions[kMessageBoxCaptionCount] = {{9005, "&Abort"},
                                                             {9002, "Cancel"},
                                                             {9009, "&Continue"},
                                                             {9010, "Don't ask me again"},
                                                             {9011, "Don't tell me again"},
                                                             {9012, "Don't show again"},
                                                             {9006, "&Help"},
                                                             {9003, "&Ignore"},
                                                             {9017, "I&gnore All"},
                                                             {9008, "&No"},
                                                             {9014, "N&o to All"},
                                                             {9001, "OK"},
                                                             {9016, "Re&port"},
                                                             {9004, "&Retry"},
                                                             {9018, "&Skip"},
                                                             {9019, "S&kip All"},
                                                             {9015, "&Try Again"},
                                                             {9007, "&Yes"},
                                                             {9013, "Y&es to All"}};

enum ECaption {
    kAbort = 0,
    kCancel,
    kContinue,
    kDontAsk,
    kDontTell,
    kDontShow,
    kHelp,
    kIgnore,
    kIgnoreAll,
    kNo,
    kNoToAll,
    kOk,
    kReport,
    kRetry,
    kSkip,
    kSkipAll,
    kTryAgain,
    kYes,
    kYesToAll
};

std::u16string Wide(const char* text)
{
    Velk::System::CUTF8Converter converter;
    const WCHAR* wide = converter.ToWide(text ? text : "");
    return wide ? std::u16string(wide) : std::u16string();
}

std::string Narrow(const std::u16string& text)
{
    Velk::System::CUTF8Converter converter;
    const char* narrow = converter.ToUTF8(text.c_str());
    return narrow ? std::string(narrow) : std::string();
}

// At most max characters (code points) of UTF-8.
std::string CutCharacters(const std::string& text, size_t max)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == max)
            return text.substr(0, i);
    return text;
}

} // namespace

// One control of the template, in dialog units.
struct CXDialogItem
{
    DWORD style;
    int x, y, cx, cy;
    WORD id;
    WORD atom; // 0x80 button, 0x82 static
    std::string text;
};

// The box under construction and while it runs.
class CXDialogTemplate
{
public:
    CXDialogTemplate(HWND parent, const char* text, const char* caption, uint32_t style,
                     const CMessageBoxParameters& parameters, DPI_AWARENESS_CONTEXT windowContext);
    ~CXDialogTemplate();
    CXDialogTemplate(const CXDialogTemplate&) = delete;
    CXDialogTemplate& operator=(const CXDialogTemplate&) = delete;

    int Run();

private:
    struct CButtonSpec
    {
        std::string text;
        int id;
    };

    static INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT IconProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    std::string Caption(int index) const;
    std::vector<CButtonSpec> Buttons() const;
    void Build();
    int ToUnitsX(int pixels) const { return MulDiv(pixels, 4, m_baseX); }
    int ToUnitsY(int pixels) const { return MulDiv(pixels, 8, m_baseY); }
    HGLOBAL WriteTemplate() const;
    void Answer(int id);
    void SetButtonsEnabled(bool enabled);
    // The box's DPI and a length measured at 96 DPI scaled to it.
    UINT DialogDpi() const;
    int ToDialogDpi(int pixels96) const { return MulDiv(pixels96, int(DialogDpi()), 96); }
    bool CopyToClipboard(const MSG& message);
    int EscapeAnswer() const;

    HWND m_parent;
    std::string m_text;
    std::string m_caption;
    uint32_t m_style;
    CMessageBoxParameters m_parameters;
    int m_baseX = 8;
    int m_baseY = 16;
    std::string m_captions[kMessageBoxCaptionCount];
    std::vector<CXDialogItem> m_items;
    int m_width = 0; // pixels
    int m_height = 0;
    int m_messageBottom = 0; // the end of the message area, pixels
    HFONT m_font = nullptr; // the message font at 96 DPI, for measuring
    HFONT m_dialogFont = nullptr; // the message font at the box's DPI, when that differs
    LOGFONTW m_logFont{};
    DPI_AWARENESS_CONTEXT m_windowContext = nullptr; // the caller's, for the box's window
    HICON m_icon = nullptr;
    HBRUSH m_background = nullptr;
    HWND m_dialog = nullptr;
    int m_defaultId = 0;
    std::string m_defaultCaption;
    int m_countdown = 0;
    int m_disabled = 0;
    bool m_custom = false;
    int m_answer = -1;
    bool m_done = false;
};

CXDialogTemplate::CXDialogTemplate(HWND parent, const char* text, const char* caption, uint32_t style,
                                   const CMessageBoxParameters& parameters, DPI_AWARENESS_CONTEXT windowContext)
    : m_parent(parent),
      m_text(text ? text : ""),
      m_caption(caption ? caption : ""),
      m_style(style),
      m_parameters(parameters),
      m_windowContext(windowContext)
{
    const LONG units = GetDialogBaseUnits();
    m_baseX = std::max<int>(LOWORD(uintptr_t(units)), 1);
    m_baseY = std::max<int>(HIWORD(uintptr_t(units)), 1);
    for (int i = 0; i < kMessageBoxCaptionCount; ++i) {
        std::string value = kCaptions[i].text;
        if (m_parameters.replaceCaptions && m_parameters.captions[i][0]) {
            value.assign(m_parameters.captions[i], strnlen(m_parameters.captions[i], kMessageBoxMaxText));
        } else if (!(m_style & kMessageBoxNoResourceStrings)) {
            WCHAR buffer[kMaxCaption + 1] = {};
            if (LoadStringW(m_parameters.stringsInstance, kCaptions[i].resource, buffer, int(kMaxCaption)) > 0)
                value = Narrow(buffer);
        }
        m_captions[i] = CutCharacters(value, kMaxCaption);
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        m_logFont = metrics.lfMessageFont;
        m_font = CreateFontIndirectW(&m_logFont);
    }
    const uint32_t icon = m_style & kMessageBoxIconMask;
    if (m_parameters.icon)
        m_icon = LoadIconW(m_parameters.iconInstance, m_parameters.icon);
    else if (icon == 0x10)
        m_icon = LoadIconW(nullptr, IDI_HAND);
    else if (icon == 0x20)
        m_icon = LoadIconW(nullptr, IDI_QUESTION);
    else if (icon == 0x40)
        m_icon = LoadIconW(nullptr, IDI_ASTERISK);
    else if (icon != 0)
        m_icon = LoadIconW(nullptr, IDI_EXCLAMATION);
    COLORREF background = m_parameters.backgroundColor;
    if (background == COLORREF(-1) && (m_parameters.options & kMessageBoxModern))
        background = GetSysColor(COLOR_WINDOW);
    if (background != COLORREF(-1))
        m_background = CreateSolidBrush(background);
    m_countdown = m_parameters.countdownSeconds;
    m_disabled = m_parameters.disabledSeconds;
}

CXDialogTemplate::~CXDialogTemplate()
{
    if (m_font)
        DeleteObject(m_font);
    if (m_dialogFont)
        DeleteObject(m_dialogFont);
    if (m_background)
        DeleteObject(m_background);
}

std::string CXDialogTemplate::Caption(int index) const
{
    return m_captions[index];
}

std::vector<CXDialogTemplate::CButtonSpec> CXDialogTemplate::Buttons() const
{
    std::vector<CButtonSpec> buttons;
    std::string custom;
    if (m_parameters.customButtons) {
        custom = m_parameters.customButtons;
    } else if (m_parameters.customButtonsId) {
        WCHAR buffer[kMessageBoxMaxText] = {};
        if (LoadStringW(m_parameters.stringsInstance, m_parameters.customButtonsId, buffer, kMessageBoxMaxText) > 0)
            custom = Narrow(buffer);
    }
    if (!custom.empty()) {
        custom = CutCharacters(custom, kMaxCustomButtons);
        size_t start = 0;
        for (int i = 0; i < 4 && start <= custom.size(); ++i) {
            const size_t end = custom.find('\n', start);
            buttons.push_back({custom.substr(start, end == std::string::npos ? std::string::npos : end - start),
                               kMessageBoxFirstCustomId + i});
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    } else {
        auto add = [&](int caption, int id) { buttons.push_back({Caption(caption), id}); };
        const bool yesToAll = (m_style & kMessageBoxYesToAll) != 0;
        const bool noToAll = (m_style & kMessageBoxNoToAll) != 0;
        switch (m_style & kMessageBoxButtonSetMask) {
        case 1:
            add(kOk, IDOK);
            add(kCancel, IDCANCEL);
            break;
        case 2:
            add(kAbort, IDABORT);
            add(kRetry, IDRETRY);
            add(kIgnore, IDIGNORE);
            break;
        case 3:
        case 4:
            add(kYes, IDYES);
            if (yesToAll)
                add(kYesToAll, kMessageBoxYesToAllId);
            add(kNo, IDNO);
            if (noToAll)
                add(kNoToAll, kMessageBoxNoToAllId);
            if ((m_style & kMessageBoxButtonSetMask) == 3)
                add(kCancel, IDCANCEL);
            break;
        case 5:
            add(kRetry, IDRETRY);
            add(kCancel, IDCANCEL);
            break;
        case 6:
            add(kCancel, IDCANCEL);
            add(kTryAgain, 10);
            add(kContinue, 11);
            break;
        case 7:
            add(kContinue, 11);
            add(kAbort, IDABORT);
            break;
        case 8:
            add(kSkip, 14);
            add(kSkipAll, 15);
            add(kCancel, IDCANCEL);
            break;
        case 9:
            add(kIgnore, IDIGNORE);
            add(kIgnoreAll, 16);
            add(kCancel, IDCANCEL);
            break;
        default: add(kOk, IDOK); break;
        }
    }
    if (m_style & kMessageBoxHelp)
        buttons.push_back({Caption(kHelp), kMessageBoxHelpId});
    if (m_parameters.report)
        buttons.push_back(
            {m_parameters.reportCaption ? m_parameters.reportCaption : Caption(kReport), kMessageBoxReportId});
    return buttons;
}

int CXDialogTemplate::EscapeAnswer() const
{
    if (m_custom)
        return -1;
    switch (m_style & kMessageBoxButtonSetMask) {
    case 0: return IDOK;
    case 1:
    case 3:
    case 5:
    case 6:
    case 8:
    case 9: return IDCANCEL;
    default: return -1;
    }
}

void CXDialogTemplate::Build()
{
    const bool modern = (m_parameters.options & kMessageBoxModern) != 0;
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previousFont = SelectObject(dc, m_font ? m_font : GetStockObject(DEFAULT_GUI_FONT));
    auto textWidth = [&](const std::string& text) {
        const std::u16string wide = Wide(text.c_str());
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, wide.c_str(), int(wide.size()), &r, DT_CALCRECT | DT_SINGLELINE);
        return int(r.right);
    };
    const int minButton = MulDiv(38, m_baseX, 4) + (modern ? MulDiv(6, m_baseX, 4) : 0);
    const int buttonHeight = MulDiv(12, m_baseY, 8) + (modern ? MulDiv(1, m_baseY, 8) : 0);
    const int countdownExtra = m_countdown > 0 ? MulDiv(13, m_baseX, 4) : 0;
    const int checkHeight = MulDiv(10, m_baseY, 8);

    // The message and the icon.
    const int screen = GetSystemMetrics(SM_CXSCREEN);
    int limit = modern ? screen / 2 - 10 : screen / 2 + 80;
    if (m_parameters.options & kMessageBoxNarrow)
        limit = screen / 3;
    const int iconSize = GetSystemMetrics(SM_CXICON);
    if (m_style & kMessageBoxIconMask)
        limit -= iconSize + 16;
    const std::u16string message = Wide(m_text.c_str());
    RECT measured{0, 0, std::max(limit, 1), 0};
    DrawTextW(dc, message.c_str(), int(message.size()), &measured,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    int textX = 16;
    const int textY = modern ? 32 : 16;
    int bottom = textY + measured.bottom;
    if (m_icon) {
        const int iconPos = modern ? 24 : 8;
        m_items.push_back({kStaticStyle | SS_ICON, iconPos, iconPos, iconSize + 2, iconSize + 2,
                           WORD(kMessageBoxIconId), kStaticAtom, ""});
        textX += iconSize + (modern ? 24 : 8);
        bottom = std::max(bottom, iconPos + iconSize + 2);
    }
    const int textWidth28 = measured.right + 28;
    m_items.push_back({kStaticStyle | SS_NOPREFIX, textX, textY, textWidth28, measured.bottom, WORD(kMessageBoxTextId),
                       kStaticAtom, m_text});

    // The buttons.
    const std::vector<CButtonSpec> buttons = Buttons();
    m_custom = !buttons.empty() && buttons[0].id == kMessageBoxFirstCustomId;
    size_t defaultIndex = size_t((m_style & kMessageBoxDefaultMask) >> 8);
    if (defaultIndex >= buttons.size())
        defaultIndex = 0;
    std::vector<int> widths;
    int row = 0;
    for (const CButtonSpec& b : buttons) {
        widths.push_back(std::max(textWidth(b.text) + 20, minButton) + countdownExtra);
        row += widths.back();
    }
    row += 6 * int(buttons.size() > 0 ? buttons.size() - 1 : 0);
    const int buttonsY = bottom + (m_icon || m_background ? 14 : 5);
    m_messageBottom = buttonsY - (m_background ? 7 : 0);
    int width = std::max(textX + textWidth28 + 16, row + 32);
    const char* checkText = nullptr;
    if (m_style & kMessageBoxDontAskAgain)
        checkText = m_captions[kDontAsk].c_str();
    else if (m_style & kMessageBoxDontTellAgain)
        checkText = m_captions[kDontTell].c_str();
    else if (m_style & kMessageBoxDontShowAgain)
        checkText = m_captions[kDontShow].c_str();
    const int checkWidth = checkText ? textWidth(checkText) + 24 : 0;
    width = std::max(width, 17 + checkWidth + 16);
    const bool right = modern || (m_parameters.options & kMessageBoxRightAligned);
    int x = right ? width - 16 - row : (width - row) / 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const bool isDefault = i == defaultIndex;
        m_items.push_back({isDefault ? kDefaultPushStyle : kPushStyle, x, buttonsY, widths[i], buttonHeight,
                           WORD(buttons[i].id), kButtonAtom, buttons[i].text});
        if (isDefault) {
            m_defaultId = buttons[i].id;
            m_defaultCaption = buttons[i].text;
        }
        x += widths[i] + 6;
    }
    bottom = buttonsY + buttonHeight;
    if (checkText) {
        m_items.push_back({kCheckBoxStyle, 17, bottom + 12, checkWidth, checkHeight, WORD(kMessageBoxCheckBoxId),
                           kButtonAtom, checkText});
        bottom += 12 + checkHeight;
    }
    m_width = width;
    m_height = std::max(bottom + 12, 70);
    SelectObject(dc, previousFont);
    DeleteDC(dc);
}

HGLOBAL CXDialogTemplate::WriteTemplate() const
{
    std::vector<uint8_t> bytes;
    auto put = [&](const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    };
    auto word = [&](WORD w) { put(&w, sizeof(w)); };
    auto text = [&](const std::string& t) {
        const std::u16string wide = Wide(t.c_str());
        put(wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    };
    const DLGTEMPLATE header{(m_style & kMessageBoxSystemModal) ? kBoxStyle | DS_SYSMODAL : kBoxStyle,
                             0,
                             WORD(m_items.size()),
                             0,
                             0,
                             short(ToUnitsX(m_width)),
                             short(ToUnitsY(m_height))};
    put(&header, sizeof(header));
    word(0); // no menu
    word(0); // the dialog class
    text(m_caption);
    for (const CXDialogItem& item : m_items) {
        while (bytes.size() % 4)
            bytes.push_back(0);
        const DLGITEMTEMPLATE t{item.style,
                                0,
                                short(ToUnitsX(item.x)),
                                short(ToUnitsY(item.y)),
                                short(ToUnitsX(item.cx)),
                                short(ToUnitsY(item.cy)),
                                item.id};
        put(&t, sizeof(t));
        word(0xFFFF);
        word(item.atom);
        text(item.text);
        word(0); // no creation data
    }
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory)
        return nullptr;
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    return memory;
}

int CXDialogTemplate::Run()
{
    Build();
    HGLOBAL memory = WriteTemplate();
    if (!memory)
        return IDCANCEL;
    const auto* dialogTemplate = static_cast<const DLGTEMPLATE*>(GlobalLock(memory));
    {
        // Measured in 96-DPI units, the box itself takes the caller's
        // awareness: a per-monitor-aware caller gets a box laid out at its
        // monitor's DPI, where a DPI-unaware window would only be stretched.
        Win32::CThreadDpiContext windowContext(m_windowContext ? m_windowContext : DPI_AWARENESS_CONTEXT_UNAWARE);
        m_dialog =
            CreateDialogIndirectParamW(nullptr, dialogTemplate, m_parent, DialogProc, reinterpret_cast<LPARAM>(this));
    }
    GlobalUnlock(memory);
    if (!m_dialog) {
        GlobalFree(memory);
        return m_answer;
    }
    const bool parentWasEnabled = m_parent && IsWindowEnabled(m_parent);
    if (m_parent)
        EnableWindow(m_parent, FALSE);
    // The loop runs other windows' work (a skin loaded again, a window made)
    // in the caller's awareness, not in the one the box was measured in.
    Win32::CThreadDpiContext callerContext(m_windowContext);
    for (;;) {
        MSG message;
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // The loop further out must end too.
                PostQuitMessage(int(message.wParam));
                break;
            }
            if (message.message == WM_KEYDOWN && CopyToClipboard(message))
                continue;
            if (!IsDialogMessageW(m_dialog, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            continue;
        }
        if (m_done || !IsWindow(m_dialog))
            break;
        WaitMessage();
    }
    if (m_parent && IsWindow(m_parent) && parentWasEnabled)
        EnableWindow(m_parent, TRUE);
    if (IsWindow(m_dialog))
        DestroyWindow(m_dialog);
    GlobalFree(memory);
    return m_answer;
}

INT_PTR CXDialogTemplate::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* box = reinterpret_cast<CXDialogTemplate*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return box ? box->Handle(dialog, message, wParam, lParam) : FALSE;
}

LRESULT CXDialogTemplate::IconProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto icon = reinterpret_cast<HICON>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, u"VelkMessageBoxIconProc"));
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        if (HDC dc = BeginPaint(window, &paint)) {
            // The icon at the window's DPI.
            UINT dpi = 96;
            {
                Win32::CWindowDpiContext context(window);
                dpi = Win32::GetWindowDpi(window);
            }
            int size = 0;
            {
                Win32::CUnawareContext unaware;
                size = MulDiv(GetSystemMetrics(SM_CXICON), int(dpi), 96);
            }
            DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
            EndPaint(window, &paint);
        }
        return 0;
    }
    if (message == WM_NCDESTROY) {
        RemovePropW(window, u"VelkMessageBoxIconProc");
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    }
    return previous ? CallWindowProcW(previous, window, message, wParam, lParam)
                    : DefWindowProcW(window, message, wParam, lParam);
}

UINT CXDialogTemplate::DialogDpi() const
{
    if (!m_dialog)
        return 96;
    Win32::CWindowDpiContext context(m_dialog);
    return std::max(Win32::GetWindowDpi(m_dialog), UINT(1));
}

void CXDialogTemplate::SetButtonsEnabled(bool enabled)
{
    for (HWND child = GetWindow(m_dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[8] = {};
        if (GetClassNameW(child, name, 8) == 6 && std::u16string(name) == u"Button")
            EnableWindow(child, enabled ? TRUE : FALSE);
    }
    EnableMenuItem(GetSystemMenu(m_dialog, FALSE), UINT(SC_CLOSE), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void CXDialogTemplate::Answer(int id)
{
    int answer = id;
    const HWND check = GetDlgItem(m_dialog, kMessageBoxCheckBoxId);
    if (check && SendMessageW(check, BM_GETCHECK, 0, 0) == LRESULT(BST_CHECKED)) {
        if (m_style & kMessageBoxDontAskAgain)
            answer |= kMessageBoxDontAskAgain;
        else if (m_style & kMessageBoxDontTellAgain)
            answer |= kMessageBoxDontTellAgain;
        else if (m_style & kMessageBoxDontShowAgain)
            answer |= kMessageBoxDontShowAgain;
    }
    m_answer = answer;
    m_done = true;
}

INT_PTR CXDialogTemplate::Handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        m_dialog = dialog;
        HFONT font = m_font;
        if (m_font && DialogDpi() != 96) {
            LOGFONTW scaled = m_logFont;
            scaled.lfHeight = ToDialogDpi(m_logFont.lfHeight);
            m_dialogFont = CreateFontIndirectW(&scaled);
            if (m_dialogFont)
                font = m_dialogFont;
        }
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (m_disabled > 0)
            SetButtonsEnabled(false);
        if (const HWND icon = GetDlgItem(dialog, kMessageBoxIconId)) {
            SetWindowLongPtrW(icon, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_icon));
            SetPropW(
                icon, u"VelkMessageBoxIconProc",
                reinterpret_cast<HANDLE>(SetWindowLongPtrW(icon, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&IconProc))));
        }
        if (m_parameters.options & kMessageBoxTopmost)
            SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        {
            // Positions stay in 96-DPI units, whatever the box's awareness.
            Win32::CUnawareContext unaware;
            if (m_parameters.x != 0 || m_parameters.y != 0)
                SetWindowPos(dialog, nullptr, m_parameters.x, m_parameters.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            else
                Win32::CenterWindow(dialog, m_parent);
        }
        if (m_countdown > 0)
            SetTimer(dialog, kCountdownTimer, 1000, nullptr);
        if (m_disabled > 0)
            SetTimer(dialog, kDisabledTimer, 1000, nullptr);
        if (m_parameters.timeoutSeconds > 0)
            SetTimer(dialog, kTimeoutTimer, UINT(m_parameters.timeoutSeconds) * 1000, nullptr);
        SetForegroundWindow(dialog);
        if (const HWND button = GetDlgItem(dialog, m_defaultId)) {
            SetFocus(button);
            return FALSE;
        }
        return TRUE;
    }
    case WM_TIMER:
        switch (wParam) {
        case kCountdownTimer:
            if (m_countdown > 0) {
                Velk::Core::CCharString text;
                text.Format("%s = %d", m_defaultCaption.c_str(), m_countdown);
                Velk::System::Win32UTF8::SetWindowTextA(GetDlgItem(dialog, m_defaultId), text.GetString());
                --m_countdown;
            } else {
                KillTimer(dialog, kCountdownTimer);
                Answer(int(unsigned(m_defaultId) | 0x80000000u));
            }
            return TRUE;
        case kDisabledTimer:
            if (m_disabled > 0) {
                Velk::Core::CCharString text;
                text.Format("%s %d", m_caption.c_str(), m_disabled);
                Velk::System::Win32UTF8::SetWindowTextA(dialog, text.GetString());
                --m_disabled;
            } else {
                KillTimer(dialog, kDisabledTimer);
                SetButtonsEnabled(true);
                Velk::System::Win32UTF8::SetWindowTextA(dialog, m_caption.c_str());
            }
            return TRUE;
        case kTimeoutTimer:
            KillTimer(dialog, kTimeoutTimer);
            m_answer = -1;
            m_done = true;
            return TRUE;
        default: return FALSE;
        }
    case WM_LBUTTONDOWN:
    case WM_COMMAND: {
        if (m_countdown > 0 || m_parameters.countdownSeconds > 0) {
            // The user acts: the count-down stops.
            if (KillTimer(dialog, kCountdownTimer))
                Velk::System::Win32UTF8::SetWindowTextA(GetDlgItem(dialog, m_defaultId), m_defaultCaption.c_str());
            m_countdown = 0;
        }
        if (message != WM_COMMAND)
            return FALSE;
        const int id = LOWORD(wParam);
        if (m_disabled > 0)
            return TRUE;
        switch (id) {
        case IDCANCEL: Answer(EscapeAnswer()); return TRUE;
        case 8: return TRUE;
        case kMessageBoxHelpId: {
            char path[4096] = {};
            std::string help;
            const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
            if (n > 0) {
                help.assign(path, size_t(n));
                const size_t slash = help.find_last_of('/');
                const size_t dot = help.find_last_of('.');
                if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                    help.resize(dot);
            }
            help += ".hlp";
            const std::u16string file = Wide(help.c_str());
            if (m_parameters.helpContext)
                WinHelpW(dialog, file.c_str(), HELP_CONTEXT, m_parameters.helpContext);
            else
                WinHelpW(dialog, file.c_str(), 261, 0);
            return TRUE;
        }
        case kMessageBoxReportId:
            if (m_parameters.report)
                m_parameters.report(m_text.c_str(), m_parameters.reportData);
            return TRUE;
        case kMessageBoxCheckBoxId: return TRUE;
        default: Answer(id); return TRUE;
        }
    }
    case WM_ERASEBKGND:
        if (m_background) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            RECT client{};
            {
                Win32::CWindowDpiContext context(dialog);
                GetClientRect(dialog, &client);
            }
            FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
            const RECT area{0, 0, client.right, ToDialogDpi(m_messageBottom)};
            FillRect(dc, &area, m_background);
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_CTLCOLORSTATIC:
        if (m_background && reinterpret_cast<HWND>(lParam) != GetDlgItem(dialog, kMessageBoxCheckBoxId)) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, m_parameters.textColor != COLORREF(-1) ? m_parameters.textColor
                                                                    : GetSysColor(COLOR_WINDOWTEXT));
            SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<INT_PTR>(m_background);
        }
        return FALSE;
    default: return FALSE;
    }
}

bool CXDialogTemplate::CopyToClipboard(const MSG& message)
{
    if (message.wParam != 'C' || GetKeyState(VK_CONTROL) >= 0)
        return false;
    if (message.hwnd != m_dialog && !IsChild(m_dialog, message.hwnd))
        return false;
    std::string text = kDashes;
    text += CutCharacters(m_caption, 1000);
    text += "\r\n";
    text += kDashes;
    text += CutCharacters(m_text, 4000);
    text += "\r\n";
    text += kDashes;
    for (HWND child = GetWindow(m_dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[8] = {};
        if (GetClassNameW(child, name, 8) != 6 || std::u16string(name) != u"Button")
            continue;
        const int length = GetWindowTextLengthW(child);
        std::u16string caption(size_t(std::max(length, 0)) + 1, u'\0');
        caption.resize(size_t(std::max(GetWindowTextW(child, caption.data(), int(caption.size())), 0)));
        std::string label = Narrow(caption);
        label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
        text += label + "   ";
    }
    text += "\r\n";
    text += kDashes;
    if (OpenClipboard(m_dialog)) {
        EmptyClipboard();
        // The text as bytes, and as UTF-16 for every reader of Unicode text.
        if (HGLOBAL narrow = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
            std::memcpy(GlobalLock(narrow), text.c_str(), text.size() + 1);
            GlobalUnlock(narrow);
            if (!SetClipboardData(CF_TEXT, narrow))
                GlobalFree(narrow);
        }
        const std::u16string wide = Wide(text.c_str());
        if (HGLOBAL unicode = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(WCHAR))) {
            std::memcpy(GlobalLock(unicode), wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
            GlobalUnlock(unicode);
            if (!SetClipboardData(CF_UNICODETEXT, unicode))
                GlobalFree(unicode);
        }
        CloseClipboard();
    }
    return true;
}

int RunMessageBox(HWND parent, const char* text, const char* caption, uint32_t style,
                  const CMessageBoxParameters* parameters)
{
    Win32::CThreadDpiContext unaware(DPI_AWARENESS_CONTEXT_UNAWARE);
    const DPI_AWARENESS_CONTEXT caller = unaware.GetPrevious();
    if (!parent)
        parent = GetLastActivePopup(GetActiveWindow());
    if ((style & kMessageBoxSystemModal) && (style & 0x10))
        return Velk::System::Win32UTF8::MessageBoxA(parent, text, caption, style);
    // Headless, a box nothing on the thread will answer goes to the answers
    // of system boxes instead of looping for good (a skin's timer would keep
    // such a loop busy): OK or Yes picks the first button, anything else
    // closes it.
    const bool custom = parameters && (parameters->customButtons || parameters->customButtonsId);
    if (int answer = 0; Velk::Platform::AnswerUnscriptedMessageBox(parent, text, caption, custom ? MB_OK : style & 0xFF,
                                                                    answer))
        return !custom ? answer : (answer == IDOK || answer == IDYES) ? int(kMessageBoxFirstCustomId) : -1;
    auto options = std::make_unique<CMessageBoxParameters>();
    if (parameters)
        *options = *parameters;
    if (options->countdownSeconds >= 1000)
        options->countdownSeconds = 10;
    if (options->disabledSeconds >= 1000)
        options->disabledSeconds = 10;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (GetVersionExW(&version) && version.dwMajorVersion > 5)
        options->options |= kMessageBoxModern;
    CXDialogTemplate box(parent, text, caption, style, *options, caller);
    if (!(style & kMessageBoxNoSound))
        MessageBeep(style & kMessageBoxIconMask);
    return box.Run();
}

int ShowMessageBox(const CMessageBoxDescription& description)
{
    uint32_t style = kMessageBoxNoResourceStrings;
    switch (description.severity) {
    case 1: style |= 0x40; break;
    case 2: style |= 0x10; break;
    case 3: style |= 0x30; break;
    default: break;
    }
    CMessageBoxParameters parameters;
    std::string labels;
    const int count = std::min(std::max(description.labelCount, 0), 4);
    for (int i = 0; i < count; ++i) {
        std::string label = description.labels[i] ? description.labels[i] : "";
        std::replace(label.begin(), label.end(), '\n', ' ');
        if (i > 0)
            labels += '\n';
        labels += label;
    }
    labels = CutCharacters(labels, kMaxCustomButtons);
    if (count > 0)
        parameters.customButtons = labels.c_str();
    if (description.timeoutSeconds > 0)
        parameters.timeoutSeconds = description.timeoutSeconds;
    switch (RunMessageBox(description.parent, description.text, description.caption, style, &parameters)) {
    case IDOK:
    case kMessageBoxFirstCustomId: return 0;
    case kMessageBoxFirstCustomId + 1: return 1;
    case kMessageBoxFirstCustomId + 2: return 2;
    case kMessageBoxFirstCustomId + 3: return 3;
    default: return -1;
    }
}

} // namespace Velk::GUI
