#pragma once

// The dialog manager (dialogs from in-memory templates, keyboard navigation
// of dialogs), text layout with DrawTextW, system icons, string resources,
// help, activation contexts and the system version. Constants keep their
// standard values.
#include "platform/win32/WinControls.h"
#include "platform/win32/WinMenus.h"

// Dialog templates: the in-memory layout, 2-byte packed (18 bytes each),
// followed by variable-length fields (see CreateDialogIndirectParamW).
#pragma pack(push, 2)
struct DLGTEMPLATE
{
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATE
{
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18);
static_assert(sizeof(DLGITEMTEMPLATE) == 18);

constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_SETFOREGROUND = 0x200;
constexpr DWORD DS_CENTER = 0x800;

typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Window data of dialogs.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = int(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + int(sizeof(DLGPROC));

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// The template: DLGTEMPLATE, a menu (0x0000 none, or 0xFFFF and an ordinal),
// a class (0x0000 the dialog class), the title, the font (only with
// DS_SETFONT: a point size and a face name); then each DLGITEMTEMPLATE on a
// 4-byte boundary with its class (0xFFFF and an atom: 0x80 "Button", 0x81
// "Edit", 0x82 "Static", 0x85 "ComboBox"; or a name), its text (or 0xFFFF
// and an ordinal) and a WORD count of creation data. Dialog units become
// pixels through GetDialogBaseUnits. A truncated template fails.
HWND CreateDialogIndirectParamW(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND parent, DLGPROC procedure,
                                LPARAM initParam);
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Tab, Return and Escape for a dialog (and dispatches what it takes).
BOOL IsDialogMessageW(HWND dialog, MSG* message);
// Low word: average character width; high word: character height.
LONG GetDialogBaseUnits();
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
BOOL EndDialog(HWND dialog, INT_PTR result);
BOOL SetDlgItemTextW(HWND dialog, int id, const WCHAR* text);

// DrawTextW
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// Draws (or with DT_CALCRECT measures, widening the rectangle for the
// longest line and setting its height) text in the DC's font; a length of
// -1 reads to the NUL. Returns the text's height.
int DrawTextW(HDC dc, const WCHAR* text, int length, RECT* rect, UINT format);
BOOL DrawFocusRect(HDC dc, const RECT* rect);

// System icons (shared; drawn plainly) and drawing icons.
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
constexpr UINT DI_NORMAL = 0x0003;

HICON LoadIconW(HINSTANCE instance, const WCHAR* name);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker, UINT flags);

// String resources: the module has none (0, an empty buffer).
int LoadStringW(HINSTANCE instance, UINT id, WCHAR* buffer, int size);

// Help: recorded, never shown (see StandInControlsTest.h).
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_FINDER = 0x000B;
BOOL WinHelpW(HWND window, const WCHAR* helpFile, UINT command, ULONG_PTR data);

// Activation contexts: accepted and counted; they change nothing here.
struct ACTCTXW
{
    ULONG cbSize;
    DWORD dwFlags;
    const WCHAR* lpSource;
    WORD wProcessorArchitecture;
    WORD wLangId;
    const WCHAR* lpAssemblyDirectory;
    const WCHAR* lpResourceName;
    const WCHAR* lpApplicationName;
    HMODULE hModule;
};
constexpr DWORD ACTCTX_FLAG_RESOURCE_NAME_VALID = 0x008;
constexpr DWORD ACTCTX_FLAG_HMODULE_VALID = 0x080;
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(intptr_t(-1)))

HANDLE CreateActCtxW(const ACTCTXW* context);
BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie);
BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie);
void ReleaseActCtx(HANDLE context);

// The system's version: 10.0 unless a test says otherwise.
struct OSVERSIONINFOW
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
BOOL GetVersionExW(OSVERSIONINFOW* info);
