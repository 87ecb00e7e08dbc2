#pragma once

#include <cstdint>

namespace Velk::Core {
class CCharString;
}

namespace Velk::System {

// Runs command with "/bin/sh -c" and waits for it. With output, everything
// the command writes to its standard output and error is captured there
// (one pipe, so the two streams keep their order); without, it goes nowhere.
// The command's input is the null device. Returns the exit code (128 + the
// signal number when a signal ended it), the system's error code when the
// command could not be started, or kExitCodeUnknown when its exit code could
// not be read.
uint32_t RunShellCommand(const char* command, Velk::Core::CCharString* output);

inline constexpr uint32_t kExitCodeUnknown = 0xFFFFFFFFu;

} // namespace Velk::System
