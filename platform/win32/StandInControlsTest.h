#pragma once

// Control and inspection of the stand-in's controls, menus and system
// dialogs, for tests only. The user's gestures on a control that need no
// real pointer (choosing from an open list, clicking a tab) are offered
// here; everything else is ordinary injected input (StandInTest.h).
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace Velk::Platform::Test {

// Edit controls: the text, the selection (start <= end, in UTF-16 units)
// and the caret. False for other windows.
struct EditState
{
    std::u16string text;
    DWORD selectionStart = 0;
    DWORD selectionEnd = 0;
    DWORD caret = 0;
};
bool GetEditState(HWND edit, EditState& state);

// Combo boxes: the items and whether the list is open.
std::vector<std::u16string> GetComboItems(HWND combo);
bool IsComboListOpen(HWND combo);
// The popup window that shows the open list of a shown box (null: none).
HWND GetComboListWindow(HWND combo);
// The user opens the list and picks an item: CBN_DROPDOWN, then the
// selection changes and the parent gets CBN_SELENDOK, CBN_SELCHANGE and
// CBN_CLOSEUP. False for a bad index or another window.
bool ChooseComboItem(HWND combo, int index);
// The user opens the list and closes it without a choice: CBN_DROPDOWN,
// CBN_SELENDCANCEL, CBN_CLOSEUP.
bool CancelComboList(HWND combo);

// Tab controls: the items' texts, and a click on a tab (TCN_SELCHANGING,
// which may refuse with a non-zero answer, then TCN_SELCHANGE).
std::vector<std::u16string> GetTabItems(HWND tab);
bool ClickTab(HWND tab, int index);

// Tooltips: the tools they were given, whether they are active, and the
// tip on show (after a relayed move over a tool and the initial delay).
struct TooltipTool
{
    UINT flags = 0;
    HWND window = nullptr;
    UINT_PTR id = 0;
    std::u16string text;
};
struct TooltipState
{
    std::vector<TooltipTool> tools;
    bool active = true;
    bool showing = false;
    std::u16string shownText;
    int maxWidth = -1;
    DWORD style = 0;
};
bool GetTooltipState(HWND tooltip, TooltipState& state);

// Pop-up menus: the responder gets the menu, its owner and the screen point
// and answers the positions of the chosen item (the path through
// sub-menus), or nothing to dismiss the menu. Without a responder menus are
// dismissed. Returns the previous responder.
using MenuResponder = std::function<std::vector<int>(HMENU menu, HWND owner, POINT screen)>;
MenuResponder SetMenuResponder(MenuResponder responder);
// Whether EndMenu asked the menu the calling thread tracks to end: a
// responder that takes the thread's messages as a live menu does stops then.
bool MenuEndAsked();

// File dialogs: what the call was given, and the answer.
struct FileDialogRequest
{
    bool save = false;
    HWND owner = nullptr;
    DWORD flags = 0;
    std::u16string file; // the file buffer as given (to its NUL)
    DWORD maxFile = 0;
    bool hasInitialFolder = false;
    std::u16string initialFolder;
    std::vector<std::u16string> filter; // description, pattern, description, ...
    DWORD filterIndex = 0;
    bool hasTitle = false;
    std::u16string title;
    std::u16string defaultExtension;
    DPI_AWARENESS_CONTEXT threadContext = nullptr; // the calling thread's, at the call
};
struct FileDialogAnswer
{
    enum class EKind { Cancel, Choose, Fail } kind = EKind::Cancel;
    std::u16string path; // Choose
    DWORD error = 0;     // Fail: what CommDlgExtendedError gives
};
using FileDialogResponder = std::function<FileDialogAnswer(const FileDialogRequest& request)>;
FileDialogResponder SetFileDialogResponder(FileDialogResponder responder);
// True when a file name (UTF-8, no folder) matches a pattern of the chosen
// file type that names an extension ("*.vst3"; "*.*" names none).
bool MatchesChosenFileType(const FileDialogRequest& request, const std::string& name);

// The colour dialog: the colours the user picks on the way (each reaches
// the hook as a WM_COMMAND), then OK with the last one or cancel.
struct ColorDialogRequest
{
    HWND owner = nullptr;
    DWORD flags = 0;
    COLORREF initial = 0;
    std::vector<COLORREF> customColors;
    DPI_AWARENESS_CONTEXT threadContext = nullptr;
};
struct ColorDialogAnswer
{
    std::vector<COLORREF> picks;
    bool accept = false;
};
using ColorDialogResponder = std::function<ColorDialogAnswer(const ColorDialogRequest& request)>;
ColorDialogResponder SetColorDialogResponder(ColorDialogResponder responder);

// The folder browser: what it was given, what the callback asked it to
// select (BFFM_SETSELECTIONA bytes or BFFM_SETSELECTIONW text), and the
// answer: cancel, a folder, or a virtual folder without a file-system path.
struct FolderBrowserRequest
{
    HWND owner = nullptr;
    UINT flags = 0;
    std::u16string title;
    bool selectionSet = false;
    bool selectionWide = false;
    std::string selectionBytes;   // BFFM_SETSELECTIONA
    std::u16string selectionText; // BFFM_SETSELECTIONW
    DPI_AWARENESS_CONTEXT threadContext = nullptr;
};
struct FolderBrowserAnswer
{
    enum class EKind { Cancel, Choose, Virtual } kind = EKind::Cancel;
    std::u16string path;
};
using FolderBrowserResponder = std::function<FolderBrowserAnswer(const FolderBrowserRequest& request)>;
FolderBrowserResponder SetFolderBrowserResponder(FolderBrowserResponder responder);

// Help requests ("file|command|data").
std::vector<std::string> GetWinHelpCalls();
void ClearWinHelpCalls();

// The version GetVersionExW reports (10.0 by default).
void SetSystemVersion(DWORD major, DWORD minor);
// Activation contexts currently activated (ActivateActCtx minus
// DeactivateActCtx) and ever activated.
int ActiveActivationContexts();
int ActivationCount();

} // namespace Velk::Platform::Test
