#include "core/win32/Win32UTF8Dialogs.h"

#include "core/win32/CUTF8Converter.h"

#include <cstring>
#include <string>
#include <vector>

namespace Velk::System::Win32UTF8 {

namespace {

constexpr size_t kMaxText = 32768;

std::u16string Wide(const char* text)
{
    if (!text)
        return std::u16string();
    CUTF8Converter converter;
    const WCHAR* wide = converter.ToWide(text);
    return wide ? std::u16string(wide) : std::u16string();
}

std::string Narrow(const WCHAR* text)
{
    if (!text)
        return std::string();
    CUTF8Converter converter;
    const char* narrow = converter.ToUTF8(text);
    return narrow ? std::string(narrow) : std::string();
}

// A NUL-separated list ended by an empty text, converted piece by piece.
std::u16string WideList(const char* list)
{
    std::u16string out;
    if (!list)
        return out;
    for (size_t guard = 0; *list && guard < 1024; ++guard) {
        const size_t n = strnlen(list, kMaxText);
        out += Wide(std::string(list, n).c_str());
        out += u'\0';
        list += n + 1;
    }
    out += u'\0';
    return out;
}

// Copies UTF-8 into a caller buffer of size bytes; false when it does not fit.
bool CopyOut(const std::string& text, char* buffer, size_t size)
{
    if (!buffer || size == 0 || text.size() + 1 > size)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

BOOL RunFileDialog(OPENFILENAMEA* dialog, BOOL (*run)(OPENFILENAMEW*))
{
    if (!dialog || dialog->lStructSize != sizeof(OPENFILENAMEA) || !dialog->lpstrFile || dialog->nMaxFile == 0) {
        OPENFILENAMEW invalid{};
        run(&invalid); // the wide call reports the error
        return FALSE;
    }
    const std::u16string filter = WideList(dialog->lpstrFilter);
    const std::u16string initial = Wide(dialog->lpstrInitialDir);
    const std::u16string title = Wide(dialog->lpstrTitle);
    const std::u16string extension = Wide(dialog->lpstrDefExt);
    // The wide buffer holds as many units as the narrow one holds bytes.
    std::vector<WCHAR> file(dialog->nMaxFile, 0);
    const std::u16string start =
        Wide(std::string(dialog->lpstrFile, strnlen(dialog->lpstrFile, dialog->nMaxFile)).c_str());
    std::memcpy(file.data(), start.c_str(), std::min(start.size(), file.size() - 1) * sizeof(WCHAR));
    std::vector<WCHAR> fileTitle(dialog->nMaxFileTitle + 1, 0);
    OPENFILENAMEW wide{};
    wide.lStructSize = sizeof(OPENFILENAMEW);
    wide.hwndOwner = dialog->hwndOwner;
    wide.hInstance = dialog->hInstance;
    wide.lpstrFilter = dialog->lpstrFilter ? filter.c_str() : nullptr;
    wide.nFilterIndex = dialog->nFilterIndex;
    wide.lpstrFile = file.data();
    wide.nMaxFile = dialog->nMaxFile;
    wide.lpstrFileTitle = dialog->lpstrFileTitle ? fileTitle.data() : nullptr;
    wide.nMaxFileTitle = dialog->lpstrFileTitle ? DWORD(fileTitle.size()) : 0;
    wide.lpstrInitialDir = dialog->lpstrInitialDir ? initial.c_str() : nullptr;
    wide.lpstrTitle = dialog->lpstrTitle ? title.c_str() : nullptr;
    wide.Flags = dialog->Flags;
    wide.lpstrDefExt = dialog->lpstrDefExt ? extension.c_str() : nullptr;
    wide.lCustData = dialog->lCustData;
    wide.lpfnHook = dialog->lpfnHook;
    if (!run(&wide))
        return FALSE;
    const std::string path = Narrow(file.data());
    if (!CopyOut(path, dialog->lpstrFile, dialog->nMaxFile))
        return FALSE;
    const size_t slash = path.find_last_of('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    dialog->nFileOffset = WORD(std::min<size_t>(name, 0xFFFF));
    dialog->nFileExtension = WORD(dot != std::string::npos && dot > name ? std::min<size_t>(dot + 1, 0xFFFF) : 0);
    if (dialog->lpstrFileTitle)
        CopyOut(path.substr(name), dialog->lpstrFileTitle, dialog->nMaxFileTitle);
    dialog->nFilterIndex = wide.nFilterIndex;
    return TRUE;
}

} // namespace

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info)
{
    if (!info || info->cbSize != sizeof(MENUITEMINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string text = Wide(info->dwTypeData);
    MENUITEMINFOW wide{};
    wide.cbSize = sizeof(MENUITEMINFOW);
    wide.fMask = info->fMask;
    wide.fType = info->fType;
    wide.fState = info->fState;
    wide.wID = info->wID;
    wide.hSubMenu = info->hSubMenu;
    wide.hbmpChecked = info->hbmpChecked;
    wide.hbmpUnchecked = info->hbmpUnchecked;
    wide.dwItemData = info->dwItemData;
    wide.dwTypeData = info->dwTypeData ? const_cast<WCHAR*>(text.c_str()) : nullptr;
    wide.cch = UINT(text.size());
    wide.hbmpItem = info->hbmpItem;
    return ::InsertMenuItemW(menu, item, byPosition, &wide);
}

BOOL GetOpenFileNameA(OPENFILENAMEA* dialog)
{
    return RunFileDialog(dialog, &::GetOpenFileNameW);
}

BOOL GetSaveFileNameA(OPENFILENAMEA* dialog)
{
    return RunFileDialog(dialog, &::GetSaveFileNameW);
}

ITEMIDLIST* SHBrowseForFolderA(const BROWSEINFOA* browse)
{
    if (!browse)
        return nullptr;
    const std::u16string title = Wide(browse->lpszTitle);
    WCHAR name[kMaxShellPath] = {};
    const BROWSEINFOW wide{browse->hwndOwner,
                           browse->pidlRoot,
                           browse->pszDisplayName ? name : nullptr,
                           browse->lpszTitle ? title.c_str() : nullptr,
                           browse->ulFlags,
                           browse->lpfn,
                           browse->lParam,
                           browse->iImage};
    ITEMIDLIST* item = ::SHBrowseForFolderW(&wide);
    if (item && browse->pszDisplayName) {
        std::string display = Narrow(name);
        if (display.size() >= kMaxShellPath)
            display.clear();
        CopyOut(display, browse->pszDisplayName, kMaxShellPath);
    }
    return item;
}

BOOL SHGetPathFromIDListA(const ITEMIDLIST* item, char* path, DWORD size)
{
    if (!path)
        return FALSE;
    if (size == 0)
        size = kMaxShellPath;
    path[0] = 0;
    std::vector<WCHAR> wide(kMaxText, 0);
    if (!::SHGetPathFromIDListEx(item, wide.data(), DWORD(wide.size()), 0))
        return FALSE;
    return CopyOut(Narrow(wide.data()), path, size) ? TRUE : FALSE;
}

} // namespace Velk::System::Win32UTF8
