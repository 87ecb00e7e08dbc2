#include "core/shell/RunShellCommand.h"

#include "core/containers/CCharString.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Velk::System {

namespace {

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

uint32_t RunShellCommand(const char* command, Velk::Core::CCharString* output)
{
    try {
        if (output)
            output->Clear();
        if (!command) {
            return EINVAL;
        }
        int outPipe[2] = {-1, -1};
        // Our end must not leak into the child (or into other children).
        if (output && ::pipe2(outPipe, O_CLOEXEC) != 0)
            return uint32_t(errno);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The command reads nothing: its input is the null device.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (output) {
            posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
            posix_spawn_file_actions_adddup2(&actions, outPipe[1], 2);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        }
        char shell[] = "/bin/sh";
        char dashC[] = "-c";
        char* argv[] = {shell, dashC, const_cast<char*>(command), nullptr};
        pid_t pid = 0;
        const int spawnError = posix_spawn(&pid, shell, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // The child's end: once the child is gone, reading sees the end.
        CloseFd(outPipe[1]);

        if (spawnError == 0 && output) {
            char buffer[1024];
            for (;;) {
                const ssize_t n = ::read(outPipe[0], buffer, sizeof buffer);
                if (n > 0) {
                    output->Append(buffer, int32_t(n), false);
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                break;
            }
        }
        CloseFd(outPipe[0]);
        if (spawnError != 0)
            return uint32_t(spawnError);

        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR)
                return kExitCodeUnknown;
        }
        if (WIFEXITED(status))
            return uint32_t(WEXITSTATUS(status));
        if (WIFSIGNALED(status))
            return uint32_t(128 + WTERMSIG(status));
        return kExitCodeUnknown;
    } catch (...) {
        return ENOMEM;
    }
}

} // namespace Velk::System
