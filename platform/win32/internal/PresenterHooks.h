#pragma once

// Where a presenter that shows the stand-in's windows on a real display
// (platform/x11) joins the stand-in: the clock, the message wait and the
// end of each paint. Without a presenter nothing here does anything.
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velk::Platform::Detail {

struct CPresenterHooks
{
    // The calling thread is about to look for messages: what the display sent
    // for its windows becomes input, and its windows follow the tree.
    void (*pump)() = nullptr;
    // A top-level window's store changed inside a rectangle (store pixels).
    void (*painted)(HWND topLevel, const RECT& area) = nullptr;
    // A picture taken of an area of a top-level window's store (store
    // pixels, 0xAARRGGBB row by row): what the display shows of foreign
    // editors' real windows there is laid over it, with the given alpha.
    void (*overlayForeign)(HWND topLevel, const RECT& area, uint32_t* pixels, BYTE alpha) = nullptr;
    // The clipboard was closed with new text on it: other programs get it.
    void (*publishText)(const std::u16string& text) = nullptr;
    // The clipboard is being opened: the text another program holds, when
    // one does (false leaves the clipboard as it is).
    bool (*readForeignText)(std::u16string& text) = nullptr;
    // A popup menu that no test answers: the user's choice as a path of item
    // positions (empty: cancelled).
    std::vector<int> (*trackMenu)(HMENU menu, HWND owner, POINT screen) = nullptr;
    // A message box that no test answers: the button the user pressed.
    int (*messageBox)(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) = nullptr;
    // File, folder and colour dialogs that no test answers: the user's answer.
    Test::FileDialogAnswer (*fileDialog)(const Test::FileDialogRequest& request) = nullptr;
    Test::FolderBrowserAnswer (*folderDialog)(const Test::FolderBrowserRequest& request) = nullptr;
    Test::ColorDialogAnswer (*colorDialog)(const Test::ColorDialogRequest& request) = nullptr;
};

// Whether EndMenu asked the popup menu this thread tracks to end: a live
// menu's loop ends unchosen.
bool MenuEndAsked();

// Installs the presenter's hooks (null: none). The hooks must stay valid
// until they are replaced.
void SetPresenterHooks(const CPresenterHooks* hooks);
const CPresenterHooks* PresenterHooks();

// The live clock follows the monotonic clock from the time it was switched
// on; message loops then wait for timers in real time instead of moving the
// clock. The driven clock is the default.
void SetLiveClock(bool live);
bool IsLiveClock();

// WM_MOUSEWHEEL as a desktop routes a real wheel: to the window under the
// mouse (a pane scrolls whatever has the focus), to the capture while there
// is one, and to the focus window where no enabled window is under it
// (beside a modal dialog).
void WheelUnderMouse(int delta);

// The top-level window a display gave a pointer event to, on the calling
// thread for the time of a scope. The display stacks and frames the windows
// its own way (a window manager's frame is not the stand-in's non-client
// area), so where that window holds the point, the mouse is over it and not
// over what the stand-in's own z-order puts there, such as the frame of an
// owned dialog the display shows elsewhere.
class CDisplayPointerScope
{
public:
    explicit CDisplayPointerScope(HWND topLevel);
    ~CDisplayPointerScope();
    CDisplayPointerScope(const CDisplayPointerScope&) = delete;
    CDisplayPointerScope& operator=(const CDisplayPointerScope&) = delete;

private:
    HWND m_previous;
};

// A press on a window a modal dialog blocks (disabled) brings that dialog
// forward, as a desktop does: its enabled owned window (through a chain of
// them) is made active. The dialog, or null when none shows.
HWND ActivateBlockingPopup(HWND blocked);

// Connects the presenter once when the environment asks for it
// (VELK_PRESENT=x11); called when a top-level window is first shown.
void PresentIfRequested();

} // namespace Velk::Platform::Detail
