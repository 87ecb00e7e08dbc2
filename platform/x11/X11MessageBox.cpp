// Live message boxes: a captioned popup with the text and a row of push
// buttons (the stand-in's own), the owner disabled while it is up.
#include "platform/x11/X11MessageBox.h"

#include "platform/x11/X11ModalWindow.h"

#include "platform/win32/WinControls.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinUser.h"

#include <algorithm>
#include <vector>

namespace Velk::Platform::X11 {

namespace {

constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kGap = 8;
constexpr int kLineHeight = 16;

struct CButton
{
    int id;
    const char16_t* label;
};

std::vector<CButton> ButtonsOf(UINT type)
{
    switch (type & 0xF) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"Abort"}, {IDRETRY, u"Retry"}, {IDIGNORE, u"Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"Yes"}, {IDNO, u"No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}};
    case MB_CANCELTRYCONTINUE: return {{IDCANCEL, u"Cancel"}, {10, u"Try Again"}, {11, u"Continue"}};
    default: return {{IDOK, u"OK"}};
    }
}

int EscapeAnswer(UINT type)
{
    switch (type & 0xF) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
    case MB_CANCELTRYCONTINUE: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
    }
}

struct CBox
{
    std::vector<std::u16string> lines;
    UINT type = 0;
    int answer = 0;
    UINT dpi = 96;
};

std::vector<std::u16string> Lines(const std::u16string& text)
{
    std::vector<std::u16string> lines(1);
    for (char16_t c : text) {
        if (c == u'\n')
            lines.emplace_back();
        else if (c != u'\r')
            lines.back().push_back(c);
    }
    return lines;
}

LRESULT BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* box = reinterpret_cast<CBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginModalPaint(window, paint);
        if (box) {
            HGDIOBJ old = SelectLabelFont(dc, box->dpi);
            const int margin = Scaled(kMargin, box->dpi), line = Scaled(kLineHeight, box->dpi);
            for (size_t i = 0; i < box->lines.size(); ++i)
                TextOutW(dc, margin, margin + int(i) * line, box->lines[i].c_str(), int(box->lines[i].size()));
            SelectObject(dc, old);
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_COMMAND:
        if (box && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) > 0)
            box->answer = LOWORD(wParam);
        return 0;
    case WM_CLOSE:
        if (box)
            box->answer = EscapeAnswer(box->type);
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int MessageBoxLive(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type)
{
    static const ATOM atom = RegisterModalClass(BoxProc, u"Velk::MessageBox");
    if (!atom)
        return EscapeAnswer(type);
    CBox box;
    box.lines = Lines(text);
    box.type = type;
    const std::vector<CButton> buttons = ButtonsOf(type);

    // Laid out in design pixels: the text is measured in the font it is
    // drawn with, its width taken back to 96 DPI (rounded up).
    const UINT dpi = ModalDpi(owner);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, LabelFont(dpi));
    int textWidth = 0;
    for (const std::u16string& line : box.lines) {
        SIZE size{};
        GetTextExtentPoint32W(dc, line.c_str(), int(line.size()), &size);
        textWidth = std::max<int>(textWidth, int((int64_t(size.cx) * 96 + dpi - 1) / dpi));
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const int buttonsWidth = int(buttons.size()) * (kButtonWidth + kGap) - kGap;
    const int width = std::max(textWidth, buttonsWidth) + 2 * kMargin;
    const int height = kMargin + int(box.lines.size()) * kLineHeight + kMargin + kButtonHeight + kMargin;

    // Centred on the owner, or on the primary monitor.
    const CModalWindow modal = OpenModalWindow(owner, u"Velk::MessageBox", caption, width, height, &box);
    if (!modal.window)
        return EscapeAnswer(type);
    box.dpi = modal.dpi;
    HWND window = modal.window;
    int bx = width - kMargin - buttonsWidth;
    HWND first = nullptr;
    {
        const CPerMonitorScope perMonitor;
        for (const CButton& b : buttons) {
            HWND button = CreateWindowExW(0, u"Button", b.label,
                                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | (first ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON),
                                          modal.Scale(bx), modal.Scale(height - kMargin - kButtonHeight),
                                          modal.Scale(kButtonWidth), modal.Scale(kButtonHeight), window,
                                          reinterpret_cast<HMENU>(intptr_t(b.id)), nullptr, nullptr);
            if (!first)
                first = button;
            bx += kButtonWidth + kGap;
        }
    }
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    if (first)
        SetFocus(first);

    RunModalWindow(modal, box.answer, [&](MSG& msg) {
        if (msg.message == WM_KEYDOWN && (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN)) {
            box.answer = msg.wParam == VK_ESCAPE ? EscapeAnswer(type) : buttons.front().id;
            return true;
        }
        return false;
    });
    CloseModalWindow(modal);
    return box.answer ? box.answer : EscapeAnswer(type);
}

} // namespace Velk::Platform::X11
