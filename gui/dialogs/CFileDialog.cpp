#include "gui/dialogs/CFileDialog.h"

#include "core/files/CFilePath.h"
#include "core/win32/Win32UTF8Dialogs.h"
#include "gui/windows/GUIUtilities.h"
#include "gui/windows/IWindow.h"
#include "gui/windows/Win32Dpi.h"
#include "gui/windows/Win32Windows.h"
#include "platform/win32/WinBase.h"
#include "platform/win32/WinDialogs.h"
#include "platform/win32/WinUser.h"

#include <cstring>
#include <string>

namespace Velk::GUI::Dialogs {

using Velk::Core::CCharString;
using Velk::System::Win32UTF8::OPENFILENAMEA;

namespace {

// A name of at most kMaxName bytes, with room for the "." that may follow
// it and the terminator.
constexpr size_t kMaxName = 520;
constexpr size_t kFileBuffer = kMaxName + 2;

bool IsWindows7OrLater()
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version))
        return true;
    return version.dwMajorVersion > 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion >= 1);
}

// At most max bytes of UTF-8, never cutting a character.
std::string Cut(const char* text, size_t max)
{
    std::string s(text ? text : "");
    if (s.size() <= max)
        return s;
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    return s.substr(0, end);
}

CCharString Normalized(const char* path)
{
    Velk::System::CFilePath normalized(path);
    normalized.Normalize();
    return normalized;
}

bool EndsWithSeparator(const std::string& s)
{
    return !s.empty() && (s.back() == '/' || s.back() == '\\');
}

HWND HandleOf(IWindow* owner)
{
    return owner ? owner->GetHandle() : nullptr;
}

// A dialog is owned by a top-level window, as the system makes it.
HWND TopLevelOwner(HWND owner)
{
    return owner && IsWindow(owner) ? Win32::GetTopLevelWindow(owner) : nullptr;
}

} // namespace

void CFileDialog::AddFileType(const char* description, const char* pattern)
{
    m_fileTypes.emplace_back(CCharString(description), CCharString(pattern));
}

void CFileDialog::SetTitle(const char* title)
{
    m_title = title;
    m_hasTitle = title != nullptr;
}

void CFileDialog::SetDefaultExtension(const char* extension)
{
    m_defaultExtension = extension;
}

void CFileDialog::SetDefaultPath(const char* path)
{
    m_initialPath = path ? Normalized(path) : CCharString();
}

void CFileDialog::SetFileName(const char* path)
{
    if (!path) {
        m_fileName = CCharString();
        return;
    }
    m_fileName = Normalized(path);
    if (EndsWithSeparator(path) && !EndsWithSeparator(m_fileName.GetString()))
        m_fileName.Append("/");
}

bool CFileDialog::Run(IWindow* owner, char*& path)
{
    return RunOwnedBy(HandleOf(owner), path);
}

bool CFileDialog::RunOwnedBy(HWND owner, char*& path)
{
    owner = TopLevelOwner(owner);
    path = nullptr;
    std::string file;
    std::string folder;
    bool hasFolder = false;
    if (!m_initialPath.IsEmpty()) {
        const std::string initial = m_initialPath.GetString();
        // Named in the file buffer, the folder wins over the one the system remembers.
        if (m_folderThroughFileName && IsWindows7OrLater() && initial.size() + 2 <= kMaxName) {
            file = initial + "/.";
        } else {
            folder = initial;
            hasFolder = true;
        }
    }
    if (!m_fileName.IsEmpty()) {
        const bool throughName =
            m_folderThroughFileName && IsWindows7OrLater() && !m_initialPath.IsEmpty() && !hasFolder;
        file = Cut(m_fileName.GetString(), kMaxName);
        if (EndsWithSeparator(file))
            file += '.';
        const size_t slash = file.find_last_of("/\\");
        if (slash != std::string::npos && !throughName) {
            folder = file.substr(0, slash);
            hasFolder = true;
        }
    }
    std::string filter;
    for (const auto& [description, pattern] : m_fileTypes) {
        filter.append(description.GetString()).push_back('\0');
        filter.append(pattern.GetString()).push_back('\0');
    }
    filter.push_back('\0');

    char buffer[kFileBuffer] = {};
    char titleBuffer[kFileBuffer] = {};
    std::memcpy(buffer, file.c_str(), std::min(file.size(), kFileBuffer - 1));
    OPENFILENAMEA record{};
    record.lStructSize = sizeof(OPENFILENAMEA);
    record.hwndOwner = owner;
    record.lpstrFilter = m_fileTypes.empty() ? nullptr : filter.c_str();
    record.nFilterIndex = DWORD(m_filterIndex + 1);
    record.lpstrFile = buffer;
    record.nMaxFile = DWORD(kFileBuffer);
    record.lpstrFileTitle = titleBuffer;
    record.nMaxFileTitle = DWORD(kFileBuffer);
    record.lpstrInitialDir = hasFolder ? folder.c_str() : nullptr;
    record.lpstrTitle = m_hasTitle ? m_title.GetString() : nullptr;
    record.lpstrDefExt = m_defaultExtension.IsEmpty() ? nullptr : m_defaultExtension.GetString();
    if (!m_showReadOnly)
        record.Flags |= OFN_HIDEREADONLY;
    if (!m_addToRecent)
        record.Flags |= OFN_DONTADDTORECENT;
    if (m_fileMustExist)
        record.Flags |= OFN_FILEMUSTEXIST;

    bool chosen;
    {
        Win32::CThreadDpiContext perMonitor(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        chosen = RunSystemDialog(&record);
    }
    if (chosen) {
        path = CCharString(buffer).CreateCopy();
        if (record.nFilterIndex > 0)
            m_filterIndex = int(record.nFilterIndex) - 1;
        return true;
    }
    if (const DWORD code = CommDlgExtendedError()) {
        CCharString text;
        text.Format("Failed to Open File Dialog. Error code:%lu / %lu)\nFile:%s\nDirectory:%s", (unsigned long)code,
                    (unsigned long)GetLastError(), buffer[0] ? buffer : "NULL", hasFolder ? folder.c_str() : "NULL");
        ShowErrorMessage(owner, text.GetString(), "System File Dialog Error");
    }
    return false;
}

bool CFileOpenDialog::RunSystemDialog(void* record)
{
    return Velk::System::Win32UTF8::GetOpenFileNameA(static_cast<OPENFILENAMEA*>(record)) != FALSE;
}

bool CFileSaveDialog::RunSystemDialog(void* record)
{
    auto* dialog = static_cast<OPENFILENAMEA*>(record);
    dialog->Flags |= OFN_OVERWRITEPROMPT;
    return Velk::System::Win32UTF8::GetSaveFileNameA(dialog) != FALSE;
}

// Colour dialog

namespace {

// One colour dialog at a time: its callback and the colour it last heard.
IColorDialogCallback* g_colorCallback = nullptr;
COLORREF g_lastColor = 0;

Velk::Graphics::CColor3 FromColorRef(COLORREF c)
{
    return Velk::Graphics::CColor3{GetRValue(c), GetGValue(c), GetBValue(c)};
}

UINT_PTR ColorHook(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_COMMAND)
        return 0;
    const auto* current =
        static_cast<const CHOOSECOLORW*>(GetPropW(dialog, MAKEINTRESOURCEW(kColorDialogPropertyAtom)));
    if (current && current->rgbResult != g_lastColor) {
        g_lastColor = current->rgbResult;
        if (g_colorCallback)
            g_colorCallback->OnColor(FromColorRef(g_lastColor));
    }
    return 0;
}

using ChooseColorFunction = BOOL (*)(CHOOSECOLORW*);

ChooseColorFunction FindChooseColor()
{
    static const ChooseColorFunction function = [] {
        const HMODULE library = GetModuleHandleA("comdlg32.dll");
        return library ? GetProcAddressAs<ChooseColorFunction>(library, "ChooseColorW") : nullptr;
    }();
    return function;
}

} // namespace

void CColorDialog::SetInitialColor(const Velk::Graphics::CColor3* color)
{
    m_hasInitial = color != nullptr;
    if (color)
        m_initial = *color;
}

bool CColorDialog::Run(IWindow* owner, IColorDialogCallback* callback)
{
    return RunOwnedBy(HandleOf(owner), callback);
}

bool CColorDialog::RunOwnedBy(HWND owner, IColorDialogCallback* callback)
{
    const ChooseColorFunction choose = FindChooseColor();
    if (!choose)
        return false;
    COLORREF custom[16] = {};
    const COLORREF initial = RGB(m_initial.r, m_initial.g, m_initial.b);
    CHOOSECOLORW record{};
    record.lStructSize = sizeof(CHOOSECOLORW);
    record.hwndOwner = TopLevelOwner(owner);
    record.lpCustColors = custom;
    record.Flags = CC_FULLOPEN | CC_ENABLEHOOK | CC_ANYCOLOR;
    record.lpfnHook = ColorHook;
    if (m_hasInitial) {
        record.Flags |= CC_RGBINIT;
        record.rgbResult = initial;
    }
    g_colorCallback = callback;
    g_lastColor = m_hasInitial ? initial : 0;
    bool chosen;
    {
        Win32::CThreadDpiContext perMonitor(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        chosen = choose(&record) != FALSE;
    }
    if (callback) {
        if (chosen)
            callback->OnColor(FromColorRef(record.rgbResult));
        else if (m_hasInitial)
            callback->OnColor(m_initial); // the preview is undone
    }
    g_colorCallback = nullptr;
    g_lastColor = 0;
    return chosen;
}

} // namespace Velk::GUI::Dialogs
