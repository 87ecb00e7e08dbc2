#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace VelkHost {

namespace {

int s_ownOutput = STDOUT_FILENO;
FILE* s_ownOutputFile = nullptr;

} // namespace

void SetOwnOutput(int descriptor)
{
    s_ownOutput = descriptor;
    s_ownOutputFile = nullptr;
    if (descriptor == STDOUT_FILENO)
        return;
    s_ownOutputFile = fdopen(descriptor, "w");
    if (s_ownOutputFile && isatty(descriptor))
        setvbuf(s_ownOutputFile, nullptr, _IOLBF, 0);
}

int OwnOutputDescriptor()
{
    return s_ownOutput;
}

FILE* OwnOutput()
{
    return s_ownOutputFile ? s_ownOutputFile : stdout;
}

SChildProcess ForkTiedChild(int deathSignal)
{
    SChildProcess child;
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0)
        return child;
    std::fflush(nullptr);
    const pid_t parent = getpid();
    child.pid = fork();
    if (child.pid < 0) {
        const int error = errno;
        close(channel[0]);
        close(channel[1]);
        errno = error;
        return child;
    }
    if (child.pid == 0) {
        close(channel[0]);
        child.channel = channel[1];
        child.parent = parent;
        // Before any code of a plug-in runs: what it prints goes to standard error.
        child.output = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
            const int none = open("/dev/null", O_WRONLY);
            if (none >= 0 && none != STDOUT_FILENO) {
                dup2(none, STDOUT_FILENO);
                close(none);
            }
        }
        prctl(PR_SET_PDEATHSIG, deathSignal);
        if (getppid() != parent)
            raise(deathSignal);
        return child;
    }
    close(channel[1]);
    child.channel = channel[0];
    return child;
}

void WriteLine(int channel, const std::string& line)
{
    const std::string text = line + "\n";
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(channel, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

bool ReadLines(int channel, int limitSeconds, const std::function<void(const std::string&)>& onLine)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    bool answered = true;
    std::string line;
    char buffer[4096];
    for (;;) {
        if (limitSeconds > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                answered = false;
                break;
            }
            pollfd wait = {channel, POLLIN, 0};
            const int ready = poll(&wait, 1, int(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0) {
                answered = ready != 0;
                break;
            }
        }
        const ssize_t n = read(channel, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                line += buffer[i];
                continue;
            }
            onLine(line);
            line.clear();
        }
    }
    close(channel);
    return answered;
}

int WaitForChild(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::string SignalText(int signalNumber)
{
    const char* name = strsignal(signalNumber);
    return "signal " + std::to_string(signalNumber) + (name ? std::string(" (") + name + ")" : std::string());
}

} // namespace VelkHost
