#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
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
#include <cstring>
#include <vector>

namespace VelkHost {

namespace {

// In a child with a relay: its write end, and what the parent's standard
// output is.
int s_relay = -1;
bool s_relayedFile = false;
FILE* s_relayedOutput = nullptr;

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

// Whether standard output is a regular file written from its start: it can
// be completed in place (its header written last).
bool OutputIsFileFromStart()
{
    struct stat st;
    return fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode) && (fcntl(STDOUT_FILENO, F_GETFL) & O_APPEND) == 0 &&
           lseek(STDOUT_FILENO, 0, SEEK_CUR) == 0;
}

// Reads what the relay holds into records handed on piece by piece.
class CRecordReader
{
public:
    explicit CRecordReader(const FRecord& onRecord) : m_onRecord(onRecord) {}

    void Take(const char* data, size_t size)
    {
        while (size > 0) {
            if (m_headerHave < sizeof m_header) {
                const size_t n = std::min(size, sizeof m_header - m_headerHave);
                std::memcpy(reinterpret_cast<char*>(&m_header) + m_headerHave, data, n);
                m_headerHave += n;
                data += n;
                size -= n;
                m_done = 0;
                if (m_headerHave < sizeof m_header || m_header.bytes > 0)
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
    const FRecord& m_onRecord;
    SRecordHeader m_header = {};
    size_t m_headerHave = 0;
    size_t m_done = 0;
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

SChildProcess ForkTiedChild(int deathSignal, bool relay)
{
    SChildProcess child;
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0)
        return child;
    int relayPipe[2] = {-1, -1};
    if (relay && pipe2(relayPipe, O_CLOEXEC) != 0) {
        const int error = errno;
        close(channel[0]);
        close(channel[1]);
        errno = error;
        return child;
    }
    // Room for a few blocks of audio between the two processes.
    if (relay)
        fcntl(relayPipe[1], F_SETPIPE_SZ, 1 << 20);
    const bool outputIsFile = relay && OutputIsFileFromStart();
    std::fflush(nullptr);
    const pid_t parent = getpid();
    child.pid = fork();
    if (child.pid < 0) {
        const int error = errno;
        for (const int descriptor : {channel[0], channel[1], relayPipe[0], relayPipe[1]})
            if (descriptor >= 0)
                close(descriptor);
        errno = error;
        return child;
    }
    if (child.pid == 0) {
        close(channel[0]);
        child.channel = channel[1];
        child.parent = parent;
        setpgid(0, 0);
        // Outside the terminal's foreground group: reading or writing it fails
        // rather than stopping the process, which would hold velk-host.
        signal(SIGTTIN, SIG_IGN);
        signal(SIGTTOU, SIG_IGN);
        // Before any code of a plug-in runs: what it prints goes to standard
        // error, and the child keeps no way to velk-host's standard output.
        if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
            const int none = open("/dev/null", O_WRONLY);
            if (none >= 0 && none != STDOUT_FILENO) {
                dup2(none, STDOUT_FILENO);
                close(none);
            }
        }
        if (relay) {
            close(relayPipe[0]);
            child.relay = s_relay = relayPipe[1];
            s_gathered.reserve(kGatheredBytes);
            s_relayedFile = outputIsFile;
            cookie_io_functions_t functions = {};
            functions.write = RelayText;
            s_relayedOutput = fopencookie(nullptr, "w", functions);
        }
        s_childGroup = 0;
        prctl(PR_SET_PDEATHSIG, deathSignal);
        if (getppid() != parent)
            raise(deathSignal);
        return child;
    }
    // Set here too, so that the group exists whichever process runs first.
    setpgid(child.pid, child.pid);
    close(channel[1]);
    child.channel = channel[0];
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
                 const FRecord& onRecord)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    // Woken when the child ends; without pidfds the child is looked at often.
    const int ended = int(syscall(SYS_pidfd_open, child.pid, 0));
    CLineReader lines(onLine);
    CRecordReader records(onRecord);
    bool answered = true;
    bool channelOpen = true, relayOpen = child.relay >= 0;
    char buffer[65536];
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
        pollfd watched[3] = {{channelOpen ? child.channel : -1, POLLIN, 0},
                             {relayOpen ? child.relay : -1, POLLIN, 0},
                             {ended, POLLIN, 0}};
        const int ready = poll(watched, 3, wait);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0) {
            if (ended < 0 && HasEnded(child.pid))
                break;
            continue;
        }
        if (watched[2].revents != 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (watched[i].revents == 0)
                continue;
            const ssize_t n = read(watched[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                (i == 0 ? channelOpen : relayOpen) = false;
                continue;
            }
            if (i == 0)
                lines.Take(buffer, size_t(n));
            else
                records.Take(buffer, size_t(n));
        }
        // Both closed: the child has ended or is about to.
        if (!channelOpen && !relayOpen && ended < 0 && HasEnded(child.pid))
            break;
    }
    // What the child wrote before it ended is in the pipes; a process it
    // started may write on, and is not waited for.
    if (answered) {
        if (relayOpen)
            Drain(child.relay, records, Pending(child.relay));
        if (channelOpen)
            Drain(child.channel, lines, Pending(child.channel));
    }
    if (ended >= 0)
        close(ended);
    close(child.channel);
    child.channel = -1;
    if (child.relay >= 0)
        close(child.relay);
    child.relay = -1;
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

void SetChildGroupToEnd(pid_t group)
{
    s_childGroup = group;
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
