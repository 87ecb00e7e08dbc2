#include "script/engine/ScriptCompileTrial.h"

#include "script/engine/ScriptTextShape.h"

#include <angelscript.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

namespace {

// The process's mapped size now (bytes), or 0.
size_t MappedBytes()
{
    FILE* file = std::fopen("/proc/self/statm", "re");
    if (!file)
        return 0;
    unsigned long long pages = 0;
    const int read = std::fscanf(file, "%llu", &pages);
    std::fclose(file);
    return read == 1 ? size_t(pages) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

int64_t Now()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The child's processor time so far, or -1.
int64_t ChildProcessorTime(pid_t pid)
{
    clockid_t clock {};
    timespec used {};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0)
        return -1;
    return int64_t(used.tv_sec) * 1000000000 + used.tv_nsec;
}

// Whether the process sleeps (waits for something other than a processor).
bool IsAsleep(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%d/stat", int(pid));
    FILE* file = std::fopen(path, "re");
    if (!file)
        return false;
    char line[512];
    const size_t read = std::fread(line, 1, sizeof(line) - 1, file);
    std::fclose(file);
    line[read] = 0;
    // "pid (name) S ...": the name may hold anything but ends at the last ')'.
    const char* end = std::strrchr(line, ')');
    return end && end[1] == ' ' && (end[2] == 'S' || end[2] == 'T' || end[2] == 't');
}

// A fault in the child ends it at once (a sanitizer's handler would first
// symbolize its report, for seconds).
void EndOnFault(int signal)
{
    _exit(128 + signal);
}

[[gnu::noinline]] void RunWork(const std::function<void()>& work)
{
    work();
}

} // namespace

[[gnu::noinline]] void RunWithStackLeft(uintptr_t bottom, size_t stackLeft, const std::function<void()>& work)
{
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (bottom == 0 || stackLeft == 0 || here <= bottom || here - bottom <= stackLeft) {
        RunWork(work);
        return;
    }
    void* pad = __builtin_alloca(here - bottom - stackLeft);
    asm volatile("" : : "r"(pad) : "memory");
    RunWork(work);
    asm volatile("" : : "r"(pad) : "memory");
}

namespace {

void SetLimit(int resource, rlim_t soft, rlim_t hard)
{
    rlimit limit {soft, hard};
    setrlimit(resource, &limit);
}

// The forking thread's stack, as the child finds it.
thread_local uintptr_t t_stackBottom = 0;

// Bytes of keys and texts kept at most (then all go).
constexpr size_t kMaxKeptBytes = size_t(16) << 20;

struct SKept
{
    std::mutex lock;
    std::unordered_map<std::string, STrialVerdict> verdicts;
    size_t verdictBytes = 0;
    std::unordered_map<std::string, uint64_t> texts;
    size_t textBytes = 0;
    uint64_t nextText = 1;
};

SKept& Kept()
{
    // Never freed: threads may look at it while the process ends.
    static SKept* kept = new SKept;
    return *kept;
}

} // namespace

bool FindTrialVerdict(const std::string& key, STrialVerdict& verdict)
{
    SKept& kept = Kept();
    const std::lock_guard<std::mutex> guard(kept.lock);
    const auto found = kept.verdicts.find(key);
    if (found == kept.verdicts.end())
        return false;
    verdict = found->second;
    return true;
}

void KeepTrialVerdict(std::string key, const STrialVerdict& verdict)
{
    SKept& kept = Kept();
    const std::lock_guard<std::mutex> guard(kept.lock);
    if (kept.verdictBytes + key.size() > kMaxKeptBytes) {
        kept.verdicts.clear();
        kept.verdictBytes = 0;
    }
    kept.verdictBytes += key.size() + verdict.reason.size();
    kept.verdicts.insert_or_assign(std::move(key), verdict);
}

uint64_t InternTrialText(const std::string& text)
{
    SKept& kept = Kept();
    const std::lock_guard<std::mutex> guard(kept.lock);
    const auto found = kept.texts.find(text);
    if (found != kept.texts.end())
        return found->second;
    if (kept.textBytes + text.size() > kMaxKeptBytes) {
        kept.texts.clear();
        kept.textBytes = 0;
    }
    kept.textBytes += text.size();
    const uint64_t number = kept.nextText++;
    kept.texts.emplace(text, number);
    return number;
}

uintptr_t TrialStackBottom()
{
    return t_stackBottom;
}

std::mutex& CompileMutex()
{
    static std::mutex mutex;
    return mutex;
}

CCompileTrial::~CCompileTrial()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool CCompileTrial::Start(const std::function<void()>& work, size_t stackLeft)
{
    // Everything the child needs is made before the copy.
    const size_t mapped = MappedBytes();
    const uintptr_t bottom = StackBottom();
    t_stackBottom = bottom;
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const unsigned wallSeconds = unsigned(kTrialWallNs / 1000000000) + 2;
    const rlim_t processorSeconds = rlim_t(kTrialProcessorNs / 1000000000) + 1;
    m_pid = fork();
    if (m_pid == 0) {
        // What a crash or a sanitizer says goes nowhere; no core file.
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        SetLimit(RLIMIT_CORE, 0, 0);
        SetLimit(RLIMIT_CPU, processorSeconds, processorSeconds + 1);
        if (mapped > 0)
            SetLimit(RLIMIT_AS, rlim_t(mapped + kTrialMemoryMargin), rlim_t(mapped + kTrialMemoryMargin));
        // The child ends by itself should this process die first.
        signal(SIGALRM, SIG_DFL);
        signal(SIGXCPU, SIG_DFL);
        for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
            struct sigaction action {};
            action.sa_handler = &EndOnFault;
            action.sa_flags = SA_ONSTACK;
            sigaction(fault, &action, nullptr);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        alarm(wallSeconds);
        try {
            RunWithStackLeft(bottom, stackLeft, work);
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    if (quiet >= 0)
        close(quiet);
    return m_pid > 0;
}

ETrialEnd CCompileTrial::Wait(const std::function<bool()>& stop, int64_t& processorNs, int64_t* userNs)
{
    processorNs = 0;
    if (userNs)
        *userNs = 0;
    if (m_pid <= 0)
        return ETrialEnd::NotRun;
    const pid_t pid = m_pid;
    const int handle = int(syscall(SYS_pidfd_open, pid, 0));
    const int64_t start = Now();
    // The child's processor time when last seen grown, and when.
    int64_t progress = -1;
    int64_t progressAt = start;
    ETrialEnd killed = ETrialEnd::Clean;
    for (;;) {
        int status = 0;
        rusage usage {};
        const pid_t ended = wait4(pid, &status, WNOHANG, &usage);
        if (ended == pid) {
            m_pid = -1;
            if (handle >= 0)
                close(handle);
            processorNs = (int64_t(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000000
                          + (int64_t(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000;
            if (userNs)
                *userNs = int64_t(usage.ru_utime.tv_sec) * 1000000000 + int64_t(usage.ru_utime.tv_usec) * 1000;
            if (killed != ETrialEnd::Clean)
                return killed;
            if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
                return ETrialEnd::TooSlow;
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ETrialEnd::Clean : ETrialEnd::Crashed;
        }
        if (ended < 0 && errno != EINTR) {
            m_pid = -1;
            if (handle >= 0)
                close(handle);
            return ETrialEnd::Crashed;
        }
        if (killed == ETrialEnd::Clean) {
            const int64_t now = Now();
            const int64_t used = ChildProcessorTime(pid);
            if (used > progress) {
                progress = used;
                progressAt = now;
            }
            if (stop && stop())
                killed = ETrialEnd::Stopped;
            else if (used > kTrialProcessorNs)
                killed = ETrialEnd::TooSlow;
            // A compile never sleeps: asleep with nothing gained, the child
            // waits for a lock no thread of its own will let go.
            else if (now - progressAt > kTrialAsleepNs && IsAsleep(pid))
                killed = ETrialEnd::Stuck;
            // Past the wall bound with little processor time, the machine
            // gave the child no time to finish: that says nothing of the text.
            else if (now - start > kTrialWallNs)
                killed = used > kTrialProcessorNs / 2 ? ETrialEnd::TooSlow : ETrialEnd::Stuck;
            if (killed != ETrialEnd::Clean)
                kill(pid, SIGKILL);
        }
        // Woken by the child's end; the limits are looked at every few ms.
        if (handle >= 0) {
            pollfd wait {handle, POLLIN, 0};
            poll(&wait, 1, 5);
        } else {
            usleep(1000);
        }
    }
}

namespace {

// Blanks bytes of text (line breaks kept, so that lines keep their numbers).
void Blank(std::string& text, size_t at, size_t length)
{
    for (size_t i = at; i < at + length && i < text.size(); ++i) {
        if (text[i] != '\n')
            text[i] = ' ';
    }
}

size_t Token(asIScriptEngine* engine, const std::string& text, size_t at, asETokenClass* kind = nullptr)
{
    if (at >= text.size())
        return 0;
    asUINT length = 0;
    const asETokenClass found = engine->ParseToken(text.data() + at, text.size() - at, &length);
    if (kind)
        *kind = found;
    return std::max<size_t>(length, 1);
}

// From after "#if WORD": blanks every token to the matching "#endif" (hidden
// "#if"s nest), returns where the text goes on.
size_t Exclude(asIScriptEngine* engine, std::string& text, size_t at)
{
    size_t nested = 0;
    while (at < text.size()) {
        size_t length = Token(engine, text, at);
        if (text[at] == '#') {
            text[at] = ' ';
            ++at;
            length = Token(engine, text, at);
            const std::string directive = text.substr(at, length);
            Blank(text, at, length);
            if (directive == "if") {
                ++nested;
            } else if (directive == "endif") {
                if (nested == 0)
                    return at + length;
                --nested;
            }
        } else if (text[at] != '\n') {
            Blank(text, at, length);
        }
        at += length;
    }
    return at;
}

} // namespace

void BlankHiddenCode(asIScriptEngine* engine, std::string& text)
{
    if (!engine || text.find('#') == std::string::npos)
        return;
    size_t at = 0;
    while (at < text.size()) {
        asETokenClass kind = asTC_UNKNOWN;
        size_t length = Token(engine, text, at, &kind);
        if (kind != asTC_UNKNOWN || text[at] != '#' || at + 1 >= text.size()) {
            at += length;
            continue;
        }
        const size_t start = at++;
        length = Token(engine, text, at);
        const bool isIf = std::string_view(text).substr(at, length) == "if";
        at += length;
        if (!isIf)
            continue;
        length = Token(engine, text, at, &kind);
        if (kind == asTC_WHITESPACE) {
            at += length;
            length = Token(engine, text, at, &kind);
        }
        if (kind != asTC_IDENTIFIER || at >= text.size())
            continue;
        at += length;
        Blank(text, start, at - start);
        at = Exclude(engine, text, at);
    }
}

} // namespace Velk::AngelScriptEngine
