#pragma once

// The common dialogs (file open and save, colour) and the shell's folder
// browser. Nothing is shown here: each call records what it was given and
// takes its answer from the stand-in's responders (StandInControlsTest.h);
// without a responder the dialogs are cancelled.
#include "platform/win32/WinUser.h"

typedef UINT_PTR (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (*LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW
{
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    const WCHAR* lpstrFilter;
    WCHAR* lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    WCHAR* lpstrFile;
    DWORD nMaxFile;
    WCHAR* lpstrFileTitle;
    DWORD nMaxFileTitle;
    const WCHAR* lpstrInitialDir;
    const WCHAR* lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    const WCHAR* lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    const WCHAR* lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_DONTADDTORECENT = 0x02000000;

constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// The chosen path goes into lpstrFile (and its name into lpstrFileTitle);
// FALSE on cancel (CommDlgExtendedError 0) or failure (a code).
BOOL GetOpenFileNameW(OPENFILENAMEW* dialog);
BOOL GetSaveFileNameW(OPENFILENAMEW* dialog);
DWORD CommDlgExtendedError();

struct CHOOSECOLORW
{
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    const WCHAR* lpTemplateName;
};

constexpr DWORD CC_RGBINIT = 0x0001;
constexpr DWORD CC_FULLOPEN = 0x0002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x0004;
constexpr DWORD CC_ENABLEHOOK = 0x0010;
constexpr DWORD CC_ANYCOLOR = 0x0100;
// The dialog's own CHOOSECOLORW is a property of its window under this atom.
constexpr ATOM kColorDialogPropertyAtom = 0xA000;

// Exported by the stand-in's "comdlg32.dll" under its name. The hook gets
// WM_INITDIALOG, then WM_COMMAND at every colour the user picks.
BOOL ChooseColorW(CHOOSECOLORW* dialog);

// The folder browser
struct ITEMIDLIST;
typedef int (*BFFCALLBACK)(HWND, UINT, LPARAM, LPARAM);

struct BROWSEINFOW
{
    HWND hwndOwner;
    const ITEMIDLIST* pidlRoot;
    WCHAR* pszDisplayName; // MAX_PATH units
    const WCHAR* lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_EDITBOX = 0x0010;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;

constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
constexpr UINT BFFM_SETSELECTIONA = WM_USER + 102;
constexpr UINT BFFM_SETSELECTIONW = WM_USER + 103;

constexpr DWORD kMaxShellPath = 260;

// An item list (the caller frees it with CoTaskMemFree), or null on cancel.
ITEMIDLIST* SHBrowseForFolderW(const BROWSEINFOW* browse);
// The path of an item list into a buffer of kMaxShellPath units; FALSE for a
// folder that has no file-system path or a path that does not fit.
BOOL SHGetPathFromIDListW(const ITEMIDLIST* item, WCHAR* path);
// The same into a buffer of a given size.
BOOL SHGetPathFromIDListEx(const ITEMIDLIST* item, WCHAR* path, DWORD size, int flags);
