#pragma once

// Runs velk-host (or sox) as a child process, without a shell: arguments go
// through unchanged, standard output is captured through a pipe, standard
// error through a file, and the child's peak memory is read from wait4. A
// child that outlives its bound is killed and fails the test.

#include "tests/support/Watchdog.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace VelkTest {

inline std::string HostPath()
{
    return std::string(VELK_BINARY_DIR) + "/tools/velk-host/velk-host";
}

struct SChildOptions
{
    std::string workingDirectory;    // empty: the test's own
    std::string standardInput;       // a file; empty: /dev/null
    bool standardInputPipe = false;  // the test writes it (CChild::GetInput)
    std::string standardOutputFile;  // empty: captured through a pipe
    bool standardOutputClosed = false;     // the child starts without one (>&-)
    bool standardOutputReaderGone = false; // a pipe whose reading end is closed before the child starts
    long fileSizeLimit = -1;         // bytes (RLIMIT_FSIZE); SIGXFSZ is ignored then
    std::chrono::milliseconds timeout = kWatchdogLimit; // from the start to the end of Wait
};

struct SChildResult
{
    int exitCode = -1;  // -1 when ended by a signal
    int signal = 0;
    std::string out;
    std::string err;
    long peakMemoryKb = 0;
    double processorSeconds = 0; // user and system time of the child
};

class CChild
{
public:
    CChild(const std::vector<std::string>& arguments, const SChildOptions& options = {})
        : m_timeout(options.timeout)
    {
        for (const auto& a : arguments)
            m_command += (m_command.empty() ? "" : " ") + a;
        if (m_command.size() > 300)
            m_command = m_command.substr(0, 300) + "...";
        char errTemplate[] = "/tmp/velk-child-err-XXXXXX";
        const int errFile = mkstemp(errTemplate);
        m_errPath = errTemplate;
        int outPipe[2] = {-1, -1}, inPipe[2] = {-1, -1}, gonePipe[2] = {-1, -1};
        const bool captured =
            options.standardOutputFile.empty() && !options.standardOutputClosed && !options.standardOutputReaderGone;
        if (captured && pipe(outPipe) != 0)
            return;
        if (options.standardOutputReaderGone) {
            if (pipe2(gonePipe, O_CLOEXEC) != 0)
                return;
            close(gonePipe[0]);
        }
        if (options.standardInputPipe && pipe(inPipe) != 0)
            return;
        // Everything the child needs is made before fork: after it, only calls
        // that are safe in a copy of a threaded process.
        std::vector<char*> argv;
        for (const auto& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const std::string input = options.standardInput.empty() ? "/dev/null" : options.standardInput;
        m_pid = fork();
        if (m_pid == 0) {
            // A runner started in the background ignores SIGINT and SIGQUIT, and the
            // host keeps a signal its parent ignored: start the child as a shell would.
            for (const int signalNumber : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE})
                signal(signalNumber, SIG_DFL);
            if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0)
                _exit(126);
            if (options.standardInputPipe) {
                dup2(inPipe[0], 0);
                close(inPipe[1]);
            } else {
                const int in = open(input.c_str(), O_RDONLY);
                if (in < 0)
                    _exit(126);
                dup2(in, 0);
            }
            if (options.standardOutputClosed) {
                close(1);
            } else if (options.standardOutputReaderGone) {
                dup2(gonePipe[1], 1);
            } else if (captured) {
                dup2(outPipe[1], 1);
                close(outPipe[0]);
            } else {
                const int out = open(options.standardOutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (out < 0)
                    _exit(126);
                dup2(out, 1);
            }
            dup2(errFile, 2);
            if (options.fileSizeLimit >= 0) {
                const struct rlimit limit = {rlim_t(options.fileSizeLimit), rlim_t(options.fileSizeLimit)};
                setrlimit(RLIMIT_FSIZE, &limit);
                signal(SIGXFSZ, SIG_IGN);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(errFile);
        if (gonePipe[1] >= 0)
            close(gonePipe[1]);
        if (outPipe[1] >= 0)
            close(outPipe[1]);
        if (inPipe[0] >= 0)
            close(inPipe[0]);
        m_out = outPipe[0];
        m_in = inPipe[1];
    }

    ~CChild()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Wait();
        }
        CloseInput();
        if (!m_errPath.empty())
            unlink(m_errPath.c_str());
    }
    CChild(const CChild&) = delete;
    CChild& operator=(const CChild&) = delete;

    pid_t GetPid() const { return m_pid; }
    int GetInput() const { return m_in; }
    void CloseInput()
    {
        if (m_in >= 0)
            close(m_in);
        m_in = -1;
    }

    // Reads standard output to its end, then waits for the child.
    SChildResult Wait()
    {
        SChildResult result;
        const pid_t pid = m_pid;
        const auto left = std::max(m_timeout - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::steady_clock::now() - m_started),
                                   std::chrono::milliseconds(1));
        const CWatchdog watchdog("the child process to end: " + m_command, left, [pid] {
            if (pid > 0)
                kill(pid, SIGKILL);
        });
        CloseInput();
        if (m_out >= 0) {
            char buffer[65536];
            ssize_t n;
            while ((n = read(m_out, buffer, sizeof buffer)) != 0) {
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    break;
                result.out.append(buffer, size_t(n));
            }
            close(m_out);
            m_out = -1;
        }
        if (m_pid > 0) {
            int status = 0;
            struct rusage usage = {};
            while (wait4(m_pid, &status, 0, &usage) < 0 && errno == EINTR) {
            }
            m_pid = -1;
            if (WIFEXITED(status))
                result.exitCode = WEXITSTATUS(status);
            else if (WIFSIGNALED(status))
                result.signal = WTERMSIG(status);
            result.peakMemoryKb = usage.ru_maxrss;
            result.processorSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        }
        std::ifstream err(m_errPath, std::ios::binary);
        std::stringstream text;
        text << err.rdbuf();
        result.err = text.str();
        return result;
    }

private:
    const std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
    std::chrono::milliseconds m_timeout;
    std::string m_command;
    pid_t m_pid = -1;
    int m_out = -1;
    int m_in = -1;
    std::string m_errPath;
};

inline SChildResult RunChild(const std::vector<std::string>& arguments, const SChildOptions& options = {})
{
    CChild child(arguments, options);
    return child.Wait();
}

// velk-host with `arguments`.
inline SChildResult RunHost(const std::vector<std::string>& arguments, const SChildOptions& options = {})
{
    std::vector<std::string> all {HostPath()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunChild(all, options);
}

// The path of a program on PATH, or "".
inline std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::string();
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class CTemporaryFolder
{
public:
    CTemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velk-host-test-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~CTemporaryFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    CTemporaryFolder(const CTemporaryFolder&) = delete;
    CTemporaryFolder& operator=(const CTemporaryFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // The names in the folder, sorted, hidden ones included.
    std::vector<std::string> List() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_path;
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace VelkTest
