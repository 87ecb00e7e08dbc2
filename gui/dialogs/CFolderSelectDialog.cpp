#include "gui/dialogs/CFolderSelectDialog.h"

#include "core/files/CFilePath.h"
#include "core/win32/CUTF8Converter.h"
#include "core/win32/Win32UTF8Dialogs.h"
#include "gui/windows/IWindow.h"
#include "gui/windows/Win32Dpi.h"
#include "gui/windows/Win32Windows.h"
#include "platform/win32/WinOle.h"

#include <string>
#include <vector>

namespace Velk::GUI::Dialogs {

namespace {

constexpr DWORD kPathBuffer = 4096;

// Opens the chooser on the initial folder, given as UTF-16 so that any name
// selects exactly.
int BrowseCallback(HWND dialog, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED && data)
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

} // namespace

void CFolderSelectDialog::SetInitialFolder(const char* path)
{
    if (!path) {
        m_initialFolder = Velk::Core::CCharString();
        return;
    }
    Velk::System::CFilePath normalized(path);
    normalized.Normalize();
    m_initialFolder = normalized;
}

bool CFolderSelectDialog::Run(IWindow* owner, char** result)
{
    return RunOwnedBy(owner ? owner->GetHandle() : nullptr, result);
}

bool CFolderSelectDialog::RunOwnedBy(HWND owner, char** result)
{
    if (result)
        *result = nullptr;
    CoInitialize(nullptr);
    std::u16string initial;
    if (!m_initialFolder.IsEmpty()) {
        Velk::System::CUTF8Converter converter;
        if (const WCHAR* wide = converter.ToWide(m_initialFolder.GetString()))
            initial = wide;
    }
    char displayName[kMaxShellPath] = {};
    Velk::System::Win32UTF8::BROWSEINFOA browse{};
    browse.hwndOwner = owner && IsWindow(owner) ? Win32::GetTopLevelWindow(owner) : nullptr;
    browse.pszDisplayName = displayName;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    browse.lpfn = BrowseCallback;
    browse.lParam = initial.empty() ? 0 : reinterpret_cast<LPARAM>(initial.c_str());
    ITEMIDLIST* item;
    {
        Win32::CThreadDpiContext unaware(DPI_AWARENESS_CONTEXT_UNAWARE);
        item = Velk::System::Win32UTF8::SHBrowseForFolderA(&browse);
    }
    bool obtained = false;
    if (item) {
        std::vector<char> path(kPathBuffer, 0);
        const BOOL found = Velk::System::Win32UTF8::SHGetPathFromIDListA(item, path.data(), kPathBuffer);
        CoTaskMemFree(item);
        if (found == TRUE) {
            if (result)
                *result = Velk::Core::CCharString(path.data()).CreateCopy();
            obtained = true;
        }
    }
    CoUninitialize();
    return obtained;
}

} // namespace Velk::GUI::Dialogs
