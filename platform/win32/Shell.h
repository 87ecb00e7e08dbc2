#pragma once

// The stand-in's shell "open": it goes through a launcher that tests can
// replace with a recorder. Texts are UTF-8.
#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"

#include <functional>
#include <string>
#include <vector>

// Returns a value greater than 32 on success, an error code (2 when the file
// or program cannot be run) otherwise.
HINSTANCE ShellExecuteA(HWND window, const char* operation, const char* file, const char* parameters,
                        const char* directory, int show);

namespace Velk::Platform {

struct CShellRequest
{
    std::string operation;
    std::string file;
    std::string parameters;
    std::string directory;
    bool hasParameters = false;
    int show = 0;
};

// Gets the request; returns the ShellExecuteA result.
using ShellLauncher = std::function<intptr_t(const CShellRequest& request)>;
// Replaces the launcher (empty: the default, which starts the program given
// parameters, or "xdg-open" for a document, without waiting); returns the
// previous one.
ShellLauncher SetShellLauncher(ShellLauncher launcher);
// What the default launcher does, for a launcher that tells of a request
// and still opens it.
intptr_t DefaultShellLaunch(const CShellRequest& request);

// The argument vector the default launcher starts: "xdg-open" and the file
// when the request has no parameters (a document or a URL: never run, not
// looked up on the PATH), the program and its parameters otherwise.
std::vector<std::string> DefaultLaunchArguments(const CShellRequest& request);


} // namespace Velk::Platform
