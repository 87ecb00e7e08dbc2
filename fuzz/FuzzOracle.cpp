// The differential oracle (FuzzSupport.h): the shipped side is one child
// process kept for many inputs; it reads an input's size (4 bytes) and bytes
// on descriptor 3 and writes its outcome's size and text on descriptor 4. A
// child that ends or stops answering is counted and made again for the next
// input.

#include "fuzz/FuzzSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <vector>

extern char** environ;

namespace VelkFuzz {

namespace {

constexpr int kRequestFd = 3;
constexpr int kAnswerFd = 4;
constexpr char kChildVariable[] = "VELK_FUZZ_ORACLE_CHILD";

bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Reads exactly size bytes, waiting at most until the deadline (none: -1).
bool ReadAll(int fd, void* data, size_t size, std::chrono::steady_clock::time_point deadline, bool timed)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        if (timed) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd waiting {fd, POLLIN, 0};
            const int ready = ::poll(&waiting, 1, int(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
        }
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

struct SCounts
{
    uint64_t programs = 0;
    uint64_t failedBuilds = 0;
    uint64_t compared = 0;
    uint64_t timingDependent = 0;
    uint64_t keysDiffer = 0;
    uint64_t growthsUnmade = 0;
    uint64_t differ = 0;
    uint64_t unstable = 0;
    uint64_t shippedCrashed = 0;
    uint64_t shippedHung = 0;
    uint64_t shippedStarts = 0;
};

class COracle
{
public:
    enum class EEnd { Answered, Crashed, Hung, Unavailable };

    explicit COracle(std::string program) : m_program(std::move(program))
    {
        if (const char* timeout = std::getenv("VELK_FUZZ_ORACLE_TIMEOUT"))
            m_timeoutSeconds = std::max(1, std::atoi(timeout));
    }

    EEnd Ask(const uint8_t* data, size_t size, std::string& outcome)
    {
        if (m_pid <= 0 && !Start())
            return EEnd::Unavailable;
        const uint32_t length = uint32_t(size);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_timeoutSeconds);
        uint32_t answerLength = 0;
        if (!WriteAll(m_request, &length, sizeof length) || !WriteAll(m_request, data, size)
            || !ReadAll(m_answer, &answerLength, sizeof answerLength, deadline, true)) {
            return Stop();
        }
        outcome.assign(answerLength, '\0');
        if (!ReadAll(m_answer, outcome.data(), answerLength, deadline, true))
            return Stop();
        return EEnd::Answered;
    }

    SCounts counts;

private:
    bool Start()
    {
        int request[2];
        int answer[2];
        if (::pipe2(request, O_CLOEXEC) != 0)
            return false;
        if (::pipe2(answer, O_CLOEXEC) != 0) {
            ::close(request[0]);
            ::close(request[1]);
            return false;
        }
        const std::string log = m_program + ".log." + std::to_string(::getpid());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, request[0], kRequestFd);
        posix_spawn_file_actions_adddup2(&actions, answer[1], kAnswerFd);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<std::string> variables;
        for (char** v = environ; *v; ++v)
            variables.emplace_back(*v);
        variables.push_back(std::string(kChildVariable) + "=1");
        std::vector<char*> env;
        for (std::string& v : variables)
            env.push_back(v.data());
        env.push_back(nullptr);
        std::string path = m_program;
        char* argv[] = {path.data(), nullptr};
        const int spawned = posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, env.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(request[0]);
        ::close(answer[1]);
        if (spawned != 0) {
            m_pid = 0;
            ::close(request[1]);
            ::close(answer[0]);
            std::fprintf(stderr, "oracle: cannot start %s: %s\n", path.c_str(), std::strerror(spawned));
            return false;
        }
        m_request = request[1];
        m_answer = answer[0];
        ++counts.shippedStarts;
        return true;
    }

    // The child ended or stopped answering: it is ended and waited for.
    EEnd Stop()
    {
        ::close(m_request);
        ::close(m_answer);
        int status = 0;
        pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        for (int i = 0; done == 0 && i < 20; ++i) {
            ::usleep(10000);
            done = ::waitpid(m_pid, &status, WNOHANG);
        }
        const bool hung = done == 0;
        if (hung) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = 0;
        return hung ? EEnd::Hung : EEnd::Crashed;
    }

    std::string m_program;
    int m_timeoutSeconds = 10;
    pid_t m_pid = 0;
    int m_request = -1;
    int m_answer = -1;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool Marked(const std::string& outcome, char mark)
{
    for (const std::string& line : Lines(outcome))
        if (!line.empty() && line[0] == mark)
            return true;
    return false;
}

bool TimingDependent(const std::string& outcome)
{
    return Marked(outcome, '~');
}

const char kGrowthsUnmade = '%';

std::string Kept(const std::string& outcome, bool all)
{
    std::string kept;
    for (const std::string& line : Lines(outcome))
        if (all ? (line.empty() || line[0] != '~') : (!line.empty() && line[0] == '=')) {
            kept += line;
            kept += '\n';
        }
    return kept;
}

std::string Keys(const std::string& outcome)
{
    std::string keys;
    for (const std::string& line : Lines(outcome))
        if (!line.empty() && line[0] == '#')
            keys += line + '\n';
    return keys;
}

// Whether what both outcomes let compare is the same.
bool SameOutcome(const std::string& ours, const std::string& shipped, bool& timing, bool& keys, bool& unmade)
{
    timing = TimingDependent(ours) || TimingDependent(shipped);
    keys = Keys(ours) != Keys(shipped);
    unmade = Marked(ours, kGrowthsUnmade) || Marked(shipped, kGrowthsUnmade);
    const bool all = !timing && !keys && !unmade;
    return Kept(ours, all) == Kept(shipped, all);
}

std::string Hash(const uint8_t* data, size_t size)
{
    // FNV-1a, 64 bits: a name for the files, not a check.
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

void WriteCounts(const SCounts& c, bool tell)
{
    std::ostringstream text;
    text << "programs " << c.programs << "\nfailed_builds " << c.failedBuilds << "\ncompared " << c.compared
         << "\ntiming_dependent " << c.timingDependent << "\nkeys_differ " << c.keysDiffer << "\ngrowths_unmade "
         << c.growthsUnmade << "\ndiffer " << c.differ << "\nunstable " << c.unstable
         << "\nshipped_crashed " << c.shippedCrashed << "\nshipped_hung " << c.shippedHung << "\nshipped_starts "
         << c.shippedStarts << "\n";
    if (const char* folder = std::getenv("VELK_FUZZ_ORACLE_STATS"); folder && *folder) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::string path = std::string(folder) + "/" + std::to_string(::getpid()) + ".txt";
        std::ofstream(path + ".new") << text.str();
        std::filesystem::rename(path + ".new", path, error);
    }
    if (tell) {
        std::string line = "oracle: " + text.str();
        for (char& ch : line)
            if (ch == '\n')
                ch = ' ';
        // Straight to the descriptor: at the process's exit the standard
        // error's watcher (StopOnScriptLibraryFailedChecks) may be gone.
        line += '\n';
        WriteAll(STDERR_FILENO, line.data(), line.size());
    }
}

COracle* Oracle()
{
    static COracle* oracle = [] () -> COracle* {
        const char* program = std::getenv("VELK_FUZZ_SHIPPED");
        if (IsShippedSide() || !program || !*program)
            return nullptr;
        // A child that ended is seen by its pipe, not by a signal.
        ::signal(SIGPIPE, SIG_IGN);
        auto* made = new COracle(program);
        std::atexit([] { WriteCounts(Oracle()->counts, true); });
        return made;
    }();
    return oracle;
}

size_t CountLines(const std::string& text, const char* start)
{
    size_t count = 0;
    for (const std::string& line : Lines(text))
        count += line.rfind(start, 0) == 0 ? 1 : 0;
    return count;
}

// Texts of the log that depend on timing, threads or memory accounts.
const char* const kTimingTexts[] = {
    "timed out", "Out of memory", "Too many script objects", "Script threads", "in one second", "takes more than",
    "could not finish", "too long", "more than", "size limit", "memory",
};

// The log of a run, reduced to what the oracle compares: each line's kind
// and position (and an exception's text), "=" while building.
} // namespace

void NoteGrowthsLeftUnmade(COutcomeLog& log, bool unmade)
{
    if (unmade)
        log.outcome += std::string(1, kGrowthsUnmade) + "an array's growth left unmade\n";
}

void COutcomeLog::Log(int type, const char* text, int)
{
    const std::string line = text ? text : "";
    for (const char* timing : kTimingTexts) {
        if (line.find(timing) != std::string::npos) {
            outcome += "~" + line + "\n";
            return;
        }
    }
    std::string kind = line.rfind("Exception:", 0) == 0 ? line.substr(0, line.find(" in ")) : "type " + std::to_string(type);
    if (line.find("abnormally") != std::string::npos || line.find("refused") != std::string::npos
        || line.find("not compiled") != std::string::npos)
        kind += " refused";
    const size_t in = line.rfind(" in ");
    const size_t colon = line.rfind(':');
    std::string where;
    if (in != std::string::npos && colon != std::string::npos && colon > in) {
        // "section(row:column)": the section and row
        where = line.substr(in + 4, colon - in - 4);
        if (const size_t open = where.rfind('('); open != std::string::npos)
            where[open] = ':';
    }
    outcome += (building ? "=" : "") + kind + " " + where + "\n";
}

namespace {
} // namespace

bool IsShippedSide()
{
    static const bool child = std::getenv(kChildVariable) != nullptr;
    return child;
}

int RunDifferential(const uint8_t* data, size_t size, OutcomeOf outcome)
{
    COracle* oracle = Oracle();
    if (!oracle) {
        outcome(data, size, false);
        return 0;
    }
    SCounts& c = oracle->counts;
    ++c.programs;
    std::string shipped;
    // The shipped side first: a crash of ours then stops the run with both known.
    const COracle::EEnd end = oracle->Ask(data, size, shipped);
    const std::string ours = outcome(data, size, true);
    c.failedBuilds += CountLines(ours, "=build failed");
    if (end == COracle::EEnd::Crashed)
        ++c.shippedCrashed;
    else if (end == COracle::EEnd::Hung)
        ++c.shippedHung;
    bool timing = false;
    bool keys = false;
    bool unmade = false;
    if (end == COracle::EEnd::Answered) {
        if (SameOutcome(ours, shipped, timing, keys, unmade)) {
            ++(timing ? c.timingDependent : keys ? c.keysDiffer : unmade ? c.growthsUnmade : c.compared);
        } else {
            // Both again: a difference that does not repeat on either side
            // depended on what the outcome does not say.
            std::string shippedAgain;
            const bool repeated = oracle->Ask(data, size, shippedAgain) == COracle::EEnd::Answered
                                  && shippedAgain == shipped && outcome(data, size, true) == ours;
            if (!repeated) {
                ++c.unstable;
            } else {
                ++c.differ;
                const std::string name = "differ-" + Hash(data, size);
                std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
                std::ofstream(name + ".txt") << "ours:\n" << ours << "shipped:\n" << shipped;
                std::fprintf(stderr, "oracle: ours and the shipped library differ (%s)\n--- ours\n%s--- shipped\n%s",
                             name.c_str(), ours.c_str(), shipped.c_str());
                const char* mode = std::getenv("VELK_FUZZ_ORACLE_DIFF");
                const bool stop = !(mode && std::strcmp(mode, "log") == 0);
                if (stop) {
                    WriteCounts(c, true);
                    FUZZ_CHECK(!"ours and the shipped library differ");
                }
            }
        }
    }
    if (c.programs % 20 == 0)
        WriteCounts(c, c.programs % 500 == 0);
    return 0;
}

int OracleChildMain(int argc, char** argv, OutcomeOf outcome)
{
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::string text = outcome(bytes.data(), bytes.size(), true);
            std::printf("%s:\n%s", argv[i], text.c_str());
            std::fflush(stdout);
        }
        return 0;
    }
    const auto never = std::chrono::steady_clock::time_point();
    for (;;) {
        uint32_t length = 0;
        if (!ReadAll(kRequestFd, &length, sizeof length, never, false))
            return 0;
        std::vector<uint8_t> bytes(length);
        if (!ReadAll(kRequestFd, bytes.data(), length, never, false))
            return 0;
        const std::string text = outcome(bytes.data(), bytes.size(), true);
        const uint32_t answer = uint32_t(text.size());
        if (!WriteAll(kAnswerFd, &answer, sizeof answer) || !WriteAll(kAnswerFd, text.data(), text.size()))
            return 0;
    }
}

} // namespace VelkFuzz
