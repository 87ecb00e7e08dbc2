#include "platform/win32/Shell.h"
#include "platform/runtime/PlatformLocks.h"

#include <cctype>
#include <cerrno>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

Velk::Platform::CPlatformMutex g_launcherMutex;
Velk::Platform::ShellLauncher g_launcher;

// "mailto:x@y", "https://...": a scheme of a letter followed by letters,
// digits, '+', '-' or '.', then ':'.
bool HasUrlScheme(const std::string& text)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

intptr_t DefaultLaunch(const Velk::Platform::CShellRequest& request)
{
    if (request.file.empty())
        return 2;
    std::vector<std::string> args = Velk::Platform::DefaultLaunchArguments(request);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!request.directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.directory.c_str());
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return 2;
    // Reap it in the background so that no zombie stays.
    std::thread([pid]() {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 42;
}

} // namespace

HINSTANCE ShellExecuteA(HWND, const char* operation, const char* file, const char* parameters,
                        const char* directory, int show)
{
    Velk::Platform::CShellRequest request;
    request.operation = operation ? operation : "";
    request.file = file ? file : "";
    request.hasParameters = parameters != nullptr;
    request.parameters = parameters ? parameters : "";
    request.directory = directory ? directory : "";
    request.show = show;
    Velk::Platform::ShellLauncher launcher;
    {
        std::lock_guard lock(g_launcherMutex);
        launcher = g_launcher;
    }
    Velk::Platform::CheckNoPlatformLockHeld("a shell launch");
    const intptr_t result = launcher ? launcher(request) : DefaultLaunch(request);
    return reinterpret_cast<HINSTANCE>(result);
}

namespace Velk::Platform {

std::vector<std::string> DefaultLaunchArguments(const CShellRequest& request)
{
    // "open" without parameters opens a document or a URL with the desktop's
    // handler, whatever the file is (an executable file is not run, a bare
    // name is not looked up on the PATH); with parameters the file is a
    // program, run with them as one argument.
    if (!request.hasParameters) {
        // A name starting with '-' would read as an option of the opener.
        if (!request.file.empty() && request.file[0] == '-' && !HasUrlScheme(request.file))
            return {"xdg-open", "./" + request.file};
        return {"xdg-open", request.file};
    }
    std::vector<std::string> args{request.file};
    if (!request.parameters.empty())
        args.push_back(request.parameters);
    return args;
}

intptr_t DefaultShellLaunch(const CShellRequest& request)
{
    return DefaultLaunch(request);
}

ShellLauncher SetShellLauncher(ShellLauncher launcher)
{
    std::lock_guard lock(g_launcherMutex);
    ShellLauncher previous = std::move(g_launcher);
    g_launcher = std::move(launcher);
    return previous;
}

} // namespace Velk::Platform
