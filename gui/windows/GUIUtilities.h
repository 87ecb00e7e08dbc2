#pragma once

// Public utilities of the GUI toolkit over USER: message boxes, key and
// mouse state, system colours, cursors, desktop fitting.
#include "core/geometry/C2DSize.h"
#include "graphics/surface/DrawingUtilities.h"
#include "platform/win32/WinUser.h"

#include <cstdint>

namespace Velk::GUI {

// The framework's key codes of virtual keys: 1 Return, 2 space, 3 Tab,
// 4 Escape, 5 Shift, 6 Alt, 7 Windows, 8 Control, 9-12 arrows up, down,
// left, right, 13 page up, 14 page down, 15 Insert, 16 Delete, 17 Backspace,
// 18-37 F1 to F20, 38 any other.
int32_t GetKeyCode(int virtualKey);
// Modifier kinds: 0 Alt, 1 Shift, 3 Control; any other kind is virtual key 0.
int GetModifierVirtualKey(int kind);

// Message boxes with MB_OK and an icon; the box's answer.
int ShowErrorMessage(HWND parent, const char* text, const char* caption);
int ShowInfoMessage(HWND parent, const char* text, const char* caption);
int ShowWarningMessage(HWND parent, const char* text, const char* caption);

HWND GetActivePopup();
bool IsRunningUnderWow64();
// DPI-unaware screen coordinates.
Velk::Core::C2DPoint GetMouseScreenPosition();
// 0 window text, 1 to 3 window background, others black.
Velk::Graphics::CColor3 GetSystemColor(int kind);
// Outer size of a child window, client size of a top-level one.
Velk::Core::C2DSize GetWindowSize(HWND window);
// For Alt (kind 0) the asynchronous key state answers while the
// asynchronous-keys flag is set.
bool IsKeyDown(int kind);
// 0 primary, 1 secondary, 2 middle, 3 and 4 the extra buttons.
bool IsMouseButtonDown(int button);
// Keeps a rectangle inside the virtual desktop (DPI-unaware coordinates).
void FitPositionInDesktop(int32_t& x, int32_t& y, int32_t& width, int32_t& height);
void SetCursorShape(HCURSOR cursor);
// 0 arrow, 1 hand, 2 cross, 3 wait, 4 up arrow, 5 size all, 6 west-east,
// 7 north-south, 8 north-west/south-east, 9 north-east/south-west, 10 no,
// 11 app starting, 12 I-beam, 13 the grab (closed hand) cursor; null for
// others.
HCURSOR GetStandardCursor(int kind);
// Null for a null path or a failed load.
HCURSOR LoadCursorFile(const char* path);

// The grab cursor's file as the program carries it (328 bytes).
const uint8_t* GetGrabCursorFile(size_t& size);

} // namespace Velk::GUI
