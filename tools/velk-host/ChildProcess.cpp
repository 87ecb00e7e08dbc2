#include "ChildProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace VelkHost {

namespace {

// In a child with a relay: its write end, and what the parent's standard
// output is.
int s_relay = -1;
bool s_relayedFile = false;
FILE* s_relayedOutput = nullptr;
FILE* s_relayedSummary = nullptr;

volatile sig_atomic_t s_childGroup = 0;

// A record on the relay: its kind, the bytes that follow and where they go.
struct SRecordHeader
{
    char kind;
    char unused[3];
    uint32_t bytes;
    uint64_t offset;
};
static_assert(sizeof(SRecordHeader) == 16);

// Records bigger than this are sent in pieces.
constexpr size_t kMostRecordBytes = 1u << 20;
// A stream's bytes are gathered up to this before they are sent: fewer,
// larger records wake velk-host less often.
constexpr size_t kGatheredBytes = 256u << 10;
std::vector<char> s_gathered;

bool SendRecord(char kind, uint64_t offset, const void* data, size_t bytes);

ssize_t RelayText(void*, const char* text, size_t size)
{
    return RelayWrite('T', kAppend, text, size) ? ssize_t(size) : -1;
}

ssize_t RelaySummary(void*, const char* text, size_t size)
{
    return RelayWrite('E', kAppend, text, size) ? ssize_t(size) : -1;
}

// Whether standard output is a regular file written from its start: it can
// be completed in place (its header written last).
bool OutputIsFileFromStart()
{
    struct stat st;
    return fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode) && (fcntl(STDOUT_FILENO, F_GETFL) & O_APPEND) == 0 &&
           lseek(STDOUT_FILENO, 0, SEEK_CUR) == 0;
}

// Reads what the relay holds into records handed on piece by piece. A header
// that is not one SendRecord writes stops it for good: it says why.
class CRecordReader
{
public:
    explicit CRecordReader(const FRecord& onRecord) : m_onRecord(onRecord) {}

    const std::string& GetMalformed() const { return m_malformed; }

    void Take(const char* data, size_t size)
    {
        while (size > 0 && m_malformed.empty()) {
            if (m_headerHave < sizeof m_header) {
                const size_t n = std::min(size, sizeof m_header - m_headerHave);
                std::memcpy(reinterpret_cast<char*>(&m_header) + m_headerHave, data, n);
                m_headerHave += n;
                data += n;
                size -= n;
                m_done = 0;
                if (m_headerHave < sizeof m_header)
                    continue;
                m_malformed = Check(m_header);
                if (!m_malformed.empty() || m_header.bytes > 0)
                    continue;
                if (m_onRecord)
                    m_onRecord(m_header.kind, m_header.offset, data, 0);
                m_headerHave = 0;
                continue;
            }
            const size_t n = std::min<size_t>(size, m_header.bytes - m_done);
            if (m_onRecord)
                m_onRecord(m_header.kind, m_header.offset == kAppend ? kAppend : m_header.offset + m_done, data, n);
            m_done += n;
            data += n;
            size -= n;
            if (m_done == m_header.bytes)
                m_headerHave = 0;
        }
    }

private:
    static std::string Check(const SRecordHeader& h)
    {
        char kind[16];
        const unsigned char k = static_cast<unsigned char>(h.kind);
        std::snprintf(kind, sizeof kind, k >= 0x20 && k < 0x7F ? "0x%02x ('%c')" : "0x%02x", unsigned(k), k);
        if (std::strchr("ATECF", h.kind) == nullptr || h.kind == 0)
            return std::string("a record of unknown kind ") + kind;
        if (h.unused[0] || h.unused[1] || h.unused[2])
            return std::string("a record header with stray bytes (kind ") + kind + ")";
        switch (h.kind) {
        case 'A':
            // Audio at a place in a file (below 2^62 bytes) or appended.
            if (h.bytes > kMostRecordBytes || (h.offset != kAppend && h.offset >= (uint64_t(1) << 62)))
                return "an audio record of " + std::to_string(h.bytes) + " bytes at offset " + std::to_string(h.offset);
            return std::string();
        case 'T':
        case 'E':
            if (h.bytes > kMostRecordBytes || h.offset != kAppend)
                return "a text record of " + std::to_string(h.bytes) + " bytes at offset " + std::to_string(h.offset);
            return std::string();
        case 'C':
        case 'F':
            if (h.bytes != 0 || h.offset != 0)
                return std::string("a '") + h.kind + "' record carrying " + std::to_string(h.bytes) + " bytes";
            return std::string();
        default:
            return std::string("a record of unknown kind ") + kind;
        }
    }

    const FRecord& m_onRecord;
    SRecordHeader m_header = {};
    size_t m_headerHave = 0;
    size_t m_done = 0;
    std::string m_malformed;
};

// What the child prints, written to standard error as it comes (a failure to
// write it loses only that text).
class CErrorCopier
{
public:
    void Take(const char* data, size_t size)
    {
        if (!m_failed)
            m_failed = !WriteAll(STDERR_FILENO, data, size);
    }

private:
    bool m_failed = false;
};

// Lines as they come on the channel.
class CLineReader
{
public:
    explicit CLineReader(const std::function<void(const std::string&)>& onLine) : m_onLine(onLine) {}
    void Take(const char* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            if (data[i] != '\n') {
                m_line += data[i];
                continue;
            }
            m_onLine(m_line);
            m_line.clear();
        }
    }

private:
    const std::function<void(const std::string&)>& m_onLine;
    std::string m_line;
};

// Reads what `descriptor` holds now, at most `most` bytes (what was there when
// the child ended: a process it started may write on).
template <typename Reader>
void Drain(int descriptor, Reader& reader, size_t most)
{
    char buffer[65536];
    while (most > 0) {
        const ssize_t n = read(descriptor, buffer, std::min(sizeof buffer, most));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        reader.Take(buffer, size_t(n));
        most -= size_t(n);
    }
}

size_t Pending(int descriptor)
{
    int bytes = 0;
    return ioctl(descriptor, FIONREAD, &bytes) == 0 && bytes > 0 ? size_t(bytes) : 0;
}

bool HasEnded(pid_t child)
{
    siginfo_t info = {};
    return waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

} // namespace

FILE* OwnOutput()
{
    return s_relayedOutput ? s_relayedOutput : stdout;
}

FILE* SummaryBesideAudio()
{
    return s_relayedSummary ? s_relayedSummary : stderr;
}

bool RelayActive()
{
    return s_relay >= 0;
}

bool RelayedOutputIsFile()
{
    return s_relayedFile;
}

bool RelayFlush()
{
    if (s_gathered.empty())
        return true;
    const bool sent = SendRecord('A', kAppend, s_gathered.data(), s_gathered.size());
    s_gathered.clear();
    return sent;
}

bool RelayWrite(char kind, uint64_t offset, const void* data, size_t bytes)
{
    if (kind == 'A' && offset == kAppend && bytes < kGatheredBytes) {
        if (s_gathered.size() + bytes > kGatheredBytes && !RelayFlush())
            return false;
        const char* p = static_cast<const char*>(data);
        s_gathered.insert(s_gathered.end(), p, p + bytes);
        return true;
    }
    return RelayFlush() && SendRecord(kind, offset, data, bytes);
}

namespace {

bool SendRecord(char kind, uint64_t offset, const void* data, size_t bytes)
{
    const char* p = static_cast<const char*>(data);
    do {
        const size_t piece = std::min(bytes, kMostRecordBytes);
        SRecordHeader header = {};
        header.kind = kind;
        header.bytes = uint32_t(piece);
        header.offset = offset;
        iovec parts[2] = {{&header, sizeof header}, {const_cast<char*>(p), piece}};
        size_t left = sizeof header + piece;
        int count = 2;
        iovec* at = parts;
        while (left > 0) {
            const ssize_t n = writev(s_relay, at, count);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            left -= size_t(n);
            for (size_t done = size_t(n); done > 0 && count > 0;) {
                const size_t used = std::min(done, at->iov_len);
                at->iov_base = static_cast<char*>(at->iov_base) + used;
                at->iov_len -= used;
                done -= used;
                if (at->iov_len == 0) {
                    ++at;
                    --count;
                }
            }
        }
        p += piece;
        bytes -= piece;
        if (offset != kAppend)
            offset += piece;
    } while (bytes > 0);
    return true;
}

} // namespace

namespace {

bool s_errorIsTerminal = false;
bool s_inChild = false;

// Closes every descriptor from `from` up except those in `keep` (sorted).
void CloseAllBut(int from, std::vector<int> keep)
{
    std::sort(keep.begin(), keep.end());
    for (const int k : keep) {
        if (k < from)
            continue;
        if (k > from && close_range(unsigned(from), unsigned(k - 1), 0) != 0)
            for (int d = from; d < k; ++d)
                close(d);
        from = k + 1;
    }
    if (close_range(unsigned(from), ~0u, 0) != 0) {
        const long most = std::min(sysconf(_SC_OPEN_MAX), 1L << 20);
        for (long d = from; d < most; ++d)
            close(int(d));
    }
}

// The fields of a process's /proc stat after its name (its state first),
// read into `text`; nullptr when the process is gone.
const char* StatFields(pid_t pid, char (&text)[1024])
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return nullptr;
    const ssize_t n = read(file, text, sizeof text - 1);
    close(file);
    if (n <= 0)
        return nullptr;
    text[n] = 0;
    const char* name = std::strrchr(text, ')');
    return name && name[1] == ' ' ? name + 2 : nullptr;
}

// velk-host's state as /proc gives it ('T' stopped), 0 when unknown.
char ProcessState(pid_t pid)
{
    char text[1024];
    const char* fields = StatFields(pid, text);
    return fields ? fields[0] : 0;
}

// A process's start time as /proc gives it; false when it is gone.
bool ReadStartTime(pid_t pid, unsigned long long* start)
{
    char text[1024];
    const char* p = StatFields(pid, text);
    if (!p)
        return false;
    // After the name: state, parent, ..., the start time (the 20th).
    for (int field = 1; field < 20 && *p; ++field) {
        p = std::strchr(p, ' ');
        if (!p)
            return false;
        ++p;
    }
    *start = std::strtoull(p, nullptr, 10);
    return true;
}

// The children of `pid` (of each of its threads), as /proc lists them.
std::vector<pid_t> ChildrenListed(pid_t pid)
{
    std::vector<pid_t> out;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task", int(pid));
    DIR* tasks = opendir(path);
    if (!tasks)
        return out;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] < '0' || task->d_name[0] > '9')
            continue;
        char list[320];
        std::snprintf(list, sizeof list, "/proc/%d/task/%s/children", int(pid), task->d_name);
        if (FILE* file = std::fopen(list, "re")) {
            long child = 0;
            while (std::fscanf(file, "%ld", &child) == 1)
                out.push_back(pid_t(child));
            std::fclose(file);
        }
    }
    closedir(tasks);
    return out;
}

// A process's parent as /proc gives it; 0 when it is gone.
pid_t ParentOf(pid_t pid)
{
    char text[1024];
    const char* fields = StatFields(pid, text);
    const char* parent = fields ? std::strchr(fields, ' ') : nullptr;
    return parent ? pid_t(std::strtol(parent + 1, nullptr, 10)) : 0;
}

int OpenProcess(pid_t pid)
{
    return int(syscall(SYS_pidfd_open, pid, 0));
}

// Whether the process a pidfd holds has ended.
bool HeldHasEnded(int descriptor)
{
    pollfd watched = {descriptor, POLLIN, 0};
    return poll(&watched, 1, 0) > 0;
}

// The processes a warden has proved to descend from its child, each held by a
// pidfd: a signal never reaches a process that took a number over since
// (without pidfds, a number is checked against the start time noted). A
// process is taken only when /proc lists it as the child of one already held
// while that one still runs, so nothing of velk-host's (the next child it
// examines a module in) or of anyone else is ever taken.
class CHeldTree
{
public:
    explicit CHeldTree(size_t most) : m_most(most) {}
    CHeldTree(const CHeldTree&) = delete;
    CHeldTree& operator=(const CHeldTree&) = delete;
    ~CHeldTree()
    {
        for (const SHeld& held : m_held)
            if (held.descriptor >= 0)
                close(held.descriptor);
    }

    // The root: the warden's own parent, the child.
    void HoldRoot(pid_t root)
    {
        SHeld held{root, OpenProcess(root), 0};
        ReadStartTime(root, &held.start);
        if (getppid() == root) // the number is still the child's
            m_held.push_back(held);
        else if (held.descriptor >= 0)
            close(held.descriptor);
    }

    // Takes what descends from the held processes now; the processes taken.
    std::vector<size_t> Grow()
    {
        std::vector<size_t> taken;
        for (size_t i = 0; i < m_held.size() && m_held.size() < m_most; ++i) {
            if (!Runs(m_held[i]))
                continue;
            for (const pid_t child : ChildrenListed(m_held[i].pid)) {
                if (child == getpid() || Holds(child) || m_held.size() >= m_most)
                    continue;
                SHeld held{child, OpenProcess(child), 0};
                ReadStartTime(child, &held.start);
                // Still the child of that process, which still runs: the
                // number named the process the pidfd holds, or one of its own
                // children that took it over.
                if (ParentOf(child) == m_held[i].pid && Runs(m_held[i])) {
                    m_held.push_back(held);
                    taken.push_back(m_held.size() - 1);
                } else if (held.descriptor >= 0) {
                    close(held.descriptor);
                }
            }
        }
        return taken;
    }

    // Lets go of processes that have ended (their children stay held).
    void Prune()
    {
        for (size_t i = 0; i < m_held.size();) {
            if (m_held[i].descriptor >= 0 && HeldHasEnded(m_held[i].descriptor)) {
                close(m_held[i].descriptor);
                m_held.erase(m_held.begin() + std::ptrdiff_t(i));
            } else {
                ++i;
            }
        }
    }

    void Signal(size_t index, int signalNumber) const
    {
        const SHeld& held = m_held[index];
        if (held.descriptor >= 0) {
            syscall(SYS_pidfd_send_signal, held.descriptor, signalNumber, nullptr, 0);
            return;
        }
        unsigned long long start = 0;
        if (ReadStartTime(held.pid, &start) && start == held.start)
            kill(held.pid, signalNumber);
    }
    void SignalAll(int signalNumber) const
    {
        for (size_t i = 0; i < m_held.size(); ++i)
            Signal(i, signalNumber);
    }

    // Stops what is held and what it starts meanwhile, until nothing new
    // comes, then kills it all.
    void End()
    {
        SignalAll(SIGSTOP);
        for (int round = 0; round < 20; ++round) {
            const std::vector<size_t> taken = Grow();
            if (taken.empty())
                break;
            for (const size_t index : taken)
                Signal(index, SIGSTOP);
        }
        SignalAll(SIGKILL);
    }

private:
    struct SHeld
    {
        pid_t pid;
        int descriptor;
        unsigned long long start;
    };

    bool Holds(pid_t pid) const
    {
        return std::any_of(m_held.begin(), m_held.end(), [&](const SHeld& h) { return h.pid == pid; });
    }
    static bool Runs(const SHeld& held)
    {
        if (held.descriptor >= 0)
            return !HeldHasEnded(held.descriptor);
        unsigned long long start = 0;
        return ReadStartTime(held.pid, &start) && start == held.start;
    }

    size_t m_most;
    std::vector<SHeld> m_held;
};

// The warden, forked by the child before anything else runs there, in a
// group of its own: it ends what descends from the child (the child's group,
// and the helpers that left it, which the child adopts as their subreaper
// while it runs) once velk-host has ended, however that ended, or the child
// has; it stops them while velk-host is stopped and continues them after.
// It touches no process it has not proved to descend from the child: never
// velk-host's other children, nor what velk-host adopted from elsewhere.
// Deaf to the signals a terminal or a group kill sends, it holds none of
// velk-host's descriptors and runs no code of a plug-in.
[[noreturn]] void RunWarden(pid_t host, pid_t group)
{
    setpgid(0, 0);
    for (const int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGUSR1, SIGUSR2})
        signal(s, SIG_IGN);
    const int none = open("/dev/null", O_RDWR);
    for (int d = 0; d < 3; ++d)
        if (none >= 0 && none != d)
            dup2(none, d);
    CloseAllBut(3, {});
    // Room for a pidfd per process held.
    rlimit files = {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    const size_t most = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur > 64
                            ? std::min<size_t>(size_t(files.rlim_cur) - 16, 4096)
                            : 48;
    const int ended = int(syscall(SYS_pidfd_open, host, 0));
    CHeldTree tree(most);
    tree.HoldRoot(group);
    bool stopped = false;
    for (;;) {
        pollfd watched = {ended, POLLIN, 0};
        const bool hostEnded =
            ended >= 0 ? poll(&watched, 1, 100) > 0 : (usleep(100000), kill(host, 0) != 0 && errno == ESRCH);
        if (hostEnded || getppid() != group) {
            // Killed with SIGKILL, velk-host takes the child with it at once
            // (its parent-death signal), and what left the group goes to
            // whoever adopts it next: it was held before.
            tree.End();
            kill(-group, SIGKILL);
            _exit(0);
        }
        tree.Prune();
        tree.Grow();
        const char state = ProcessState(host);
        if (state == 'T' && !stopped) {
            stopped = true;
            kill(-group, SIGSTOP);
            tree.SignalAll(SIGSTOP);
        } else if (state != 0 && state != 'T' && stopped) {
            stopped = false;
            kill(-group, SIGCONT);
            tree.SignalAll(SIGCONT);
        }
    }
}

} // namespace

bool StandardErrorIsTerminal()
{
    return s_inChild ? s_errorIsTerminal : isatty(STDERR_FILENO) != 0;
}

SChildProcess ForkTiedChild(int deathSignal, bool relay, bool keepInput)
{
    SChildProcess child;
    int channel[2] = {-1, -1}, relayPipe[2] = {-1, -1}, errorPipe[2] = {-1, -1};
    const auto closeAll = [&] {
        const int error = errno;
        for (const int descriptor : {channel[0], channel[1], relayPipe[0], relayPipe[1], errorPipe[0], errorPipe[1]})
            if (descriptor >= 0)
                close(descriptor);
        errno = error;
    };
    if (pipe2(channel, O_CLOEXEC) != 0 || (relay && pipe2(relayPipe, O_CLOEXEC) != 0) ||
        pipe2(errorPipe, O_CLOEXEC) != 0) {
        closeAll();
        return child;
    }
    // The caller's standard input stays with velk-host: a helper of the
    // plug-in that outlives the run must not hold a caller's pipe open. The
    // child reads a socket velk-host fills; a regular file is opened anew at
    // the same place; a terminal (refused by the reader) is left as it is.
    int input[2] = {-1, -1};
    int ownInput = -1;
    if (keepInput && isatty(STDIN_FILENO) == 0) {
        struct stat st;
        if (fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode)) {
            ownInput = open("/proc/self/fd/0", O_RDONLY | O_CLOEXEC);
            const off_t at = lseek(STDIN_FILENO, 0, SEEK_CUR);
            if (ownInput >= 0 && at > 0)
                lseek(ownInput, at, SEEK_SET);
        } else if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) {
            closeAll();
            return child;
        }
    }
    const auto closeInput = [&] {
        for (const int descriptor : {input[0], input[1], ownInput})
            if (descriptor >= 0)
                close(descriptor);
    };
    // Room for a few blocks of audio between the two processes.
    if (relay)
        fcntl(relayPipe[1], F_SETPIPE_SZ, 1 << 20);
    const bool outputIsFile = relay && OutputIsFileFromStart();
    s_errorIsTerminal = isatty(STDERR_FILENO) != 0;
    std::fflush(nullptr);
    const pid_t parent = getpid();
    child.pid = fork();
    if (child.pid < 0) {
        closeAll();
        closeInput();
        return child;
    }
    if (child.pid == 0) {
        close(channel[0]);
        child.channel = channel[1];
        child.parent = parent;
        s_inChild = true;
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, deathSignal);
        if (getppid() != parent)
            raise(deathSignal);
        // Outside the terminal's foreground group: reading or writing it fails
        // rather than stopping the process, which would hold velk-host.
        signal(SIGTTIN, SIG_IGN);
        signal(SIGTTOU, SIG_IGN);
        // Before any code of a plug-in runs: what it prints goes to velk-host,
        // which writes it to standard error; the child keeps no way to
        // velk-host's standard streams, nor any other descriptor of its own.
        dup2(errorPipe[1], STDOUT_FILENO);
        dup2(errorPipe[1], STDERR_FILENO);
        const int given = !keepInput ? open("/dev/null", O_RDONLY) : input[1] >= 0 ? input[1] : ownInput;
        if (given >= 0 && given != STDIN_FILENO)
            dup2(given, STDIN_FILENO);
        if (relay) {
            close(relayPipe[0]);
            child.relay = s_relay = relayPipe[1];
        }
        CloseAllBut(3, {child.channel, child.relay});
        // Helpers that leave by a double fork come to the child, not to
        // velk-host or init: its warden finds every one of them among the
        // child's descendants.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        const pid_t self = getpid();
        const pid_t warden = fork();
        if (warden == 0)
            RunWarden(parent, self);
        if (relay) {
            s_gathered.reserve(kGatheredBytes);
            s_relayedFile = outputIsFile;
            cookie_io_functions_t functions = {};
            functions.write = RelayText;
            s_relayedOutput = fopencookie(nullptr, "w", functions);
            cookie_io_functions_t summary = {};
            summary.write = RelaySummary;
            s_relayedSummary = fopencookie(nullptr, "w", summary);
            if (s_relayedSummary)
                setvbuf(s_relayedSummary, nullptr, _IOLBF, 0);
        }
        s_childGroup = 0;
        return child;
    }
    // Set here too, so that the group exists whichever process runs first.
    setpgid(child.pid, child.pid);
    close(channel[1]);
    close(errorPipe[1]);
    if (ownInput >= 0)
        close(ownInput);
    if (input[1] >= 0) {
        close(input[1]);
        child.input = input[0];
        fcntl(child.input, F_SETFL, fcntl(child.input, F_GETFL) | O_NONBLOCK);
    }
    child.channel = channel[0];
    child.errors = errorPipe[0];
    if (relay) {
        close(relayPipe[1]);
        child.relay = relayPipe[0];
    }
    return child;
}

void WriteLine(int channel, const std::string& line)
{
    const std::string text = line + "\n";
    WriteAll(channel, text.data(), text.size());
}

bool FollowChild(SChildProcess& child, int limitSeconds, const std::function<void(const std::string&)>& onLine,
                 const FRecord& onRecord, std::string* malformed)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    // Woken when the child ends; without pidfds the child is looked at often.
    const int ended = int(syscall(SYS_pidfd_open, child.pid, 0));
    CLineReader lines(onLine);
    CRecordReader records(onRecord);
    CErrorCopier errors;
    bool answered = true;
    bool open[3] = {true, child.relay >= 0, child.errors >= 0};
    const int descriptors[3] = {child.channel, child.relay, child.errors};
    char buffer[65536];
    // Standard input on its way to the child's.
    std::vector<char> input(child.input >= 0 ? 65536 : 0);
    size_t inputAt = 0, inputHave = 0;
    bool inputOpen = child.input >= 0;
    const auto endInput = [&] {
        if (child.input >= 0)
            close(child.input);
        child.input = -1;
        inputOpen = false;
    };
    for (;;) {
        int wait = ended >= 0 ? -1 : 50;
        if (limitSeconds > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                answered = false;
                break;
            }
            wait = wait < 0 ? int(left.count()) : std::min<int>(wait, int(left.count()));
        }
        pollfd watched[6] = {{open[0] ? descriptors[0] : -1, POLLIN, 0},
                             {open[1] ? descriptors[1] : -1, POLLIN, 0},
                             {open[2] ? descriptors[2] : -1, POLLIN, 0},
                             {ended, POLLIN, 0},
                             {inputOpen && inputHave == inputAt ? STDIN_FILENO : -1, POLLIN, 0},
                             {child.input >= 0 && inputHave > inputAt ? child.input : -1, POLLOUT, 0}};
        const int ready = poll(watched, 6, wait);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0) {
            if (ended < 0 && HasEnded(child.pid))
                break;
            continue;
        }
        if (watched[3].revents != 0)
            break;
        if (watched[4].revents != 0) {
            const ssize_t n = read(STDIN_FILENO, input.data(), input.size());
            if (n > 0) {
                inputAt = 0;
                inputHave = size_t(n);
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // The end of standard input is the end of the child's.
                endInput();
            }
        }
        if (watched[5].revents != 0) {
            const ssize_t n = send(child.input, input.data() + inputAt, inputHave - inputAt, MSG_NOSIGNAL);
            if (n > 0)
                inputAt += size_t(n);
            else if (n < 0 && errno != EINTR && errno != EAGAIN)
                endInput(); // the child reads no more
            if (inputAt == inputHave && !inputOpen && child.input >= 0)
                endInput();
        }
        for (int i = 0; i < 3; ++i) {
            if (watched[i].revents == 0)
                continue;
            const ssize_t n = read(watched[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                open[i] = false;
                continue;
            }
            if (i == 0)
                lines.Take(buffer, size_t(n));
            else if (i == 1)
                records.Take(buffer, size_t(n));
            else
                errors.Take(buffer, size_t(n));
        }
        if (!records.GetMalformed().empty())
            break;
        // All closed: the child has ended or is about to.
        if (!open[0] && !open[1] && !open[2] && ended < 0 && HasEnded(child.pid))
            break;
    }
    // What the child wrote before it ended is in the pipes; a process it
    // started may write on, and is not waited for.
    if (answered && records.GetMalformed().empty()) {
        if (open[1])
            Drain(child.relay, records, Pending(child.relay));
        if (open[0])
            Drain(child.channel, lines, Pending(child.channel));
    }
    if (answered && open[2])
        Drain(child.errors, errors, Pending(child.errors));
    if (malformed)
        *malformed = records.GetMalformed();
    if (ended >= 0)
        close(ended);
    for (int* descriptor : {&child.channel, &child.relay, &child.errors, &child.input}) {
        if (*descriptor >= 0)
            close(*descriptor);
        *descriptor = -1;
    }
    return answered;
}

int EndChild(pid_t child)
{
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A process of the group may have been made while the first kill went round.
    kill(-child, SIGKILL);
    if (s_childGroup == child)
        s_childGroup = 0;
    return status;
}

void AdoptOrphans()
{
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

void EndAdoptedNow()
{
    // The list of this process's children, as /proc gives it: a killed
    // child's own children come to this process in their turn, so rounds go
    // on until none is left (bounded: a helper may fork as it dies).
    char path[64] = "/proc/self/task/";
    char digits[16];
    int count = 0;
    for (pid_t self = getpid(); self > 0 && count < int(sizeof digits); self /= 10)
        digits[count++] = char('0' + self % 10);
    size_t at = std::strlen(path);
    while (count > 0)
        path[at++] = digits[--count];
    std::memcpy(path + at, "/children", sizeof "/children");
    for (int round = 0; round < 100; ++round) {
        const int list = open(path, O_RDONLY | O_CLOEXEC);
        if (list < 0)
            return;
        char text[4096];
        const ssize_t n = read(list, text, sizeof text - 1);
        close(list);
        if (n <= 0)
            return;
        pid_t pids[512];
        int found = 0;
        long pid = 0;
        for (ssize_t i = 0; i <= n && found < 512; ++i) {
            if (i < n && text[i] >= '0' && text[i] <= '9') {
                pid = pid * 10 + (text[i] - '0');
            } else if (pid > 0) {
                pids[found++] = pid_t(pid);
                pid = 0;
            }
        }
        for (int i = 0; i < found; ++i)
            kill(pids[i], SIGKILL);
        for (int i = 0; i < found; ++i) {
            int status = 0;
            while (waitpid(pids[i], &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
}

void SetChildGroupToEnd(pid_t group)
{
    s_childGroup = group;
}

void ContinueChildGroupNow()
{
    if (s_childGroup > 0)
        kill(-pid_t(s_childGroup), SIGCONT);
}

void EndChildGroupNow()
{
    if (s_childGroup > 0)
        kill(-pid_t(s_childGroup), SIGKILL);
}

std::string SignalText(int signalNumber)
{
    const char* name = strsignal(signalNumber);
    return "signal " + std::to_string(signalNumber) + (name ? std::string(" (") + name + ")" : std::string());
}

bool WriteAll(int descriptor, const char* data, size_t size)
{
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(descriptor, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace VelkHost
