// Live file, folder and colour dialogs: a captioned modal popup with a
// prompt, one line of text (a path, or a colour as RRGGBB), OK and Cancel;
// the colour dialog adds swatches to click and a preview. Return answers OK,
// Escape cancels, Tab moves between the controls.
#include "platform/x11/X11Dialogs.h"

#include "platform/win32/WinCommonDialogs.h"
#include "platform/win32/WinControls.h"
#include "platform/win32/WinDialogs.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/TypedFileName.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/internal/Utf16.h"
#include "platform/x11/X11MessageBox.h"
#include "platform/x11/X11ModalWindow.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Velk::Platform::X11 {

namespace {

using Detail::ToUtf16;
using Detail::ToUtf8;

constexpr int kMargin = 12;
constexpr int kWidth = 420;
constexpr int kLineHeight = 16;
constexpr int kEditHeight = 22;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kGap = 8;
constexpr int kSwatch = 24;
constexpr int kEditId = 100;

constexpr COLORREF kSwatches[] = {RGB(0, 0, 0),     RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 160, 0),
                                  RGB(0, 0, 255),   RGB(255, 255, 0),   RGB(255, 128, 0), RGB(128, 0, 128)};
constexpr int kSwatchCount = int(sizeof(kSwatches) / sizeof(kSwatches[0]));

struct CPrompt
{
    std::u16string caption;
    std::u16string label;
    std::u16string text;
    bool colour = false;
    // Whether the text may be taken; false keeps the dialog up.
    std::function<bool(HWND dialog, const std::u16string& text)> accept;
    std::vector<COLORREF> picks; // swatches clicked on the way
    int answer = 0;
    HWND edit = nullptr;
    UINT dpi = 96; // of the popup
};

std::u16string WindowTextOf(HWND window)
{
    std::u16string text(size_t(std::max(GetWindowTextLengthW(window), 0)) + 1, u'\0');
    text.resize(size_t(std::max(GetWindowTextW(window, text.data(), int(text.size())), 0)));
    return text;
}

bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

std::optional<COLORREF> ParseColour(std::u16string text)
{
    text.erase(std::remove(text.begin(), text.end(), u' '), text.end());
    if (!text.empty() && text.front() == u'#')
        text.erase(0, 1);
    if (text.size() != 6)
        return std::nullopt;
    unsigned value = 0;
    for (char16_t c : text) {
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + unsigned(digit);
    }
    return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

std::u16string ColourText(COLORREF colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", unsigned(GetRValue(colour)), unsigned(GetGValue(colour)),
                  unsigned(GetBValue(colour)));
    return ToUtf16(text);
}

int SwatchTop()
{
    return kMargin + kLineHeight + 4 + kEditHeight + kGap;
}

// A rectangle of the 96-DPI design at a DPI.
RECT ScaledRect(int left, int top, int right, int bottom, UINT dpi)
{
    return RECT{Scaled(left, dpi), Scaled(top, dpi), Scaled(right, dpi), Scaled(bottom, dpi)};
}

RECT SwatchRect(int i, UINT dpi)
{
    const int left = kMargin + i * (kSwatch + 6);
    return ScaledRect(left, SwatchTop(), left + kSwatch, SwatchTop() + kSwatch, dpi);
}

RECT PreviewRect(UINT dpi)
{
    return ScaledRect(kWidth - kMargin - 2 * kSwatch, SwatchTop(), kWidth - kMargin, SwatchTop() + kSwatch, dpi);
}

void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void Framed(HDC dc, const RECT& r, COLORREF colour)
{
    Fill(dc, r, RGB(64, 64, 64));
    const RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    Fill(dc, inner, colour);
}

LRESULT PromptProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* prompt = reinterpret_cast<CPrompt*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginModalPaint(window, paint);
        if (prompt) {
            HGDIOBJ old = SelectLabelFont(dc, prompt->dpi);
            const int margin = Scaled(kMargin, prompt->dpi);
            TextOutW(dc, margin, margin, prompt->label.c_str(), int(prompt->label.size()));
            SelectObject(dc, old);
            if (prompt->colour) {
                for (int i = 0; i < kSwatchCount; ++i)
                    Framed(dc, SwatchRect(i, prompt->dpi), kSwatches[i]);
                const std::optional<COLORREF> shown = ParseColour(WindowTextOf(prompt->edit));
                if (shown)
                    Framed(dc, PreviewRect(prompt->dpi), *shown);
            }
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (prompt && prompt->colour) {
            const POINT at{short(LOWORD(lParam)), short(HIWORD(lParam))};
            for (int i = 0; i < kSwatchCount; ++i) {
                const RECT r = SwatchRect(i, prompt->dpi);
                if (Inside(r, at)) {
                    prompt->picks.push_back(kSwatches[i]);
                    SetWindowTextW(prompt->edit, ColourText(kSwatches[i]).c_str());
                    // Keys keep going to the value, ready to be typed over.
                    SetFocus(prompt->edit);
                    SendMessageW(prompt->edit, EM_SETSEL, 0, -1);
                    InvalidateRect(window, nullptr, FALSE);
                }
            }
        }
        return 0;
    case WM_COMMAND:
        if (!prompt)
            return 0;
        if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE) {
            const RECT preview = PreviewRect(prompt->dpi);
            InvalidateRect(window, &preview, FALSE);
        } else if (LOWORD(wParam) == IDOK) {
            const std::u16string text = WindowTextOf(prompt->edit);
            if (!prompt->accept || prompt->accept(window, text)) {
                prompt->text = text;
                prompt->answer = IDOK;
            } else if (IsWindow(prompt->edit)) {
                // Refused (a message box said why): the keys go back to the
                // text, ready to be typed over, not to the button.
                SetFocus(prompt->edit);
                SendMessageW(prompt->edit, EM_SETSEL, 0, -1);
            }
        } else if (LOWORD(wParam) == IDCANCEL) {
            prompt->answer = IDCANCEL;
        }
        return 0;
    case WM_SETFOCUS:
        // Activated with no control focused (back from a message box): the text takes the keys.
        if (prompt && IsWindow(prompt->edit))
            SetFocus(prompt->edit);
        return 0;
    case WM_CLOSE:
        if (prompt)
            prompt->answer = IDCANCEL;
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// True when the user answered OK; prompt.text is then what was typed.
bool RunPrompt(HWND owner, CPrompt& prompt)
{
    static const ATOM atom = RegisterModalClass(PromptProc, u"Velk::PromptDialog");
    if (!atom)
        return false;
    const int editTop = kMargin + kLineHeight + 4;
    const int buttonsTop = (prompt.colour ? SwatchTop() + kSwatch : editTop + kEditHeight) + kMargin;
    const int height = buttonsTop + kButtonHeight + kMargin;

    const CModalWindow modal = OpenModalWindow(owner, u"Velk::PromptDialog", prompt.caption, kWidth, height, &prompt);
    if (!modal.window)
        return false;
    HWND window = modal.window;
    prompt.dpi = modal.dpi;
    {
        const CPerMonitorScope perMonitor;
        prompt.edit = CreateWindowExW(WS_EX_CLIENTEDGE, u"Edit", prompt.text.c_str(),
                                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, modal.Scale(kMargin),
                                      modal.Scale(editTop), modal.Scale(kWidth - 2 * kMargin), modal.Scale(kEditHeight),
                                      window, reinterpret_cast<HMENU>(intptr_t(kEditId)), nullptr, nullptr);
        int bx = kWidth - kMargin - 2 * kButtonWidth - kGap;
        for (const auto& [id, label] : {std::pair{IDOK, u"OK"}, std::pair{IDCANCEL, u"Cancel"}}) {
            CreateWindowExW(0, u"Button", label,
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | (id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                            modal.Scale(bx), modal.Scale(buttonsTop), modal.Scale(kButtonWidth),
                            modal.Scale(kButtonHeight), window, reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
            bx += kButtonWidth + kGap;
        }
    }
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(prompt.edit);
    // Typing replaces the whole proposal.
    SendMessageW(prompt.edit, EM_SETSEL, 0, -1);

    RunModalWindow(modal, prompt.answer, [&](MSG& msg) { return IsDialogMessageW(window, &msg) != FALSE; });
    CloseModalWindow(modal);
    return prompt.answer == IDOK;
}

bool IsFolder(const std::u16string& path)
{
    struct stat st{};
    return stat(ToUtf8(path.c_str(), int(path.size())).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::u16string& path)
{
    struct stat st{};
    return stat(ToUtf8(path.c_str(), int(path.size())).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::u16string CurrentFolder()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? ToUtf16(buffer) : std::u16string(u"/");
}

std::u16string Joined(std::u16string folder, const std::u16string& name)
{
    if (!name.empty() && name.front() == u'/')
        return name;
    if (folder.empty() || folder.back() != u'/')
        folder += u'/';
    return folder + name;
}

// A folder named by the chosen file type's pattern (a plug-in's ".vst3"
// bundle) is one item to open, as the desktop's dialogs take bundles.
bool IsBundle(const Test::FileDialogRequest& request, std::u16string path)
{
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    if (request.save || !IsFolder(path))
        return false;
    return Test::MatchesChosenFileType(request, ToUtf8(path.c_str() + path.find_last_of(u'/') + 1));
}

std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, std::max<size_t>(slash, 1));
}

} // namespace

Test::FileDialogAnswer FileDialogLive(const Test::FileDialogRequest& request)
{
    CPrompt prompt;
    prompt.caption = request.hasTitle ? request.title : (request.save ? u"Save As" : u"Open");
    prompt.label = u"File name:";
    // The pattern of the chosen filter tells which files are meant.
    const size_t pattern = request.filterIndex > 0 ? size_t(request.filterIndex - 1) * 2 + 1 : 1;
    if (pattern < request.filter.size() && !request.filter[pattern].empty())
        prompt.label = u"File name (" + request.filter[pattern] + u"):";
    const std::u16string folder = request.hasInitialFolder && !request.initialFolder.empty() ? request.initialFolder
                                                                                              : CurrentFolder();
    prompt.text = Joined(folder, request.file);
    const auto complete = [&](const std::u16string& path) {
        return ToUtf16(Test::CompleteTypedFileName(request, ToUtf8(path.c_str(), int(path.size()))).c_str());
    };
    prompt.accept = [&](HWND dialog, const std::u16string& text) {
        const std::u16string path = complete(Joined(folder, text));
        if (!text.empty() && IsBundle(request, path))
            return true;
        if (text.empty() || path.back() == u'/' || IsFolder(path)) {
            MessageBoxLive(dialog, u"Type the name of a file.", prompt.caption, MB_OK);
            return false;
        }
        const std::u16string parent = FolderOf(path);
        if ((request.save || (request.flags & OFN_PATHMUSTEXIST)) && !parent.empty() && !IsFolder(parent)) {
            MessageBoxLive(dialog, u"The folder does not exist:\n" + parent, prompt.caption, MB_OK);
            return false;
        }
        if (!request.save && (request.flags & OFN_FILEMUSTEXIST) && !IsFile(path)) {
            MessageBoxLive(dialog, u"The file does not exist:\n" + path, prompt.caption, MB_OK);
            return false;
        }
        if (request.save && (request.flags & OFN_OVERWRITEPROMPT) && IsFile(path))
            return MessageBoxLive(dialog, path + u" already exists.\nReplace it?", prompt.caption, MB_YESNO) == IDYES;
        return true;
    };
    Test::FileDialogAnswer answer;
    if (RunPrompt(request.owner, prompt)) {
        answer.kind = Test::FileDialogAnswer::EKind::Choose;
        answer.path = complete(Joined(folder, prompt.text));
        while (answer.path.size() > 1 && answer.path.back() == u'/')
            answer.path.pop_back();
    }
    return answer;
}

Test::FolderBrowserAnswer FolderDialogLive(const Test::FolderBrowserRequest& request)
{
    CPrompt prompt;
    prompt.caption = u"Choose a Folder";
    prompt.label = request.title.empty() ? u"Folder:" : request.title;
    if (request.selectionSet)
        prompt.text = request.selectionWide ? request.selectionText : ToUtf16(request.selectionBytes.c_str());
    if (prompt.text.empty())
        prompt.text = CurrentFolder();
    const std::u16string base = CurrentFolder();
    prompt.accept = [&](HWND dialog, const std::u16string& text) {
        if (!IsFolder(Joined(base, text))) {
            MessageBoxLive(dialog, u"The folder does not exist:\n" + text, prompt.caption, MB_OK);
            return false;
        }
        return true;
    };
    Test::FolderBrowserAnswer answer;
    if (RunPrompt(request.owner, prompt)) {
        answer.kind = Test::FolderBrowserAnswer::EKind::Choose;
        answer.path = Joined(base, prompt.text);
        while (answer.path.size() > 1 && answer.path.back() == u'/')
            answer.path.pop_back();
    }
    return answer;
}

Test::ColorDialogAnswer ColorDialogLive(const Test::ColorDialogRequest& request)
{
    CPrompt prompt;
    prompt.caption = u"Color";
    prompt.label = u"Color (red, green, blue as RRGGBB):";
    prompt.text = ColourText(request.initial);
    prompt.colour = true;
    prompt.accept = [&](HWND, const std::u16string& text) {
        if (ParseColour(text))
            return true;
        MessageBeep(MB_OK);
        return false;
    };
    Test::ColorDialogAnswer answer;
    answer.accept = RunPrompt(request.owner, prompt);
    answer.picks = prompt.picks;
    if (answer.accept)
        answer.picks.push_back(*ParseColour(prompt.text));
    return answer;
}

} // namespace Velk::Platform::X11
