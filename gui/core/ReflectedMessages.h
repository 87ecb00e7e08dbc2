#pragma once

// A widget sends its child controls' notifications back to them as these
// messages (the original message + 0xBC00), so each control handles its own.
#include "platform/win32/WinUser.h"

namespace Velk::GUI::Win32 {

constexpr UINT kReflectedNotify = WM_NOTIFY + 0xBC00;
constexpr UINT kReflectedCommand = WM_COMMAND + 0xBC00;
constexpr UINT kReflectedColorEdit = WM_CTLCOLOREDIT + 0xBC00;
constexpr UINT kReflectedColorStatic = WM_CTLCOLORSTATIC + 0xBC00;

} // namespace Velk::GUI::Win32
