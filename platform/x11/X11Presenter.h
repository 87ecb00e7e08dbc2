#pragma once

// Shows the stand-in's windows on an X display and feeds the user's input back
// into the stand-in. Off by default: only Connect, or VELK_PRESENT=x11 when a
// window is first shown, opens a connection; without one everything stays
// headless.
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>

namespace Velk::Platform::X11 {

// Connects to a display (null: $DISPLAY), switches the stand-in to the live
// clock and shows every visible top-level window from then on. False, with
// the reason, when no display can be reached.
bool Connect(const char* display = nullptr, std::string* why = nullptr);
// Connects when VELK_PRESENT=x11 asks for it (false otherwise, or on failure).
bool ConnectIfRequested(std::string* why = nullptr);
// Closes the X windows and the connection; the driven clock comes back.
void Disconnect();
bool IsConnected();
// Why the display connection was lost ("" while it holds or was never made).
// Losing it closes the presented windows.
std::string LostReason();

// Brings the calling thread's windows up to date now (message loops do this
// whenever they look for messages) and waits until the server has done it.
void Sync();

// The program takes the user's input from now on (its live loop runs): each
// shown window, once its pixels reached the display, carries the property
// _VELK_READY (CARDINAL 1), for whoever drives it to wait for before the
// first click or key.
void PublishReady();
// The program takes no more of the user's input (its close was asked): its
// windows leave the display at once while it finishes (its values, pictures,
// the editors' close; a window with a foreign editor stays until that
// closed), and what the user gave them that the calling thread has not taken
// yet is dropped.
void EndInput();
// The X window that shows a stand-in top-level window (0: none).
uint32_t WindowOf(HWND window);
// Marks a stand-in child window (of the calling thread) as the host of a
// foreign editor and gives the real X child window that stands at its
// rectangle, kept in step with its moves, sizes and visibility (0: no
// presenter). Foreign code draws only into that X window; it is destroyed
// when the host is released or destroyed, so close the editor first.
uint32_t ForeignHostWindow(HWND host);
void ReleaseForeignHost(HWND host);
// Shows a top-level popup without a caption (a dialog a skin draws, the
// about box) as a dialog: framed by a window manager, transient for its
// owner, taking the activation and closed as a dialog is (Alt+F4). A mark on
// the window, so it may come before a display is connected; call it before
// the window is first shown.
void ShowAsDialog(HWND window);
// Sends the foreign editor in a host's X child (and its windows) one Expose,
// so that an editor that draws only then repaints at its settled size.
void ExposeForeignHost(HWND host);
// Expose events the presenter answered for a window since it was mapped.
int ExposuresOf(HWND window);
// X errors logged since the connection was made.
int ErrorCount();
// The DPI the display reported (Xft.dpi, else 96).
UINT DisplayDpi();
// Whether pixels travel through MIT-SHM; tests turn it off to use strips.
bool UsesSharedMemory();
void SetUseSharedMemory(bool use);

// The CLIPBOARD selection as UTF-8 text: owning it with a text, and reading
// what another program holds (false when nobody offers text in time).
bool SetClipboardText(const std::string& utf8);
bool GetClipboardText(std::string& utf8, uint32_t timeoutMs = 1000);

} // namespace Velk::Platform::X11
