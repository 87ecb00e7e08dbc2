#pragma once

#include "platform/win32/WinTypes.h"

#include <functional>

// Pauses of the calling thread go through here so that tests can observe or
// replace them.
void Sleep(DWORD milliseconds);

namespace Velk::Platform {

using SleepHook = std::function<void(DWORD milliseconds)>;
// Replaces the pause (empty hook: really sleep); returns the previous hook.
SleepHook SetSleepHook(SleepHook hook);

} // namespace Velk::Platform
