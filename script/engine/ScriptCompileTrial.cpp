#include "script/engine/ScriptCompileTrial.h"

#include "appengine/access/ContentBudgets.h"
#include "script/engine/ScriptTextShape.h"
#include "script/engine/ScriptTrialEngine.h"

#include <angelscript.h>
#include <angelscript/scripthelper.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string_view>
#include <unordered_map>

extern char** environ; // NOLINT: the process's, of which the helper gets the sanitizers' options

namespace Velk::AngelScriptEngine {

using namespace AngelScript;
namespace Protocol = TrialProtocol;

namespace {

int64_t Now()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A process's processor time so far, or -1 (any process of this user).
int64_t ProcessorTime(pid_t pid)
{
    clockid_t clock {};
    timespec used {};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0)
        return -1;
    return int64_t(used.tv_sec) * 1000000000 + used.tv_nsec;
}

// Whether every thread of the process sleeps or is stopped (waits for
// something other than a processor): a compile that runs, or waits for a
// processor, has one that does not.
bool IsAsleep(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%d/task", int(pid));
    DIR* tasks = opendir(path);
    if (!tasks)
        return false;
    bool asleep = true;
    int seen = 0;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        char statPath[320];
        std::snprintf(statPath, sizeof(statPath), "/proc/%d/task/%s/stat", int(pid), task->d_name);
        FILE* file = std::fopen(statPath, "re");
        if (!file)
            continue;
        char line[512];
        const size_t read = std::fread(line, 1, sizeof(line) - 1, file);
        std::fclose(file);
        line[read] = 0;
        // "tid (name) S ...": the name may hold anything but ends at the last ')'.
        const char* end = std::strrchr(line, ')');
        ++seen;
        if (!end || end[1] != ' ' || (end[2] != 'S' && end[2] != 'T' && end[2] != 't')) {
            asleep = false;
            break;
        }
    }
    closedir(tasks);
    return asleep && seen > 0;
}

// Bytes of keys and texts kept at most (then all go).
constexpr size_t kMaxKeptBytes = size_t(16) << 20;

struct SKept
{
    std::mutex lock;
    std::unordered_map<std::string, STrialVerdict> verdicts;
    size_t verdictBytes = 0;
    std::unordered_map<std::string, uint64_t> texts;
    // The same texts by number (the keys above: nodes do not move).
    std::unordered_map<uint64_t, const std::string*> numbers;
    size_t textBytes = 0;
    uint64_t nextText = 1;
    std::map<uint64_t, std::shared_ptr<const std::string>> configs;
    size_t configBytes = 0;
};

SKept& Kept()
{
    // Never freed: threads may look at it while the process ends.
    static SKept* kept = new SKept;
    return *kept;
}

// Counts of something per window (its authority; null: none, no bound) and
// second, on a monotonic clock the caller reads.
struct STurns
{
    const int limit;
    std::mutex lock;
    struct SWindow
    {
        std::weak_ptr<const void> window;
        int64_t secondStart;
        int count;
    };
    std::vector<SWindow> windows;
};

STurns& TextTurns()
{
    static STurns* turns = new STurns {Velk::AppEngine::ContentBudgets::kMaxScriptTrialsPerSecond, {}, {}};
    return *turns;
}

STurns& EndTurns()
{
    static STurns* turns = new STurns {Velk::AppEngine::ContentBudgets::kMaxTrialHelperEndsPerSecond, {}, {}};
    return *turns;
}

class WindowTurns
{
public:
    explicit WindowTurns(STurns& turns)
        : m_turns(turns)
        , m_guard(turns.lock)
    {
    }

    // Whether one more fits this second.
    bool Left(const std::shared_ptr<const void>& window, int64_t nowNs)
    {
        if (!window)
            return true;
        const STurns::SWindow& found = Find(window, nowNs);
        return found.count < m_turns.limit;
    }

    // Counts one more: false if it did not fit.
    bool Take(const std::shared_ptr<const void>& window, int64_t nowNs)
    {
        if (!window)
            return true;
        STurns::SWindow& found = Find(window, nowNs);
        if (found.count >= m_turns.limit)
            return false;
        ++found.count;
        return true;
    }

private:
    STurns::SWindow& Find(const std::shared_ptr<const void>& window, int64_t nowNs)
    {
        auto& all = m_turns.windows;
        all.erase(std::remove_if(all.begin(), all.end(), [](const STurns::SWindow& t) { return t.window.expired(); }),
                  all.end());
        auto found = std::find_if(all.begin(), all.end(),
                                  [&window](const STurns::SWindow& t) { return t.window.lock() == window; });
        if (found == all.end()) {
            all.push_back({window, nowNs, 0});
            found = all.end() - 1;
        }
        if (nowNs - found->secondStart >= int64_t(1000000000)) {
            found->secondStart = nowNs;
            found->count = 0;
        }
        return *found;
    }

    STurns& m_turns;
    const std::lock_guard<std::mutex> m_guard;
};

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
        kept.numbers.clear();
        kept.textBytes = 0;
    }
    kept.textBytes += text.size();
    const uint64_t number = kept.nextText++;
    const auto added = kept.texts.emplace(text, number).first;
    kept.numbers.emplace(number, &added->first);
    return number;
}

bool FindInternedText(uint64_t number, std::string& text)
{
    SKept& kept = Kept();
    const std::lock_guard<std::mutex> guard(kept.lock);
    const auto found = kept.numbers.find(number);
    if (found == kept.numbers.end())
        return false;
    text = *found->second;
    return true;
}

std::shared_ptr<const std::string> WrittenConfig(asIScriptEngine* engine, uint64_t number)
{
    SKept& kept = Kept();
    {
        const std::lock_guard<std::mutex> guard(kept.lock);
        const auto found = kept.configs.find(number);
        if (found != kept.configs.end())
            return found->second;
    }
    // The writer moves the engine's default namespace (and puts back only
    // the properties it changed).
    const std::string space = engine->GetDefaultNamespace() ? engine->GetDefaultNamespace() : "";
    auto config = std::make_shared<const std::string>(TrialEngine::WriteTrialConfig(engine));
    engine->SetDefaultNamespace(space.c_str());
    const std::lock_guard<std::mutex> guard(kept.lock);
    if (kept.configBytes + config->size() > kMaxKeptBytes) {
        kept.configs.clear();
        kept.configBytes = 0;
    }
    kept.configBytes += config->size();
    kept.configs.insert_or_assign(number, config);
    return config;
}

std::mutex& CompileMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The helpers

namespace {

std::mutex& TestEnvironmentLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::vector<std::string>& TestEnvironment()
{
    static std::vector<std::string>* settings = new std::vector<std::string>;
    return *settings;
}

// What a helper is started with: the sanitizers' options of this process (a
// report in the helper ends it at once, unsymbolized, since symbolizing takes
// seconds of its processor time, and its end checks for no leaks: the report
// is read from its standard error), and what tests gave. Nothing else of the
// host's environment: the helper needs no path, no locale, no home.
std::vector<std::string> HelperEnvironment()
{
    const std::pair<const char*, const char*> sanitizers[] = {
        {"ASAN_OPTIONS=", ":symbolize=0:detect_leaks=0"},
        {"UBSAN_OPTIONS=", ":symbolize=0"},
        {"LSAN_OPTIONS=", ""},
        {"TSAN_OPTIONS=", ":symbolize=0"},
    };
    std::vector<std::string> settings;
    for (const auto& [name, added] : sanitizers) {
        std::string setting = name;
        for (char** entry = environ; entry && *entry; ++entry) {
            if (std::strncmp(*entry, name, std::strlen(name)) == 0)
                setting = *entry;
        }
        setting += added;
        if (setting.size() > std::strlen(name))
            settings.push_back(std::move(setting));
    }
    const std::lock_guard<std::mutex> guard(TestEnvironmentLock());
    settings.insert(settings.end(), TestEnvironment().begin(), TestEnvironment().end());
    return settings;
}

int OpenPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

struct SHelper
{
    // Read by TrialHelperIds while the thread that has the helper starts it.
    std::atomic<pid_t> pid {-1};
    // The process by a handle that a reused id cannot fool.
    int handle = -1;
    int socket = -1;
    bool busy = false;
    // What it holds: configured engines, and the module each built last.
    std::map<uint64_t, uint64_t> engines;
    // Requests it answered, and its resident memory once it was ready.
    int served = 0;
    size_t readyResident = 0;

    bool IsRunning() const { return socket >= 0; }

    // A helper says nothing between requests: a socket that has something
    // to read is one whose helper ended (killed from outside meanwhile).
    bool HasEnded() const
    {
        pollfd wait {socket, POLLIN, 0};
        return poll(&wait, 1, 0) != 0;
    }

    size_t Resident() const
    {
        char path[64];
        std::snprintf(path, sizeof(path), "/proc/%d/statm", int(pid));
        FILE* file = std::fopen(path, "re");
        if (!file)
            return 0;
        unsigned long long size = 0;
        unsigned long long resident = 0;
        const int read = std::fscanf(file, "%llu %llu", &size, &resident);
        std::fclose(file);
        return read == 2 ? size_t(resident) * size_t(sysconf(_SC_PAGESIZE)) : 0;
    }

    // Served long enough, or grown past the bound (what the engines keep of
    // the texts it was given): renewed before the next text.
    bool IsWorn() const
    {
        return served >= kTrialHelperRenewRequests || Resident() > readyResident + kTrialHelperGrowthBytes;
    }

    void Kill()
    {
#ifdef SYS_pidfd_send_signal
        if (handle >= 0 && syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0) == 0)
            return;
#endif
        if (handle < 0 && pid > 0)
            kill(pid, SIGKILL);
    }

    // Closes the socket; the process is reaped later (its end may take a
    // while after a kill, and the caller waits for nothing).
    void Close()
    {
        if (socket >= 0)
            close(socket);
        socket = -1;
        if (handle >= 0)
            Reap(handle);
        handle = -1;
        pid = -1;
        engines.clear();
        served = 0;
        readyResident = 0;
    }

    // Reaps ended helpers, if they are still ours to reap (a host that ignores
    // SIGCHLD, or reaps every child itself, has reaped them): by handle
    // (P_PIDFD), so that no other child's end is ever taken. A handle that is
    // given is kept until its process has ended.
    static void Reap(int given = -1)
    {
        static std::mutex lock;
        static std::vector<int>* ending = new std::vector<int>;
        const std::lock_guard<std::mutex> guard(lock);
        if (given >= 0)
            ending->push_back(given);
        ending->erase(std::remove_if(ending->begin(), ending->end(),
                                     [](int handle) {
                                         siginfo_t info {};
                                         if (waitid(idtype_t(3), id_t(handle), &info, WEXITED | WNOHANG) == 0
                                             && info.si_pid == 0)
                                             return false;
                                         close(handle);
                                         return true;
                                     }),
                      ending->end());
    }

    // Starts a helper and waits until it is ready (bounded, giving up once
    // stop turns true): its start is its own cost, never a text's.
    bool Start(const std::function<bool()>& stop)
    {
        if (!Spawn())
            return false;
        const int64_t began = Now();
        char ready[5];
        size_t got = 0;
        while (got < sizeof(ready)) {
            pollfd wait {socket, POLLIN, 0};
            const int polled = poll(&wait, 1, 5);
            if (polled > 0) {
                const ssize_t read = recv(socket, ready + got, sizeof(ready) - got, 0);
                if (read > 0) {
                    got += size_t(read);
                    continue;
                }
                if (read < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
                break;
            }
            if ((polled < 0 && errno != EINTR) || (stop && stop()) || Now() - began > kTrialHelperStartNs)
                break;
        }
        if (got != sizeof(ready) || ready[0] != 1 || ready[4] != Protocol::kReady) {
            Kill();
            Close();
            return false;
        }
        readyResident = Resident();
        return true;
    }

    bool Spawn()
    {
        Reap();
        const std::string path = TrialHelperPath();
        int pair[2];
        if (path.empty() || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // Its socket as descriptor 3, nothing else of this process's.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pair[1], Protocol::kHelperSocket);
        posix_spawn_file_actions_addclosefrom_np(&actions, Protocol::kHelperSocket + 1);
        // Signals as a new program's: none blocked, none ignored.
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        char* arguments[] = {const_cast<char*>(Protocol::kHelperName), nullptr};
        std::vector<std::string> settings = HelperEnvironment();
        std::vector<char*> environment;
        for (std::string& setting : settings)
            environment.push_back(setting.data());
        environment.push_back(nullptr);
        pid_t made = -1;
        const int spawned = posix_spawn(&made, path.c_str(), &actions, &attributes, arguments, environment.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(pair[1]);
        if (spawned != 0) {
            close(pair[0]);
            return false;
        }
        pid = made;
        handle = OpenPidFd(made);
        socket = pair[0];
        fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
        return true;
    }
};

struct SPool
{
    std::mutex lock;
    std::condition_variable freed;
    std::vector<std::unique_ptr<SHelper>> helpers;
};

SPool& Pool()
{
    // Never freed: the helpers end when their sockets close with the process.
    static SPool* pool = new SPool;
    return *pool;
}

// A helper of the pool for the calling thread, or null once stop turns true.
SHelper* TakeHelper(const std::function<bool()>& stop)
{
    SPool& pool = Pool();
    std::unique_lock<std::mutex> guard(pool.lock);
    for (;;) {
        SHelper* idle = nullptr;
        for (const auto& helper : pool.helpers) {
            if (!helper->busy && (!idle || (!idle->IsRunning() && helper->IsRunning())))
                idle = helper.get();
        }
        if (!idle && pool.helpers.size() < kMaxTrialHelpers)
            idle = pool.helpers.emplace_back(std::make_unique<SHelper>()).get();
        if (idle) {
            idle->busy = true;
            return idle;
        }
        if (stop && stop())
            return nullptr;
        pool.freed.wait_for(guard, std::chrono::milliseconds(5));
    }
}

void GiveBack(SHelper* helper)
{
    SPool& pool = Pool();
    {
        const std::lock_guard<std::mutex> guard(pool.lock);
        helper->busy = false;
    }
    pool.freed.notify_one();
}

enum class EWatch
{
    Ready,
    // The helper's socket closed: it ended.
    Ended,
    Stopped,
    TooSlow,
    Stuck,
};

// Watches a helper's request until its socket is ready for events, killing
// the helper past the bounds.
class CWatch
{
public:
    CWatch(SHelper& helper, const std::function<bool()>& stop)
        : m_helper(helper)
        , m_stop(stop)
        , m_start(Now())
        , m_processorAtStart(std::max<int64_t>(0, ProcessorTime(helper.pid)))
        , m_progress(m_processorAtStart)
        , m_progressAt(m_start)
    {
    }

    EWatch Wait(short events)
    {
        for (;;) {
            pollfd wait {m_helper.socket, events, 0};
            const int ready = poll(&wait, 1, 5);
            if (ready > 0) {
                if (wait.revents & events)
                    return EWatch::Ready;
                return EWatch::Ended;
            }
            if (ready < 0 && errno != EINTR)
                return EWatch::Ended;
            const EWatch bound = Bounds();
            if (bound != EWatch::Ready) {
                m_helper.Kill();
                return bound;
            }
        }
    }

    // The helper's processor time in this request, as last seen.
    int64_t Used() const { return m_progress - m_processorAtStart; }

private:
    EWatch Bounds()
    {
        const int64_t now = Now();
        const int64_t used = ProcessorTime(m_helper.pid);
        if (used > m_progress) {
            m_progress = used;
            m_progressAt = now;
        }
        if (m_stop && m_stop())
            return EWatch::Stopped;
        // The helper bounds its own time; past the bound by far it is not
        // counting (a helper that fails to end itself).
        if (Used() > 2 * kTrialProcessorNs)
            return EWatch::TooSlow;
        // A compile never sleeps: asleep with nothing gained, the helper was
        // stopped from outside.
        if (now - m_progressAt > kTrialAsleepNs && IsAsleep(m_helper.pid))
            return EWatch::Stuck;
        // Past the wall bound with little processor time, the machine gave
        // the helper no time to finish: that says nothing of the text.
        if (now - m_start > kTrialWallNs)
            return Used() > kTrialProcessorNs / 2 ? EWatch::TooSlow : EWatch::Stuck;
        return EWatch::Ready;
    }

    SHelper& m_helper;
    const std::function<bool()>& m_stop;
    const int64_t m_start;
    const int64_t m_processorAtStart;
    int64_t m_progress;
    int64_t m_progressAt;
};

// The line of what a helper wrote on its standard error that says why it
// ended: the library's failed check, a sanitizer's report, an abort's word.
std::string HelperErrorLine(const std::string& told)
{
    std::string found;
    size_t at = 0;
    while (at < told.size()) {
        size_t end = told.find('\n', at);
        if (end == std::string::npos)
            end = told.size();
        const std::string line = told.substr(at, end - at);
        at = end + 1;
        const size_t check = line.find("internal check failed: ");
        if (check != std::string::npos) {
            // "expression (file:line)", without what follows it.
            const size_t end = line.find("): ", check);
            return line.substr(check + 23, std::min<size_t>(240, end == std::string::npos ? std::string::npos
                                                                                           : end + 1 - check - 23));
        }
        if (found.empty() && (line.find("ERROR: ") != std::string::npos || line.find("runtime error: ") != std::string::npos))
            found = line.substr(0, 240);
    }
    return found;
}

ETrialEnd EndOfWatch(EWatch watch)
{
    switch (watch) {
    case EWatch::Stopped:
        return ETrialEnd::Stopped;
    case EWatch::TooSlow:
        return ETrialEnd::TooSlow;
    default:
        // Ended with no word: killed from outside, or it could not tell.
        return ETrialEnd::Stuck;
    }
}

ETrialEnd Exchange(SHelper& helper, const std::string& frame, const std::function<bool()>& stop,
                   Protocol::SReply& reply, int64_t& used)
{
    CWatch watch(helper, stop);
    size_t sent = 0;
    while (sent < frame.size()) {
        const EWatch ready = watch.Wait(POLLOUT);
        if (ready != EWatch::Ready) {
            used = watch.Used();
            return EndOfWatch(ready);
        }
        const ssize_t written = send(helper.socket, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (written <= 0) {
            used = watch.Used();
            return ETrialEnd::Stuck;
        }
        sent += size_t(written);
    }
    std::string received;
    size_t need = 4;
    for (;;) {
        while (received.size() < need) {
            const EWatch ready = watch.Wait(POLLIN);
            if (ready != EWatch::Ready) {
                used = watch.Used();
                return EndOfWatch(ready);
            }
            char buffer[4096];
            const ssize_t got = recv(helper.socket, buffer, std::min(sizeof(buffer), need - received.size()), 0);
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (got <= 0) {
                used = watch.Used();
                return ETrialEnd::Stuck;
            }
            received.append(buffer, size_t(got));
        }
        if (need > 4)
            break;
        const auto* head = reinterpret_cast<const unsigned char*>(received.data());
        const uint32_t size = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 |
                              uint32_t(head[3]) << 24;
        if (size > Protocol::kMaxReplyMessages + 2 * Protocol::kMaxReplyDiagnostics + 96) {
            used = watch.Used();
            return ETrialEnd::Stuck;
        }
        need = 4 + size;
    }
    used = watch.Used();
    if (!Protocol::DecodeReply(std::string_view(received).substr(4), reply))
        return ETrialEnd::Stuck;
    switch (reply.end) {
    case Protocol::EReply::Finished:
        return ETrialEnd::Clean;
    case Protocol::EReply::Crashed:
    case Protocol::EReply::OutOfMemory:
        return ETrialEnd::Crashed;
    case Protocol::EReply::TooSlow:
        return ETrialEnd::TooSlow;
    case Protocol::EReply::FailedCheck:
        return ETrialEnd::FailedCheck;
    case Protocol::EReply::Unusable:
        break;
    }
    return ETrialEnd::NotRun;
}

// Gives the helper the engine's configuration when it lacks it, in an
// exchange of its own: configuring is the helper's cost, never a text's.
ETrialEnd Configure(SHelper& helper, const STrialRequest& request, const std::function<bool()>& stop)
{
    if (helper.engines.count(request.engine))
        return ETrialEnd::Clean;
    if (!request.config)
        return ETrialEnd::NotRun;
    Protocol::SRequest configure;
    configure.engine = request.engine;
    configure.config = *request.config;
    // The module the helper's engine holds stays as it is (a new engine
    // has none).
    configure.module = 0;
    Protocol::SReply reply;
    int64_t used = 0;
    const ETrialEnd end = Exchange(helper, Protocol::EncodeRequest(configure), stop, reply, used);
    if (end == ETrialEnd::Clean) {
        helper.engines[request.engine] = 0;
        return end;
    }
    if (end == ETrialEnd::Stopped || end == ETrialEnd::NotRun)
        return end;
    // Ended while configuring: nothing of the text's.
    return ETrialEnd::Stuck;
}

// The request in a running helper: its configuration first if it lacks it,
// then the compiles with the module they see (sent unless it holds it).
ETrialEnd Request(SHelper& helper, const STrialRequest& request, const std::function<bool()>& stop,
                  Protocol::SReply& reply, int64_t& used)
{
    ETrialEnd end = ETrialEnd::NotRun;
    // Should the helper have let go of what it held (it keeps a few
    // engines), the request goes again with all it needs.
    for (int round = 0; round < 2; ++round) {
        if (round > 0)
            helper.engines.erase(request.engine);
        end = Configure(helper, request, stop);
        if (end != ETrialEnd::Clean)
            return end;
        Protocol::SRequest sent;
        sent.engine = request.engine;
        sent.module = request.module;
        sent.build = request.build;
        sent.buildStackLeft = request.buildStackLeft;
        sent.functions = request.functions;
        const auto known = helper.engines.find(request.engine);
        if (request.module != 0 && (request.build || known->second != request.module)) {
            if (!FindInternedText(request.module, sent.moduleText))
                return ETrialEnd::NotRun;
            sent.moduleSent = true;
        }
        reply = Protocol::SReply();
        end = Exchange(helper, Protocol::EncodeRequest(sent), stop, reply, used);
        if (end != ETrialEnd::NotRun)
            break;
    }
    return end;
}

} // namespace

std::vector<std::string> SetTrialHelperTestEnvironment(std::vector<std::string> settings)
{
    const std::lock_guard<std::mutex> guard(TestEnvironmentLock());
    std::swap(TestEnvironment(), settings);
    return settings;
}

namespace {

std::string& TestHelperPath()
{
    static std::string path;
    return path;
}

} // namespace

std::string SetTrialHelperPathForTests(std::string path)
{
    const std::lock_guard<std::mutex> guard(TestEnvironmentLock());
    std::swap(TestHelperPath(), path);
    return path;
}

std::string TrialHelperPath()
{
    {
        const std::lock_guard<std::mutex> guard(TestEnvironmentLock());
        if (!TestHelperPath().empty())
            return TestHelperPath();
    }
    // Beside this library, wherever it was loaded from.
    Dl_info info {};
    if (dladdr(reinterpret_cast<const void*>(&TrialHelperPath), &info) == 0 || !info.dli_fname)
        return std::string();
    std::string library = info.dli_fname;
    const size_t slash = library.rfind('/');
    return (slash == std::string::npos ? std::string(".") : library.substr(0, slash)) + '/' + Protocol::kHelperName;
}

std::vector<pid_t> TrialHelperIds()
{
    SPool& pool = Pool();
    const std::lock_guard<std::mutex> guard(pool.lock);
    std::vector<pid_t> ids;
    for (const auto& helper : pool.helpers) {
        if (helper->pid > 0)
            ids.push_back(helper->pid);
    }
    return ids;
}

ETrialEnd RunTrialRequest(const STrialRequest& request, const std::function<bool()>& stop, int64_t& processorNs,
                          int64_t& userNs, std::string* messages, std::string* why)
{
    processorNs = 0;
    userNs = 0;
    if (why)
        why->clear();
    // A window whose texts ended helpers past the bound this second waits.
    if (!WindowTurns(EndTurns()).Left(request.window, Now()))
        return ETrialEnd::TooManyEnds;
    SHelper* helper = TakeHelper(stop);
    if (!helper)
        return ETrialEnd::Stopped;
    struct SGiveBack
    {
        SHelper* helper;
        ~SGiveBack() { GiveBack(helper); }
    } giveBack {helper};
    Protocol::SReply reply;
    int64_t used = 0;
    ETrialEnd end = ETrialEnd::NotRun;
    for (int round = 0; round < 2; ++round) {
        // A helper that served long, or grew, is renewed before the text:
        // its growth is none of the text's.
        if (helper->IsRunning() && (round > 0 || helper->HasEnded() || helper->IsWorn())) {
            helper->Kill();
            helper->Close();
        }
        if (!helper->IsRunning() && !helper->Start(stop))
            return stop && stop() ? ETrialEnd::Stopped : ETrialEnd::NotRun;
        const bool fresh = helper->served == 0;
        reply = Protocol::SReply();
        end = Request(*helper, request, stop, reply, used);
        // A helper that served other texts before says nothing of this one
        // by ending: a fresh helper tries it again (and that one's end is
        // the text's).
        if ((end == ETrialEnd::Crashed || end == ETrialEnd::FailedCheck) && !fresh && round == 0) {
            WindowTurns(EndTurns()).Take(request.window, Now());
            continue;
        }
        break;
    }
    if (why) {
        *why = reply.check;
        if (why->empty())
            *why = HelperErrorLine(reply.diagnostics);
    }
    if (end == ETrialEnd::Clean || end == ETrialEnd::NotRun) {
        processorNs = reply.processorNs;
        userNs = reply.userNs;
        if (messages)
            *messages = reply.messages;
    } else if (end == ETrialEnd::Crashed || end == ETrialEnd::FailedCheck
               || (end == ETrialEnd::TooSlow && reply.processorNs > 0)) {
        processorNs = reply.processorNs;
        userNs = reply.userNs;
    } else {
        processorNs = used;
        userNs = used;
    }
    if (end == ETrialEnd::Crashed || end == ETrialEnd::TooSlow || end == ETrialEnd::FailedCheck)
        WindowTurns(EndTurns()).Take(request.window, Now());
    if (end == ETrialEnd::Clean) {
        helper->engines[request.engine] = request.module;
        ++helper->served;
    } else if (end == ETrialEnd::NotRun) {
        // It could not use the request: what it holds of that engine is
        // sent again next time.
        helper->engines.erase(request.engine);
        ++helper->served;
    } else {
        // A helper that said nothing, or ended itself, goes; the next trial
        // starts another.
        helper->Kill();
        helper->Close();
    }
    return end;
}

bool TakeTrialHelperEnd(const std::shared_ptr<const void>& window, int64_t nowNs)
{
    return WindowTurns(EndTurns()).Take(window, nowNs);
}

bool TrialHelperEndsLeft(const std::shared_ptr<const void>& window, int64_t nowNs)
{
    return WindowTurns(EndTurns()).Left(window, nowNs);
}

bool TakeTrialTurn(const std::shared_ptr<const void>& window, int64_t nowNs)
{
    return WindowTurns(TextTurns()).Take(window, nowNs);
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
