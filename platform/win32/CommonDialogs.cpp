// The common dialogs and the folder browser, answered by the responders of
// the tests, else by a connected presenter's user (cancelled without either).
// Each records what it was given.
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/TypedFileName.h"
#include "platform/win32/WinCommonDialogs.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinOle.h"
#include "platform/win32/internal/Controls.h"
#include "platform/win32/internal/PresenterHooks.h"
#include "platform/win32/internal/Utf16.h"
#include "platform/runtime/PlatformLocks.h"

#include <algorithm>
#include <cstring>
#include <fnmatch.h>
#include <mutex>
#include <sys/stat.h>
#include <utility>

using namespace Velk::Platform::Detail;
using namespace Velk::Platform::Test;

namespace {

Velk::Platform::CPlatformMutex g_lock;
FileDialogResponder g_fileResponder;
ColorDialogResponder g_colorResponder;
FolderBrowserResponder g_folderResponder;
thread_local DWORD t_dialogError = 0;

template <class T>
T Current(const T& responder)
{
    std::lock_guard guard(g_lock);
    return responder;
}

// A test's responder first, then the presenter's user, else cancelled.
template <class Answer, class Responder, class Request, class Hook>
Answer Ask(const Responder& responder, const Request& request, Hook CPresenterHooks::*hook)
{
    Velk::Platform::CheckNoPlatformLockHeld("a common dialog's answer");
    if (responder)
        return responder(request);
    const CPresenterHooks* hooks = PresenterHooks();
    if (hooks && hooks->*hook)
        return (hooks->*hook)(request);
    return Answer{};
}

// Up to a NUL, never beyond max units.
std::u16string Bounded(const WCHAR* text, size_t max)
{
    std::u16string out;
    if (!text)
        return out;
    for (size_t i = 0; i < max && text[i]; ++i)
        out += text[i];
    return out;
}

std::vector<std::u16string> FilterStrings(const WCHAR* filter)
{
    std::vector<std::u16string> strings;
    if (!filter)
        return strings;
    const WCHAR* at = filter;
    for (int guard = 0; *at && guard < 1024; ++guard) {
        std::u16string s = Bounded(at, 32768);
        at += s.size() + 1;
        strings.push_back(std::move(s));
    }
    return strings;
}

BOOL RunFileDialog(OPENFILENAMEW* dialog, bool save)
{
    t_dialogError = 0;
    if (!dialog || dialog->lStructSize != sizeof(OPENFILENAMEW)) {
        t_dialogError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!dialog->lpstrFile || dialog->nMaxFile == 0) {
        t_dialogError = CDERR_INITIALIZATION;
        return FALSE;
    }
    FileDialogRequest request;
    request.save = save;
    request.owner = dialog->hwndOwner;
    request.flags = dialog->Flags;
    request.file = Bounded(dialog->lpstrFile, dialog->nMaxFile);
    request.maxFile = dialog->nMaxFile;
    request.hasInitialFolder = dialog->lpstrInitialDir != nullptr;
    request.initialFolder = Bounded(dialog->lpstrInitialDir, 32768);
    request.filter = FilterStrings(dialog->lpstrFilter);
    request.filterIndex = dialog->nFilterIndex;
    request.hasTitle = dialog->lpstrTitle != nullptr;
    request.title = Bounded(dialog->lpstrTitle, 32768);
    request.defaultExtension = Bounded(dialog->lpstrDefExt, 32768);
    request.threadContext = GetThreadDpiAwarenessContext();
    const FileDialogResponder responder = Current(g_fileResponder);
    const FileDialogAnswer answer = Ask<FileDialogAnswer>(responder, request, &CPresenterHooks::fileDialog);
    switch (answer.kind) {
    case FileDialogAnswer::EKind::Cancel: return FALSE;
    case FileDialogAnswer::EKind::Fail: t_dialogError = answer.error; return FALSE;
    case FileDialogAnswer::EKind::Choose: break;
    }
    if (answer.path.size() + 1 > dialog->nMaxFile) {
        // The size needed goes into the buffer's first unit.
        dialog->lpstrFile[0] = WCHAR(std::min<size_t>(answer.path.size() + 1, 0xFFFF));
        t_dialogError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::copy(answer.path.begin(), answer.path.end(), dialog->lpstrFile);
    dialog->lpstrFile[answer.path.size()] = 0;
    const size_t slash = answer.path.find_last_of(u'/');
    const size_t name = slash == std::u16string::npos ? 0 : slash + 1;
    const size_t dot = answer.path.find_last_of(u'.');
    dialog->nFileOffset = WORD(std::min<size_t>(name, 0xFFFF));
    dialog->nFileExtension = WORD(dot != std::u16string::npos && dot > name ? std::min<size_t>(dot + 1, 0xFFFF) : 0);
    if (dialog->lpstrFileTitle && dialog->nMaxFileTitle > 0) {
        const std::u16string title = answer.path.substr(name);
        const size_t n = std::min<size_t>(title.size(), dialog->nMaxFileTitle - 1);
        std::copy_n(title.begin(), n, dialog->lpstrFileTitle);
        dialog->lpstrFileTitle[n] = 0;
    }
    return TRUE;
}

// The stand-in's dialog windows: hidden, owned by the caller's window.
HWND MakeDialogWindow(HWND owner, WNDPROC procedure)
{
    const HWND window = CreateWindowExW(0, kDialogClassName, u"", WS_POPUP | WS_CAPTION, 0, 0, 300, 200, owner, nullptr,
                                        nullptr, nullptr);
    if (window && procedure)
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    return window;
}

// The folder browser's window remembers what its callback asked for.
thread_local FolderBrowserRequest* t_browsing = nullptr;

LRESULT BrowserProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == BFFM_SETSELECTIONA || message == BFFM_SETSELECTIONW) && t_browsing && wParam) {
        t_browsing->selectionSet = true;
        t_browsing->selectionWide = message == BFFM_SETSELECTIONW;
        if (message == BFFM_SETSELECTIONA && lParam)
            t_browsing->selectionBytes = reinterpret_cast<const char*>(lParam);
        if (message == BFFM_SETSELECTIONW && lParam)
            t_browsing->selectionText = Bounded(reinterpret_cast<const WCHAR*>(lParam), 32768);
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// An item list: a tag, whether it has a file-system path, the path.
constexpr uint32_t kItemTag = 0x4C44494B;

struct CItemHeader
{
    uint32_t tag;
    uint32_t hasPath;
    uint32_t units; // of the path, without NUL
};

ITEMIDLIST* MakeItem(const std::u16string& path, bool hasPath)
{
    const size_t bytes = sizeof(CItemHeader) + (path.size() + 1) * sizeof(WCHAR);
    auto* memory = static_cast<uint8_t*>(CoTaskMemAlloc(bytes));
    if (!memory)
        return nullptr;
    const CItemHeader header{kItemTag, hasPath ? 1u : 0u, uint32_t(path.size())};
    std::memcpy(memory, &header, sizeof(header));
    std::memcpy(memory + sizeof(header), path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return reinterpret_cast<ITEMIDLIST*>(memory);
}

} // namespace

BOOL GetOpenFileNameW(OPENFILENAMEW* dialog)
{
    return RunFileDialog(dialog, false);
}

BOOL GetSaveFileNameW(OPENFILENAMEW* dialog)
{
    return RunFileDialog(dialog, true);
}

DWORD CommDlgExtendedError()
{
    return t_dialogError;
}

BOOL ChooseColorW(CHOOSECOLORW* dialog)
{
    t_dialogError = 0;
    if (!dialog || dialog->lStructSize != sizeof(CHOOSECOLORW)) {
        t_dialogError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    ColorDialogRequest request;
    request.owner = dialog->hwndOwner;
    request.flags = dialog->Flags;
    request.initial = (dialog->Flags & CC_RGBINIT) ? dialog->rgbResult : 0;
    if (dialog->lpCustColors)
        request.customColors.assign(dialog->lpCustColors, dialog->lpCustColors + 16);
    request.threadContext = GetThreadDpiAwarenessContext();
    // The dialog's own copy is what its window shows through the property.
    CHOOSECOLORW own = *dialog;
    own.rgbResult = request.initial;
    const HWND window = MakeDialogWindow(dialog->hwndOwner, nullptr);
    if (!window) {
        t_dialogError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    SetPropW(window, MAKEINTRESOURCEW(kColorDialogPropertyAtom), &own);
    const bool hooked = (dialog->Flags & CC_ENABLEHOOK) && dialog->lpfnHook;
    if (hooked)
        dialog->lpfnHook(window, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&own));
    const ColorDialogResponder responder = Current(g_colorResponder);
    const ColorDialogAnswer answer = Ask<ColorDialogAnswer>(responder, request, &CPresenterHooks::colorDialog);
    for (COLORREF pick : answer.picks) {
        own.rgbResult = pick;
        if (hooked && IsWindow(window))
            dialog->lpfnHook(window, WM_COMMAND, 0, 0);
    }
    if (IsWindow(window)) {
        RemovePropW(window, MAKEINTRESOURCEW(kColorDialogPropertyAtom));
        DestroyWindow(window);
    }
    if (!answer.accept)
        return FALSE;
    dialog->rgbResult = own.rgbResult;
    return TRUE;
}

ITEMIDLIST* SHBrowseForFolderW(const BROWSEINFOW* browse)
{
    if (!browse)
        return nullptr;
    FolderBrowserRequest request;
    request.owner = browse->hwndOwner;
    request.flags = browse->ulFlags;
    request.title = Bounded(browse->lpszTitle, 32768);
    request.threadContext = GetThreadDpiAwarenessContext();
    const HWND window = MakeDialogWindow(browse->hwndOwner, BrowserProc);
    if (!window)
        return nullptr;
    FolderBrowserRequest* outer = std::exchange(t_browsing, &request);
    if (browse->lpfn)
        browse->lpfn(window, BFFM_INITIALIZED, 0, browse->lParam);
    t_browsing = outer;
    if (IsWindow(window))
        DestroyWindow(window);
    const FolderBrowserResponder responder = Current(g_folderResponder);
    const FolderBrowserAnswer answer = Ask<FolderBrowserAnswer>(responder, request, &CPresenterHooks::folderDialog);
    if (answer.kind == FolderBrowserAnswer::EKind::Cancel)
        return nullptr;
    if (browse->pszDisplayName) {
        const size_t slash = answer.path.find_last_of(u'/');
        const std::u16string name = slash == std::u16string::npos ? answer.path : answer.path.substr(slash + 1);
        const size_t n = std::min<size_t>(name.size(), kMaxShellPath - 1);
        std::copy_n(name.begin(), n, browse->pszDisplayName);
        browse->pszDisplayName[n] = 0;
    }
    return MakeItem(answer.path, answer.kind == FolderBrowserAnswer::EKind::Choose);
}

BOOL SHGetPathFromIDListEx(const ITEMIDLIST* item, WCHAR* path, DWORD size, int /*flags*/)
{
    if (!item || !path || size == 0)
        return FALSE;
    path[0] = 0;
    CItemHeader header;
    std::memcpy(&header, item, sizeof(header));
    if (header.tag != kItemTag || !header.hasPath || header.units + 1 > size)
        return FALSE;
    std::memcpy(path, reinterpret_cast<const uint8_t*>(item) + sizeof(header), (header.units + 1) * sizeof(WCHAR));
    return TRUE;
}

BOOL SHGetPathFromIDListW(const ITEMIDLIST* item, WCHAR* path)
{
    return SHGetPathFromIDListEx(item, path, kMaxShellPath, 0);
}

namespace Velk::Platform::Test {

FileDialogResponder SetFileDialogResponder(FileDialogResponder responder)
{
    std::lock_guard guard(g_lock);
    return std::exchange(g_fileResponder, std::move(responder));
}

ColorDialogResponder SetColorDialogResponder(ColorDialogResponder responder)
{
    std::lock_guard guard(g_lock);
    return std::exchange(g_colorResponder, std::move(responder));
}

FolderBrowserResponder SetFolderBrowserResponder(FolderBrowserResponder responder)
{
    std::lock_guard guard(g_lock);
    return std::exchange(g_folderResponder, std::move(responder));
}

bool MatchesChosenFileType(const FileDialogRequest& request, const std::string& name)
{
    const size_t index = (request.filterIndex > 0 ? size_t(request.filterIndex - 1) : 0) * 2 + 1;
    if (index >= request.filter.size())
        return false;
    const std::string patterns = ToUtf8(request.filter[index].c_str(), int(request.filter[index].size()));
    for (size_t start = 0; start <= patterns.size();) {
        const size_t end = std::min(patterns.find(';', start), patterns.size());
        const std::string pattern = patterns.substr(start, end - start);
        if (pattern.find('.') != std::string::npos && pattern != "*.*" &&
            fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string CompleteTypedFileName(const FileDialogRequest& request, const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    if (request.defaultExtension.empty() || name >= path.size() || path.find('.', name) != std::string::npos)
        return path;
    const std::string completed =
        path + "." + ToUtf8(request.defaultExtension.c_str(), int(request.defaultExtension.size()));
    if (request.save)
        return completed;
    const auto isFile = [](const std::string& file) {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    };
    return !isFile(path) && isFile(completed) ? completed : path;
}

} // namespace Velk::Platform::Test
