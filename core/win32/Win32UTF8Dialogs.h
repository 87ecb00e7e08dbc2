#pragma once

// The UTF-8 layer over menus, the common file dialogs and the folder
// browser: narrow records whose texts are UTF-8, converted to UTF-16 for the
// wide functions and back.
#include "platform/win32/WinCommonDialogs.h"
#include "platform/win32/WinMenus.h"

namespace Velk::System::Win32UTF8 {

struct MENUITEMINFOA
{
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    char* dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);

struct OPENFILENAMEA
{
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    const char* lpstrFilter; // pairs of NUL-terminated texts, ended by an empty one
    char* lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    char* lpstrFile; // nMaxFile bytes
    DWORD nMaxFile;
    char* lpstrFileTitle;
    DWORD nMaxFileTitle;
    const char* lpstrInitialDir;
    const char* lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    const char* lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    const char* lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};

// The chosen path comes back as UTF-8 in lpstrFile; a path whose UTF-8
// form does not fit fails with FNERR_BUFFERTOOSMALL.
BOOL GetOpenFileNameA(OPENFILENAMEA* dialog);
BOOL GetSaveFileNameA(OPENFILENAMEA* dialog);

struct BROWSEINFOA
{
    HWND hwndOwner;
    const ITEMIDLIST* pidlRoot;
    char* pszDisplayName; // kMaxShellPath bytes
    const char* lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};

// The callback and its data are passed through unchanged.
ITEMIDLIST* SHBrowseForFolderA(const BROWSEINFOA* browse);
// The UTF-8 path into a buffer of size bytes (kMaxShellPath when 0 is given).
BOOL SHGetPathFromIDListA(const ITEMIDLIST* item, char* path, DWORD size = 0);

} // namespace Velk::System::Win32UTF8
