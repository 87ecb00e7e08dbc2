#pragma once

// Message boxes answered by the user: a plain stand-in dialog with the
// platform's buttons, modal to its owner.
#include "platform/win32/WinTypes.h"

#include <string>

namespace Velk::Platform::X11 {

// The button pressed (IDOK, IDCANCEL, IDYES, ...); closing the box answers
// as Escape does.
int MessageBoxLive(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type);

} // namespace Velk::Platform::X11
