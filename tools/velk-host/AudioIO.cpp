#include "AudioIO.h"

#include "ChildProcess.h"
#include "CommandLine.h"
#include "Report.h"

#include <sndfile.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VelkHost {

namespace {

constexpr double kMinSampleRate = 1000.0;
constexpr double kMaxSampleRate = 768000.0;
constexpr int64_t kToneFrames = 48000;
constexpr double kToneRate = 48000.0;

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// Whole-number PCM in the containers whose integer reading is a plain copy:
// read as integers (left-aligned in 32 bits) and scaled here.
bool IsWholeNumberPcm(int format)
{
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_CAF:
        break;
    default:
        return false;
    }
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
        return true;
    default:
        return false;
    }
}

// The same floats as libsndfile's own conversion (the value times an exact
// power of two), four at a time.
void WholeNumbersToFloats(const int32_t* from, float* to, size_t count)
{
    constexpr float kScale = 1.0f / 2147483648.0f;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(kScale);
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(to + i, _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i))), scale));
#endif
    for (; i < count; ++i)
        to[i] = float(from[i]) * kScale;
}

// Whole-number PCM of 16, 24 or 32 bits is read raw and converted here in
// one pass: libsndfile's integer reading would copy and shift every sample
// first. The sample width in bytes, or 0 for formats read otherwise.
int RawPcmWidth(int format)
{
    if (!IsWholeNumberPcm(format))
        return 0;
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32: return 4;
    default: return 0;
    }
}

// Raw samples of `Width` bytes in the file's byte order, left-aligned in 32
// bits as libsndfile's integer reading gives them.
template <int Width, bool Little>
int32_t RawSample(const unsigned char* p)
{
    uint32_t v = 0;
    for (int b = 0; b < Width; ++b)
        v |= uint32_t(p[Little ? Width - 1 - b : b]) << (24 - 8 * b);
    return int32_t(v);
}

template <int Width, bool Little>
void RawToFloats(const unsigned char* from, float* to, size_t count, size_t done)
{
    constexpr float kScale = 1.0f / 2147483648.0f;
    for (size_t i = done; i < count; ++i)
        to[i] = float(RawSample<Width, Little>(from + Width * i)) * kScale;
}

void RawPcmToFloats(const int32_t* raw, int width, bool little, float* to, size_t count)
{
    const auto* from = reinterpret_cast<const unsigned char*>(raw);
    size_t done = 0;
    if (width == 4 && little && std::endian::native == std::endian::little) {
        WholeNumbersToFloats(raw, to, count);
        return;
    }
#if defined(__SSE2__)
    if (width == 2 && little) {
        // Each 16-bit sample in the top half of a 32-bit lane.
        const __m128 scale = _mm_set1_ps(1.0f / 2147483648.0f);
        for (; done + 8 <= count; done += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * done));
            _mm_storeu_ps(to + done, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_setzero_si128(), v)), scale));
            _mm_storeu_ps(to + done + 4,
                          _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(_mm_setzero_si128(), v)), scale));
        }
    }
    if (width == 3 && little) {
        // Four samples a step, each loaded as 32 bits whose top byte (the next
        // sample's, or the buffer's spare one) is shifted out.
        const __m128 scale = _mm_set1_ps(1.0f / 2147483648.0f);
        for (; done + 4 <= count; done += 4) {
            uint32_t words[4];
            for (int k = 0; k < 4; ++k)
                std::memcpy(&words[k], from + 3 * (done + size_t(k)), sizeof(uint32_t));
            const __m128i v = _mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words)), 8);
            _mm_storeu_ps(to + done, _mm_mul_ps(_mm_cvtepi32_ps(v), scale));
        }
    }
#endif
    switch (width * 2 + (little ? 1 : 0)) {
    case 5: RawToFloats<2, true>(from, to, count, done); break;
    case 4: RawToFloats<2, false>(from, to, count, done); break;
    case 7: RawToFloats<3, true>(from, to, count, done); break;
    case 6: RawToFloats<3, false>(from, to, count, done); break;
    case 9: RawToFloats<4, true>(from, to, count, done); break;
    case 8: RawToFloats<4, false>(from, to, count, done); break;
    default: break;
    }
}

// The temporary file to remove when a signal ends the process: named before
// the file is made, cleared once it is gone or renamed. A watched run keeps it
// in memory shared with the watching process, which reads it once the run's
// process has ended, so that no moment of the run leaves the file behind when
// velk-host is ended.
struct SPending
{
    std::atomic<int> has{0};
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);
SPending s_ownPending;
SPending* s_pending = &s_ownPending;
// In the watching process: the run's process, reaped before the name is read.
volatile sig_atomic_t s_watchedRun = 0;
// In a watched run: where the watching process learns of the end of the run,
// and which process that is.
int s_statusDescriptor = -1;
pid_t s_watcher = 0;

void WriteStatus(const std::string& line)
{
    if (s_statusDescriptor >= 0)
        WriteLine(s_statusDescriptor, line);
}

void SetPending(const std::string& path)
{
    s_pending->has.store(0, std::memory_order_release);
    if (path.empty() || path.size() >= sizeof s_pending->path)
        return;
    std::memcpy(s_pending->path, path.c_str(), path.size() + 1);
    s_pending->has.store(1, std::memory_order_release);
}

void RemovePending()
{
    if (s_pending->has.load(std::memory_order_acquire))
        unlink(s_pending->path);
    s_pending->has.store(0, std::memory_order_release);
}

// Signals that end the process: the ones asked for and the faults.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT,
                                  SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
struct sigaction s_previous[NSIG];

// Removes the temporary file, then lets whatever handled the signal before
// (the default, or a sanitizer's report) end the process as it would have.
extern "C" void RemovePendingAndEnd(int signalNumber)
{
    // What the plug-in's process started ends with velk-host; the run's
    // process, once reaped, makes no file any more.
    EndChildGroupNow();
    if (s_watchedRun > 0) {
        int status = 0;
        while (waitpid(pid_t(s_watchedRun), &status, 0) < 0 && errno == EINTR) {
        }
        // Helpers that left its group have come to velk-host with its end.
        EndAdoptedNow();
    }
    RemovePending();
    if (signalNumber > 0 && signalNumber < NSIG)
        sigaction(signalNumber, &s_previous[signalNumber], nullptr);
    else
        std::signal(signalNumber, SIG_DFL);
    // Blocked until the handler returns; a fault also strikes again then.
    raise(signalNumber);
}

extern "C" void ContinueWatchedRun(int)
{
    const int error = errno;
    ContinueChildGroupNow();
    errno = error;
}

// Room for the handler when a plug-in overflows the stack.
alignas(16) char s_alternateStack[64 * 1024];

// libsndfile keeps a PEAK chunk in float files it writes as RF64 (the switch
// that leaves it out does not reach that format) and stamps it with the time of
// writing: the stamp is cleared, so that the same audio gives the same file.
void ClearPeakTime(int given)
{
    // Standard output redirected to a file is opened for writing only: the
    // file is opened again to read its header.
    int descriptor = given;
    int reopened = -1;
    if ((fcntl(given, F_GETFL) & O_ACCMODE) == O_WRONLY) {
        reopened = open(("/proc/self/fd/" + std::to_string(given)).c_str(), O_RDWR | O_CLOEXEC);
        if (reopened < 0)
            return;
        descriptor = reopened;
    }
    struct SClose
    {
        int fd;
        ~SClose()
        {
            if (fd >= 0)
                close(fd);
        }
    } closeLater {reopened};
    char header[4096];
    const ssize_t n = pread(descriptor, header, sizeof header, 0);
    if (n < 12 || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return;
    for (ssize_t p = 12; p + 16 <= n;) {
        uint32_t size = 0;
        std::memcpy(&size, header + p + 4, 4);
        if (std::memcmp(header + p, "PEAK", 4) == 0) {
            const uint32_t zero = 0;
            // Version, then the time stamp.
            if (pwrite(descriptor, &zero, 4, off_t(p + 12)) != 4)
                return;
            return;
        }
        if (std::memcmp(header + p, "data", 4) == 0)
            return;
        p += 8 + ssize_t(size) + ssize_t(size & 1);
    }
}

// Data of a known length this size or more is written as RF64 (a plain WAV
// file below it).
constexpr uint64_t kLargestWavData = 2ull << 30;

// Why libsndfile failed: its own reason, or the system's when it gives none
// (a short write through a descriptor or the relay leaves it "No Error.").
std::string SndfileWhy(SNDFILE* file, int code = -1)
{
    const int error = errno;
    if (code < 0)
        code = sf_error(file);
    if (code != SF_ERR_NO_ERROR)
        return file && code == sf_error(file) ? sf_strerror(file) : sf_error_number(code);
    return error != 0 ? std::strerror(error) : "the data was not written in full";
}

// The bytes of a sample read from a stream here (see SStreamHead), 0 for a
// format whose audio libsndfile decodes.
int StreamedSampleBytes(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 1;
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: return 4;
    case SF_FORMAT_DOUBLE: return 8;
    default: return 0;
    }
}

// What streaming writers put in a header's size of the audio when they do not
// know the length: the most it holds, sox's 0x7FFFF000 in WAV or 0x7F000000 in
// AIFF (each down to a whole frame; an AIFF's SSND chunk adds its 8 bytes).
bool IsUnknownLengthMark(uint64_t bytes)
{
    return bytes >= 0xFFFFF000u || (bytes >= 0x7FFFE000u && bytes <= 0x7FFFF000u) ||
           (bytes >= 0x7EFFE000u && bytes <= 0x7F000008u);
}

// A stream's header may also say 0: nothing known yet.
bool IsStreamMark(uint64_t bytes)
{
    return bytes == 0 || IsUnknownLengthMark(bytes);
}

size_t WriteToDescriptor(void* userData, const void* data, size_t bytes)
{
    auto* error = static_cast<int*>(userData);
    // In the plug-in's process the stream goes through velk-host.
    if (RelayActive()) {
        if (RelayWrite('A', kAppend, data, bytes))
            return bytes;
        *error = errno ? errno : EPIPE;
        return 0;
    }
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = write(STDOUT_FILENO, p + done, bytes - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            break;
        }
        done += size_t(n);
    }
    return done;
}

// A file on velk-host's standard output written from the plug-in's process:
// each write goes through velk-host, at its place.
sf_count_t RelayedLength(void* user)
{
    return static_cast<CAudioTarget::SRelayedFile*>(user)->length;
}

sf_count_t RelayedSeek(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<CAudioTarget::SRelayedFile*>(user);
    const sf_count_t from = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->length : 0;
    if (from + offset < 0)
        return -1;
    file->position = from + offset;
    return file->position;
}

sf_count_t RelayedRead(void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t RelayedWrite(const void* data, sf_count_t bytes, void* user)
{
    auto* file = static_cast<CAudioTarget::SRelayedFile*>(user);
    if (bytes <= 0)
        return 0;
    if (!RelayWrite('A', uint64_t(file->position), data, size_t(bytes)))
        return 0;
    file->position += bytes;
    file->length = std::max(file->length, file->position);
    return bytes;
}

sf_count_t RelayedTell(void* user)
{
    return static_cast<CAudioTarget::SRelayedFile*>(user)->position;
}

// Reads `size` bytes, fewer only at the end of the stream; -1 with errno on an error.
ssize_t ReadFull(int descriptor, void* to, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = read(descriptor, static_cast<char*>(to) + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}

// The most a piped input that is not streamed (below) is copied for: past it
// the input is refused, and the copy, which has no name, is gone.
constexpr uint64_t kMostCopied = 1ull << 30;

// Input that cannot seek (a pipe, a device) copied whole into a file without
// a name in $TMPDIR, the bytes `taken` from it already first, so that it is
// read as the same bytes in a file are: every format a file may have, its
// length known. The descriptor of the copy, at its start; CFailure when the
// input cannot be read or copied, or holds more than kMostCopied.
int CopyInput(int descriptor, const std::string& name, const std::vector<unsigned char>& taken)
{
    const char* folder = std::getenv("TMPDIR");
    if (!folder || !*folder)
        folder = "/tmp";
    int copy = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (copy < 0) {
        // A file system without unnamed files: a named one, unnamed at once.
        std::string path = std::string(folder) + "/velk-host-input.XXXXXX";
        copy = mkostemp(path.data(), O_CLOEXEC);
        if (copy < 0)
            throw CFailure("cannot read " + name + ": no temporary file in " + std::string(folder) + ": " +
                           std::strerror(errno));
        unlink(path.c_str());
    }
    const auto fail = [&](const std::string& why) {
        close(copy);
        throw CFailure("cannot read " + name + ": " + why);
    };
    const auto beyond = [&] {
        fail("it is read from a copy in " + std::string(folder) + ", which takes at most " +
             std::to_string(kMostCopied >> 20) + " MiB, and it holds more (give it as a file)");
    };
    if (taken.size() > kMostCopied)
        beyond();
    if (!WriteAll(copy, reinterpret_cast<const char*>(taken.data()), taken.size()))
        fail("copying it to " + std::string(folder) + ": " + std::strerror(errno));
    uint64_t total = taken.size();
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = read(descriptor, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(std::strerror(errno));
        if (n == 0)
            break;
        total += uint64_t(n);
        if (total > kMostCopied)
            beyond();
        if (!WriteAll(copy, buffer.data(), size_t(n)))
            fail("copying it to " + std::string(folder) + ": " + std::strerror(errno));
    }
    lseek(copy, 0, SEEK_SET);
    return copy;
}

constexpr uint64_t kUnknownLength = ~uint64_t(0);
// What a stream's header may hold before its audio (chunks of any kind).
constexpr size_t kMostStreamHeader = 16u << 20;

// The header of a WAV, RF64, AIFF, AIFF-C or AU input, read up to its audio
// from the start, the same for a file and a stream: its sizes are read here,
// once, and mean the same whatever the input. libsndfile is given the chunks
// that say what the audio is, as a file of their own, and the audio after the
// header is read here, to the length the header gives or, when it gives a
// stream's mark, to the end of the input. What is read otherwise (no such header, a format
// whose audio is not plain samples, chunks out of order) is read by
// libsndfile as a file (a stream as a copy in a file).
struct SStreamHead
{
    std::vector<unsigned char> bytes;
    // What libsndfile is given: the header with only the chunks that say
    // what the audio is (the others, junk or comments, mean nothing to it
    // here and may be read otherwise by it), up to the audio chunk's header.
    std::vector<unsigned char> format;
    // The chunks were read up to the audio, which starts after `bytes`.
    bool found = false;
    uint64_t audioBytes = kUnknownLength;
    // The samples are little-endian (WAV, little-endian AU).
    bool little = false;
};

SStreamHead ReadStreamHead(int descriptor, const std::string& name)
{
    SStreamHead head;
    std::vector<unsigned char>& b = head.bytes;
    // Whether the first `n` bytes are there (read as needed).
    const auto have = [&](uint64_t n) {
        if (b.size() >= n)
            return true;
        if (n > kMostStreamHeader)
            return false;
        const size_t had = b.size();
        b.resize(size_t(n));
        const ssize_t got = ReadFull(descriptor, b.data() + had, size_t(n) - had);
        if (got < 0)
            throw CFailure("cannot read " + name + ": " + std::strerror(errno));
        b.resize(had + size_t(got));
        return b.size() >= n;
    };
    const auto is = [&](size_t at, const char* tag) { return std::memcmp(b.data() + at, tag, 4) == 0; };
    const auto word = [&](size_t at, bool little) {
        const unsigned char* p = b.data() + at;
        return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                      : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
    };
    const auto length = [](uint64_t bytes) { return IsStreamMark(bytes) ? kUnknownLength : bytes; };
    const auto keep = [&](uint64_t from, uint64_t to) {
        head.format.insert(head.format.end(), b.begin() + ptrdiff_t(from), b.begin() + ptrdiff_t(to));
    };
    if (!have(12))
        return head;
    if (is(0, ".snd") || is(0, "dns.")) {
        head.little = is(0, "dns.");
        if (!have(24))
            return head;
        const uint32_t offset = word(4, head.little);
        if (offset < 24 || !have(offset))
            return head;
        head.audioBytes = length(word(8, head.little));
        head.format = b;
        head.found = true;
        return head;
    }
    const bool riff = (is(0, "RIFF") || is(0, "RF64")) && is(8, "WAVE");
    const bool aiff = is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC"));
    if (!riff && !aiff)
        return head;
    head.little = riff;
    keep(0, 12);
    bool format = false;
    bool ds64 = false;
    uint64_t largeData = kUnknownLength;
    for (uint64_t at = 12;;) {
        if (!have(at + 8))
            return head;
        const uint32_t size = word(size_t(at) + 4, riff);
        if (riff && is(size_t(at), "data")) {
            if (!format)
                return head;
            // RF64: the size is the ds64 chunk's, whatever the data chunk's own says.
            if (is(0, "RF64") && ds64)
                head.audioBytes = largeData >= (uint64_t(1) << 62) ? kUnknownLength : length(largeData);
            else
                head.audioBytes = is(0, "RF64") && size == 0xFFFFFFFFu ? kUnknownLength : length(size);
            keep(at, at + 8);
            head.found = true;
            return head;
        }
        if (aiff && is(size_t(at), "SSND")) {
            if (!format)
                return head;
            // The samples start `offset` bytes into the chunk's data.
            if (!have(at + 16) || !have(at + 16 + word(size_t(at) + 8, false)))
                return head;
            const uint64_t before = 8 + uint64_t(word(size_t(at) + 8, false));
            // A size that cannot hold the chunk's own fields says nothing of the audio.
            head.audioBytes = IsStreamMark(size) || size < 8 ? kUnknownLength : size > before ? size - before : 0;
            keep(at, at + 16);
            // libsndfile is given the samples' start right after the fields.
            std::fill(head.format.end() - 8, head.format.end() - 4, 0);
            head.found = true;
            return head;
        }
        const uint64_t next = at + 8 + uint64_t(size) + (size & 1);
        if (!have(next))
            return head;
        if ((riff && is(size_t(at), "fmt ")) || (aiff && is(size_t(at), "COMM")))
            format = true;
        if ((riff && (is(size_t(at), "fmt ") || is(size_t(at), "ds64"))) ||
            (aiff && (is(size_t(at), "COMM") || is(size_t(at), "CHAN"))))
            keep(at, next);
        if (riff && is(size_t(at), "ds64") && size >= 16) {
            const uint64_t low = word(size_t(at) + 16, true), high = word(size_t(at) + 20, true);
            largeData = low | high << 32;
            ds64 = true;
        }
        at = next;
    }
}

// A stream's header given to libsndfile as a file.
struct SMemoryFile
{
    const std::vector<unsigned char>* bytes = nullptr;
    sf_count_t at = 0;
};

sf_count_t MemoryLength(void* user)
{
    return sf_count_t(static_cast<SMemoryFile*>(user)->bytes->size());
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<SMemoryFile*>(user);
    const sf_count_t from = whence == SEEK_CUR ? file->at : whence == SEEK_END ? MemoryLength(user) : 0;
    if (from + offset < 0)
        return -1;
    file->at = from + offset;
    return file->at;
}

sf_count_t MemoryRead(void* to, sf_count_t bytes, void* user)
{
    auto* file = static_cast<SMemoryFile*>(user);
    const sf_count_t size = MemoryLength(user);
    const sf_count_t n = std::max<sf_count_t>(0, std::min(bytes, size - file->at));
    if (n > 0)
        std::memcpy(to, file->bytes->data() + file->at, size_t(n));
    file->at += n;
    return n;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t MemoryTell(void* user)
{
    return static_cast<SMemoryFile*>(user)->at;
}


bool IsSeekable(int descriptor)
{
    struct stat st;
    return fstat(descriptor, &st) == 0 && S_ISREG(st.st_mode) && lseek(descriptor, 0, SEEK_CUR) >= 0;
}

// The sample rate a WAV or AIFF header gives, read from its first bytes: -1
// when the file is neither or the rate is not found. libsndfile refuses a rate
// of 0 with a message of its own.
double HeaderSampleRate(const unsigned char* header, ssize_t n)
{
    if (n < 12)
        return -1.0;
    const bool riff = (std::memcmp(header, "RIFF", 4) == 0 || std::memcmp(header, "RF64", 4) == 0) &&
                      std::memcmp(header + 8, "WAVE", 4) == 0;
    const bool aiff = std::memcmp(header, "FORM", 4) == 0 &&
                      (std::memcmp(header + 8, "AIFF", 4) == 0 || std::memcmp(header + 8, "AIFC", 4) == 0);
    for (ssize_t p = 12; p + 8 <= n;) {
        const unsigned char* c = header + p;
        const uint32_t size = riff ? uint32_t(c[4]) | uint32_t(c[5]) << 8 | uint32_t(c[6]) << 16 | uint32_t(c[7]) << 24
                                   : uint32_t(c[4]) << 24 | uint32_t(c[5]) << 16 | uint32_t(c[6]) << 8 | uint32_t(c[7]);
        if (riff && std::memcmp(c, "fmt ", 4) == 0 && p + 16 <= n)
            return double(uint32_t(c[12]) | uint32_t(c[13]) << 8 | uint32_t(c[14]) << 16 | uint32_t(c[15]) << 24);
        if (aiff && std::memcmp(c, "COMM", 4) == 0 && p + 26 <= n) {
            // An 80-bit extended number: sign and exponent, then a 64-bit mantissa.
            const int exponent = (int(c[16] & 0x7F) << 8 | c[17]) - 16383 - 63;
            uint64_t mantissa = 0;
            for (int i = 0; i < 8; ++i)
                mantissa = mantissa << 8 | c[18 + i];
            return mantissa == 0 ? 0.0 : std::ldexp(double(mantissa), exponent);
        }
        if (!riff && !aiff)
            return -1.0;
        p += 8 + ssize_t(size) + ssize_t(size & 1);
    }
    return -1.0;
}

bool PWriteAll(int descriptor, const char* data, size_t size, uint64_t offset)
{
    for (size_t done = 0; done < size;) {
        const ssize_t n = pwrite(descriptor, data + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- source --

// Input whose audio is read here: its header for libsndfile, and how much
// audio is still to come.
struct CAudioSource::SStream
{
    SStreamHead head;
    SMemoryFile file;
    int descriptor = -1;
    bool ownsDescriptor = false;
    uint64_t left = kUnknownLength;
    uint64_t received = 0;
    int sampleBytes = 0;
    int subtype = 0;
    bool ended = false;

    SStream() = default;
    SStream(const SStream&) = delete;
    SStream& operator=(const SStream&) = delete;
    ~SStream()
    {
        if (ownsDescriptor)
            close(descriptor);
    }
};

namespace {

// The first bytes libsndfile is asked about when a stream is neither read
// here nor known otherwise: as many as any of its formats needs to be told.
constexpr size_t kProbeBytes = 64 * 1024;

// Whether libsndfile knows no format that starts with `bytes`, the first of
// a longer input: its reason then goes to `why`. Formats told by more than
// the first bytes (an ID3 tag's length before MPEG audio, HTK's by the
// file's length) count as known.
//
// libsndfile takes bytes it knows no format for as the audio of an SD2 file
// whose resource fork lies beside the file; for an input it has no name for
// (a descriptor, memory), "beside" is the current folder ("._", a stray
// ".AppleDouble"), so that random bytes became SD2 audio there. It looks for
// a fork only in an input of some length: the probe's has none.
sf_count_t NoLength(void*)
{
    return 0;
}

bool IsUnknownFormat(const std::vector<unsigned char>& bytes, std::string& why)
{
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "ID3", 3) == 0)
        return false;
    if (bytes.size() >= 12 && bytes[8] == 0 && bytes[9] == 2 && bytes[10] == 0 && bytes[11] == 0)
        return false;
    static SF_VIRTUAL_IO memory = {NoLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
    SMemoryFile file;
    file.bytes = &bytes;
    SF_INFO info = {};
    // A decoder trying a cut-short start prints its complaints: they are not the user's.
    const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int quiet = saved >= 0 ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    if (quiet >= 0)
        dup2(quiet, STDERR_FILENO);
    SNDFILE* probe = sf_open_virtual(&memory, SFM_READ, &info, &file);
    const int error = probe ? SF_ERR_NO_ERROR : sf_error(nullptr);
    why = probe ? std::string() : sf_strerror(nullptr);
    if (probe)
        sf_close(probe);
    if (quiet >= 0) {
        dup2(saved, STDERR_FILENO);
        close(quiet);
    }
    if (saved >= 0)
        close(saved);
    return error == SF_ERR_UNRECOGNISED_FORMAT;
}

// Up to `most` bytes of `file` from `at`.
std::vector<unsigned char> FirstBytes(int file, off_t at, size_t most)
{
    std::vector<unsigned char> bytes(most);
    size_t got = 0;
    while (got < most) {
        const ssize_t n = pread(file, bytes.data() + got, most - got, at + off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    bytes.resize(got);
    return bytes;
}

// Whether `path` has a resource fork of its own beside it, where libsndfile
// looks for an SD2 file's: "._NAME" or ".AppleDouble/NAME" in its folder.
bool HasOwnResourceFork(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return false;
    struct stat st;
    for (const std::string& fork : {folder + "._" + name, folder + ".AppleDouble/" + name})
        if (stat(fork.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return true;
    return false;
}

} // namespace

CAudioSource::CAudioSource(const std::string& path)
    : m_name(path == "-" ? std::string("standard input") : Quoted(path))
{
    int descriptor = STDIN_FILENO;
    if (path == "-") {
        if (StandardInputIsClosed())
            throw CFailure("cannot read standard input: it is closed");
        if (isatty(STDIN_FILENO))
            throw CFailure("cannot read standard input: it is a terminal (give a file, or pipe the audio in)");
    } else {
        descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            throw CFailure("cannot read " + m_name + ": " + std::strerror(errno));
    }
    // A file, standard input redirected from one, a pipe and a device are
    // read by the same code: the header's sizes the same way, the audio of
    // plain samples here, any other by libsndfile from a file (a stream's
    // copy). Only a stream's length is known at its end alone.
    auto stream = std::make_unique<SStream>();
    stream->descriptor = descriptor;
    stream->ownsDescriptor = path != "-";
    const bool seekable = IsSeekable(descriptor);
    const off_t start = seekable ? lseek(descriptor, 0, SEEK_CUR) : 0;
    stream->head = ReadStreamHead(descriptor, m_name);
    const SStreamHead& head = stream->head;
    const uint64_t audioAt = head.bytes.size();
    SF_INFO info = {};
    const auto refuse = [this](const std::string& why, double rate) {
        if (m_file)
            sf_close(m_file);
        m_file = nullptr;
        if (rate == 0.0)
            throw CFailure("cannot use " + m_name + ": its header gives a sample rate of 0 Hz (1000 to 768000 Hz are "
                           "taken)");
        throw CFailure("cannot read " + m_name + ": " + why);
    };
    if (head.found) {
        static SF_VIRTUAL_IO memory = {MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
        stream->file.bytes = &stream->head.format;
        m_file = sf_open_virtual(&memory, SFM_READ, &info, &stream->file);
        if (!m_file)
            refuse(sf_strerror(nullptr), HeaderSampleRate(head.format.data(), ssize_t(head.format.size())));
        stream->sampleBytes = StreamedSampleBytes(info.format);
        if (stream->sampleBytes == 0) {
            sf_close(m_file);
            m_file = nullptr;
            info = SF_INFO();
        }
    }
    if (stream->sampleBytes > 0) {
        stream->subtype = info.format & SF_FORMAT_SUBMASK;
        stream->left = head.audioBytes;
        if (seekable) {
            // A file holds what it holds: the audio ends with it, as a stream's does.
            struct stat st;
            const uint64_t size = fstat(descriptor, &st) == 0 ? uint64_t(st.st_size) : 0;
            const uint64_t at = uint64_t(start) + audioAt;
            stream->left = std::min(stream->left, size > at ? size - at : 0);
        }
        m_stream = std::move(stream);
    } else {
        // libsndfile reads the input as a file: this one from its start, or a
        // copy of a stream whose format it knows. A stream no reader knows is
        // refused from its first bytes, with what a file of them is told.
        int file = -1;
        if (seekable) {
            if (lseek(descriptor, start, SEEK_SET) < 0)
                refuse(std::strerror(errno), -1.0);
            file = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
        } else {
            std::vector<unsigned char>& bytes = stream->head.bytes;
            if (!head.found && bytes.size() < kProbeBytes) {
                const size_t had = bytes.size();
                bytes.resize(kProbeBytes);
                const ssize_t got = ReadFull(descriptor, bytes.data() + had, kProbeBytes - had);
                if (got < 0)
                    refuse(std::strerror(errno), -1.0);
                bytes.resize(had + size_t(got));
            }
            std::string why;
            // An input shorter than that is copied and told as a file is.
            if (!head.found && bytes.size() >= kProbeBytes && IsUnknownFormat(bytes, why))
                refuse(why, -1.0);
            file = CopyInput(descriptor, m_name, bytes);
        }
        if (file < 0)
            refuse(std::strerror(errno), -1.0);
        // The file's first bytes, the same for a file and a stream's copy:
        // what it is told when refused comes from them alone.
        const off_t fileStart = seekable ? start : 0;
        const std::vector<unsigned char> first = FirstBytes(file, fileStart, std::max(kProbeBytes, head.bytes.size()));
        // The header's sizes as read here, against what the file holds.
        struct stat st;
        if (head.found && head.audioBytes != kUnknownLength && fstat(file, &st) == 0) {
            const uint64_t at = uint64_t(fileStart) + audioAt;
            const uint64_t size = uint64_t(st.st_size);
            m_headerTooLong = (size > at ? size - at : 0) < head.audioBytes;
        }
        // Bytes no format is known for are no audio, whatever lies in the
        // current folder; a file by name with its own resource fork beside
        // it is an SD2 file, which libsndfile reads by that name.
        std::string why;
        const bool unknown = IsUnknownFormat(first, why);
        const bool forked = unknown && path != "-" && HasOwnResourceFork(path);
        if (unknown && !forked) {
            close(file);
            refuse(why, -1.0);
        }
        if (forked) {
            close(file);
            m_file = sf_open(path.c_str(), SFM_READ, &info);
        } else {
            // libsndfile closes what it was given, also when it refuses it.
            m_file = sf_open_fd(file, SFM_READ, &info, SF_TRUE);
        }
        // SD2 has no header of its own: by a descriptor it is only ever a
        // resource fork that is not this input's.
        if (m_file && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_SD2 && !forked)
            refuse(sf_error_number(SF_ERR_UNRECOGNISED_FORMAT), -1.0);
        if (!m_file)
            refuse(sf_strerror(nullptr), HeaderSampleRate(first.data(), ssize_t(first.size())));
    }
    if (info.channels < 1)
        refuse("it has no channels", -1.0);
    if (!(info.samplerate >= kMinSampleRate && info.samplerate <= kMaxSampleRate)) {
        sf_close(m_file);
        m_file = nullptr;
        throw CFailure("cannot use " + m_name + ": its sample rate of " + std::to_string(info.samplerate) +
                       " Hz is outside 1000 to 768000 Hz");
    }
    m_channels = info.channels;
    m_rate = info.samplerate;
    m_wholeNumbers = IsWholeNumberPcm(info.format);
    m_rawWidth = RawPcmWidth(info.format);
    // Raw bytes come in the file's order: whether that is little-endian.
    if (m_rawWidth > 0 || m_stream)
        m_rawLittle = (sf_command(m_file, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE) !=
                      (std::endian::native == std::endian::little);
    if (m_stream) {
        // A stream's header may announce any length: only a file's end is
        // known before it comes. What the header announces still names a
        // stream that ends short of it, and sizes the output as the same
        // file's length would.
        const uint64_t frameBytes = uint64_t(m_channels) * uint64_t(m_stream->sampleBytes);
        if (seekable)
            m_frames = int64_t(m_stream->left / frameBytes);
        if (m_stream->head.audioBytes != kUnknownLength)
            m_announced = int64_t(m_stream->head.audioBytes / frameBytes);
    } else {
        m_frames = std::max<sf_count_t>(info.frames, 0);
    }
    std::vector<int> map(static_cast<size_t>(m_channels));
    if (sf_command(m_file, SFC_GET_CHANNEL_MAP_INFO, map.data(), int(map.size() * sizeof(int))) == SF_TRUE)
        m_channelMap = std::move(map);
}

CAudioSource::CAudioSource()
    : m_name("the test tone")
    , m_channels(2)
    , m_rate(kToneRate)
    , m_frames(kToneFrames)
{
}

CAudioSource::~CAudioSource()
{
    if (m_file)
        sf_close(m_file);
}

int CAudioSource::ReadStream(float* interleaved, int frames)
{
    SStream& stream = *m_stream;
    const size_t width = size_t(stream.sampleBytes);
    const size_t frameBytes = size_t(m_channels) * width;
    uint64_t want = uint64_t(std::max(frames, 0)) * frameBytes;
    if (stream.left != kUnknownLength)
        want = std::min(want, stream.left);
    if (stream.ended || want == 0)
        return 0;
    // A spare word past the samples: 24-bit samples are loaded 32 bits at a time.
    m_integers.resize(size_t(want) / sizeof(int32_t) + 2);
    auto* raw = reinterpret_cast<unsigned char*>(m_integers.data());
    const ssize_t got = ReadFull(stream.descriptor, raw, size_t(want));
    if (got < 0)
        throw CFailure("cannot read " + m_name + " after " + std::to_string(m_read) +
                       " frames: " + std::strerror(errno));
    // The stream ends with its bytes; a partial frame at its end is no frame.
    stream.ended = uint64_t(got) < want;
    stream.received += uint64_t(got);
    if (stream.left != kUnknownLength)
        stream.left -= uint64_t(got);
    const size_t n = size_t(got) / frameBytes;
    const size_t count = n * size_t(m_channels);
    const bool little = stream.head.little;
    const bool swap = little != (std::endian::native == std::endian::little);
    switch (stream.subtype) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8: {
        const unsigned char flip = stream.subtype == SF_FORMAT_PCM_U8 ? 0x80 : 0;
        for (size_t i = 0; i < count; ++i)
            interleaved[i] = float(int8_t(raw[i] ^ flip)) * (1.0f / 128.0f);
        break;
    }
    case SF_FORMAT_FLOAT:
        for (size_t i = 0; i < count; ++i) {
            uint32_t v;
            std::memcpy(&v, raw + 4 * i, 4);
            v = swap ? __builtin_bswap32(v) : v;
            std::memcpy(&interleaved[i], &v, 4);
        }
        break;
    case SF_FORMAT_DOUBLE:
        for (size_t i = 0; i < count; ++i) {
            uint64_t v;
            std::memcpy(&v, raw + 8 * i, 8);
            v = swap ? __builtin_bswap64(v) : v;
            double d;
            std::memcpy(&d, &v, 8);
            interleaved[i] = float(d);
        }
        break;
    default:
        RawPcmToFloats(m_integers.data(), int(width), m_rawLittle, interleaved, count);
        break;
    }
    m_read += int64_t(n);
    return int(n);
}

int CAudioSource::Read(float* interleaved, int frames)
{
    if (m_stream)
        return ReadStream(interleaved, frames);
    if (!m_file) {
        const int n = int(std::min<int64_t>(frames, kToneFrames - m_read));
        for (int i = 0; i < n; ++i) {
            const float v = kToneLevel * float(std::sin(2.0 * M_PI * 440.0 * double(m_read + i) / kToneRate));
            for (int c = 0; c < m_channels; ++c)
                interleaved[size_t(i) * size_t(m_channels) + size_t(c)] = v;
        }
        m_read += n;
        return n;
    }
    sf_count_t n;
    if (m_rawWidth > 0) {
        const size_t frameBytes = size_t(m_channels) * size_t(m_rawWidth);
        const size_t bytes = size_t(std::max(frames, 0)) * frameBytes;
        // A spare word past the samples: 24-bit samples are loaded 32 bits at a time.
        m_integers.resize(bytes / sizeof(int32_t) + 1);
        const sf_count_t got = sf_read_raw(m_file, m_integers.data(), sf_count_t(bytes));
        n = got > 0 ? got / sf_count_t(frameBytes) : got;
        if (n > 0)
            RawPcmToFloats(m_integers.data(), m_rawWidth, m_rawLittle, interleaved, size_t(n) * size_t(m_channels));
    } else if (m_wholeNumbers) {
        m_integers.resize(size_t(std::max(frames, 0)) * size_t(m_channels));
        n = sf_readf_int(m_file, m_integers.data(), frames);
        if (n > 0)
            WholeNumbersToFloats(m_integers.data(), interleaved, size_t(n) * size_t(m_channels));
    } else {
        n = sf_readf_float(m_file, interleaved, frames);
    }
    if (n < 0 || sf_error(m_file) != SF_ERR_NO_ERROR)
        throw CFailure("cannot read " + m_name + " after " + std::to_string(m_read) +
                       " frames: " + sf_strerror(m_file));
    m_read += n;
    return int(n);
}

std::string CAudioSource::GetShortfall() const
{
    if (m_headerTooLong)
        return "its header announces more audio than the file holds";
    // The header is held to the input's bytes, a file's and a stream's
    // alike: also a partial last frame.
    if (m_stream)
        return m_stream->head.audioBytes != kUnknownLength && m_stream->received < m_stream->head.audioBytes
                   ? "its header announces more audio than the file holds"
                   : std::string();
    // libsndfile decoded less than it found the length of.
    if (m_frames >= 0 && m_read < m_frames)
        return "its header announces more audio than the file holds";
    return std::string();
}

// ---------------------------------------------------------------- target --

CAudioTarget::CAudioTarget(const std::string& path)
    : m_path(path)
    , m_name(path == "-" ? std::string("standard output") : Quoted(path))
{
}

CAudioTarget::~CAudioTarget()
{
    if (m_file)
        sf_close(m_file);
    if (m_descriptor >= 0)
        close(m_descriptor);
    if (!m_temporary.empty() && !m_committed && !m_unnamed) {
        unlink(m_temporary.c_str());
        SetPending(std::string());
    }
}

void CAudioTarget::Fail(const std::string& what, const std::string& reason) const
{
    throw CFailure("cannot " + what + " " + m_name + ": " + reason);
}

void CAudioTarget::Open(int channels, double rate, int64_t frames, const std::vector<int>& channelMap, int64_t expected)
{
    const int64_t sized = frames >= 0 ? frames : expected;
    m_channels = channels;
    if (m_path == "-") {
        const int output = STDOUT_FILENO;
        struct stat st;
        const bool file = fstat(output, &st) == 0 && S_ISREG(st.st_mode);
        const bool appending = (fcntl(output, F_GETFL) & O_APPEND) != 0;
        if (RelayActive() ? RelayedOutputIsFile() : file && !appending && lseek(output, 0, SEEK_CUR) == 0) {
            // Redirected to a file: it can be completed in place.
            OpenFile(output, channels, rate, channelMap, sized);
            return;
        }
        Velk::Audio::Wav::SFormat format;
        format.channels = uint32_t(channels);
        format.sampleRate = uint32_t(rate);
        format.bitsPerSample = 32;
        // An unknown length announces the most a WAV header can; readers stop at the end of the stream.
        const uint64_t most = (0xFFFFFFFFull - 36) / 4 / uint64_t(channels) * uint64_t(channels);
        const uint64_t samples = frames >= 0 ? uint64_t(frames) * uint64_t(channels) : most;
        m_knownLength = frames >= 0 && samples <= most;
        if (!Velk::Audio::Wav::InitWrite(&m_stream, format, m_knownLength ? samples : most, true, WriteToDescriptor,
                                         nullptr, &m_streamError, nullptr))
            Fail("write to", m_streamError ? std::strerror(m_streamError) : "the format is not supported");
        return;
    }

    m_target = ResolveOutputPath(m_path);
    const size_t slash = m_target.find_last_of('/');
    m_folder = slash == std::string::npos ? "." : m_target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    m_pattern = (slash == std::string::npos ? std::string() : m_folder) + "." + base + ".XXXXXX";
    // The result gets the mode of the file it replaces, or the usual one of a new file.
    struct stat st;
    if (stat(m_target.c_str(), &st) == 0) {
        m_mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        m_mode = 0666 & ~mask;
    }
    MakeTemporary();
    // A length not known before the end (a streamed input) is written as a
    // WAV file until its data reaches the size at which a known length is
    // written as RF64; from there it is, so that the output is the same
    // file as from the same input with its length known.
    m_provisional = frames < 0;
    m_rate = rate;
    m_channelMap = channelMap;
    OpenFile(m_descriptor, channels, rate, channelMap, m_provisional ? 0 : frames);
}

void CAudioTarget::MakeTemporary()
{
    m_temporary = m_pattern;
    // A file without a name until Commit links it in: whatever ends the run
    // before (a plug-in, a kill), nothing is left to clean. A file system
    // without such files (or a system without /proc to link one through)
    // gets a named one, removed when the run fails.
    m_descriptor = access("/proc/self/fd", X_OK) == 0 ? open(m_folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)
                                                      : -1;
    m_unnamed = m_descriptor >= 0;
    if (!m_unnamed && !MakeUnderFreeName([this](const std::string& name) {
            m_descriptor = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            return m_descriptor >= 0;
        }))
        Fail("create a file beside", std::strerror(errno));
    if (fchmod(m_descriptor, m_mode) != 0)
        Fail("write", std::strerror(errno));
}

void CAudioTarget::MoveToRF64()
{
    m_provisional = false;
    // The WAV file so far is completed, and its data copied after the header
    // of a new RF64 file, through the same float writing as the rest.
    const int closed = sf_close(m_file);
    m_file = nullptr;
    if (closed != 0)
        Fail("write", SndfileWhy(nullptr, closed));
    const int old = m_descriptor;
    struct SClose
    {
        int fd;
        ~SClose() { close(fd); }
    } closeOld {old};
    m_descriptor = -1;
    uint64_t dataAt = 0;
    {
        unsigned char header[4096];
        const ssize_t n = pread(old, header, sizeof header, 0);
        for (ssize_t p = 12; p + 8 <= n; ) {
            uint32_t size = 0;
            std::memcpy(&size, header + p + 4, 4);
            if (std::memcmp(header + p, "data", 4) == 0) {
                dataAt = uint64_t(p + 8);
                break;
            }
            p += 8 + ssize_t(size) + ssize_t(size & 1);
        }
        if (dataAt == 0)
            Fail("write", "its data chunk was not found");
    }
    // A named temporary's name goes first: the descriptor still reads it, and
    // only the new name is left to remove.
    if (!m_unnamed) {
        unlink(m_temporary.c_str());
        SetPending(std::string());
    }
    MakeTemporary();
    OpenFile(m_descriptor, m_channels, m_rate, m_channelMap, -1);
    const size_t frameBytes = size_t(m_channels) * sizeof(float);
    std::vector<float> buffer(std::max<size_t>(1, (size_t(1) << 20) / frameBytes) * size_t(m_channels));
    for (uint64_t done = 0; done < m_dataBytes;) {
        const size_t want = size_t(std::min<uint64_t>(buffer.size() * sizeof(float), m_dataBytes - done));
        const ssize_t n = pread(old, buffer.data(), want, off_t(dataAt + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || size_t(n) % frameBytes != 0)
            Fail("write", n < 0 ? std::strerror(errno) : "its data could not be read back");
        const sf_count_t frames = sf_count_t(size_t(n) / frameBytes);
        if (sf_writef_float(m_file, buffer.data(), frames) != frames)
            Fail("write", SndfileWhy(m_file));
        done += uint64_t(n);
    }
}

void CAudioTarget::OpenFile(int descriptor, int channels, double rate, const std::vector<int>& channelMap,
                            int64_t frames)
{
    SF_INFO info = {};
    info.channels = channels;
    info.samplerate = int(rate);
    // A length known to stay well inside 4 GiB is written as WAV, which
    // libsndfile keeps without a PEAK chunk (nor the time spent on it); any
    // other as RF64, which turns into a plain WAV file at close unless the
    // data outgrows 4 GiB.
    const bool small = frames >= 0 && uint64_t(frames) * uint64_t(channels) * 4u < kLargestWavData;
    info.format = (small ? SF_FORMAT_WAV : SF_FORMAT_RF64) | SF_FORMAT_FLOAT;
    if (IsStandardOutput() && RelayActive()) {
        static SF_VIRTUAL_IO relayed = {RelayedLength, RelayedSeek, RelayedRead, RelayedWrite, RelayedTell};
        m_file = sf_open_virtual(&relayed, SFM_WRITE, &info, &m_relayedFile);
    } else {
        m_file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
    }
    if (!m_file)
        Fail("write", sf_strerror(nullptr));
    sf_command(m_file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    sf_command(m_file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    if (!channelMap.empty())
        sf_command(m_file, SFC_SET_CHANNEL_MAP_INFO, const_cast<int*>(channelMap.data()),
                   int(channelMap.size() * sizeof(int)));
}

void CAudioTarget::Write(const float* interleaved, int frames)
{
    if (frames <= 0)
        return;
    if (!m_sent && IsStandardOutput()) {
        // From here on a failure cuts the output short: it cannot be taken back.
        m_sent = true;
        WriteStatus("O");
    }
    if (m_file) {
        const uint64_t bytes = uint64_t(frames) * uint64_t(m_channels) * sizeof(float);
        if (m_provisional && m_dataBytes + bytes >= kLargestWavData)
            MoveToRF64();
        errno = 0;
        if (sf_writef_float(m_file, interleaved, frames) != frames)
            Fail("write", SndfileWhy(m_file));
        m_dataBytes += bytes;
        return;
    }
    if (Velk::Audio::Wav::WritePCMFrames(&m_stream, uint64_t(frames), interleaved) != uint64_t(frames))
        Fail("write to", std::strerror(m_streamError ? m_streamError : EIO));
}

void CAudioTarget::Commit()
{
    if (m_stream.write) {
        const int result = Velk::Audio::Wav::Uninit(&m_stream);
        m_stream = Velk::Audio::Wav::CWriter();
        if (RelayActive() && !RelayFlush() && !m_streamError)
            m_streamError = errno ? errno : EPIPE;
        // A stream of unknown length ends short of its header by design.
        if (m_streamError || (m_knownLength && result != Velk::Audio::Wav::kSuccess))
            Fail("write to", m_streamError ? std::strerror(m_streamError) : "fewer frames than announced");
        return;
    }
    if (!m_file)
        return;
    errno = 0;
    const int closed = sf_close(m_file);
    m_file = nullptr;
    if (closed != 0)
        Fail("write", SndfileWhy(nullptr, closed));
    if (IsStandardOutput() && RelayActive()) {
        // velk-host completes the file it writes.
        if (!RelayWrite('C', 0, nullptr, 0))
            Fail("write", std::strerror(errno));
        return;
    }
    ClearPeakTime(m_descriptor >= 0 ? m_descriptor : STDOUT_FILENO);
    if (m_descriptor < 0) {
        if (fsync(STDOUT_FILENO) != 0 && errno != EINVAL)
            Fail("write", std::strerror(errno));
        return;
    }
    if (fsync(m_descriptor) != 0)
        Fail("write", std::strerror(errno));
    // A run whose velk-host has gone (killed) places nothing.
    if (s_watcher > 0 && getppid() != s_watcher)
        Fail("replace", "velk-host has ended");
    if (m_unnamed)
        LinkBeside(m_descriptor);
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    // A named temporary is removed by the destructor; a linked one here.
    if (close(descriptor) != 0) {
        const int error = errno;
        if (m_unnamed) {
            unlink(m_temporary.c_str());
            SetPending(std::string());
        }
        Fail("write", std::strerror(error));
    }
    if (rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        const int error = errno;
        if (m_unnamed) {
            unlink(m_temporary.c_str());
            SetPending(std::string());
        }
        Fail("replace", std::strerror(error));
    }
    m_committed = true;
    SetPending(std::string());
}

bool CAudioTarget::MakeUnderFreeName(const std::function<bool(const std::string&)>& make)
{
    const std::string pattern = m_temporary;
    for (int attempt = 0;; ++attempt) {
        m_temporary = pattern;
        uint64_t bits = 0;
        if (getrandom(&bits, sizeof bits, 0) != sizeof bits)
            bits = uint64_t(getpid()) * 2654435761u + uint64_t(attempt);
        static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        for (size_t i = m_temporary.size() - 6; i < m_temporary.size(); ++i, bits /= 62)
            m_temporary[i] = kLetters[bits % 62];
        // Named before it exists: whatever ends the run from here on removes it.
        SetPending(m_temporary);
        if (make(m_temporary))
            return true;
        const int error = errno;
        SetPending(std::string());
        if (error != EEXIST || attempt >= 100) {
            m_temporary = pattern;
            errno = error;
            return false;
        }
    }
}

void CAudioTarget::LinkBeside(int descriptor)
{
    // A name cannot be linked over an existing one: the file gets a free
    // temporary name, which rename then moves over the target.
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    if (!MakeUnderFreeName([&link](const std::string& name) {
            return linkat(AT_FDCWD, link.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
        }))
        Fail("replace", std::strerror(errno));
}

void InstallSignalHandlers()
{
    stack_t current = {};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t ours = {};
        ours.ss_sp = s_alternateStack;
        ours.ss_size = sizeof s_alternateStack;
        sigaltstack(&ours, nullptr);
    }
    struct sigaction action = {};
    action.sa_handler = RemovePendingAndEnd;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kEndingSignals) {
        // A signal ignored by whoever started us (nohup) stays ignored.
        struct sigaction& previous = s_previous[signalNumber];
        if (sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signalNumber, &action, nullptr);
    }
    // Past the file size limit, a write fails with EFBIG and is reported.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader that has gone is a failed write (EPIPE), reported as such: an
    // output already placed stays so, and the status is ours, not the signal's.
    std::signal(SIGPIPE, SIG_IGN);
    // Stopped and continued (Ctrl-Z, fg), velk-host continues the plug-in's
    // process, which its warden stopped with it.
    struct sigaction resume = {};
    resume.sa_handler = ContinueWatchedRun;
    resume.sa_flags = SA_RESTART;
    sigemptyset(&resume.sa_mask);
    sigaction(SIGCONT, &resume, nullptr);
}

int RunWatched(const std::string& command, const std::function<int()>& run, bool keepInput)
{
    // The run ends with velk-host, however that ends (killed included), and
    // whatever the plug-in does with its signals: the kernel sends SIGKILL.
    // Its output has no name until complete, so nothing is left behind.
    // Where a named temporary must be used, its name is shared with this process.
    void* shared = mmap(nullptr, sizeof(SPending), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return run();
    s_pending = new (shared) SPending();
    AdoptOrphans();
    SChildProcess child = ForkTiedChild(SIGKILL, true, keepInput);
    if (child.pid < 0) {
        s_pending = &s_ownPending;
        munmap(shared, sizeof(SPending));
        return run();
    }
    if (child.pid == 0) {
        s_statusDescriptor = child.channel;
        s_watcher = child.parent;
        // The run's own verdict, told before its message is printed: an exit
        // status without one comes from something else (a plug-in's exit()).
        int code = kExitFailure;
        try {
            code = run();
        } catch (const CUsageError&) {
            RelayFlush();
            WriteStatus("V" + std::to_string(int(kExitUsage)));
            throw;
        } catch (...) {
            // What was made before the failure goes out, cut short.
            RelayFlush();
            WriteStatus("V" + std::to_string(int(kExitFailure)));
            throw;
        }
        RelayFlush();
        WriteStatus("V" + std::to_string(code));
        std::fflush(OwnOutput());
        std::fflush(SummaryBesideAudio());
        return code;
    }
    SetChildGroupToEnd(child.pid);
    s_watchedRun = child.pid;
    bool finished = false, sent = false, leakCheck = false;
    int verdict = -1;
    // What the run has for standard output, written here: nothing of the
    // plug-in's process reaches it once velk-host has gone. Text after the
    // run is over is its summary: a failure to write it loses only that.
    int writeError = 0, summaryError = 0;
    bool over = false, wroteAudio = false;
    // Where standard output's bytes end, and the summary held until the run
    // is known to have succeeded (it says so).
    uint64_t streamEnd = 0;
    std::string heldSummary;
    constexpr size_t kMostHeldSummary = size_t(1) << 20;
    std::string strayLine;
    const FRecord relay = [&](char kind, uint64_t offset, const char* data, size_t bytes) {
        if (kind == 'E') {
            heldSummary.append(data, std::min(bytes, kMostHeldSummary - std::min(kMostHeldSummary, heldSummary.size())));
            return;
        }
        if (writeError)
            return;
        bool written = true;
        if (kind == 'F') {
            over = true;
        } else if (kind == 'C') {
            ClearPeakTime(STDOUT_FILENO);
            written = fsync(STDOUT_FILENO) == 0 || errno == EINVAL;
            // As a writer that wrote it in order would leave it.
            lseek(STDOUT_FILENO, 0, SEEK_END);
        } else if (kind == 'T' && over) {
            if (!summaryError && !WriteAll(STDOUT_FILENO, data, bytes))
                summaryError = errno ? errno : EIO;
        } else if (kind == 'A' || kind == 'T') {
            written = offset == kAppend ? WriteAll(STDOUT_FILENO, data, bytes)
                                        : PWriteAll(STDOUT_FILENO, data, bytes, offset);
            wroteAudio = wroteAudio || (kind == 'A' && bytes > 0);
            if (written)
                streamEnd = offset == kAppend ? streamEnd + bytes : std::max<uint64_t>(streamEnd, offset + bytes);
        }
        if (!written) {
            writeError = errno ? errno : EIO;
            kill(-child.pid, SIGKILL);
        }
    };
    std::string malformed;
    FollowChild(child, 0, [&](const std::string& line) {
        if (line == "F") {
            finished = true;
        } else if (line == "K" || line == "k") {
            leakCheck = line == "K";
        } else if (line == "O") {
            sent = true;
        } else if (line.size() > 1 && line[0] == 'V' && line.find_first_not_of("0123456789", 1) == std::string::npos &&
                   line.size() < 6) {
            verdict = std::atoi(line.c_str() + 1);
        } else if (strayLine.empty()) {
            strayLine = line.empty() ? std::string(" ") : line;
        }
    }, relay, &malformed);
    // Bytes on the relay or the status pipe that are none of the run's: the
    // plug-in wrote into descriptors that are not its own. Nothing it sent
    // can be trusted, nor its output placed.
    if (malformed.empty() && !strayLine.empty()) {
        std::string shown;
        for (const char c : strayLine.substr(0, 40))
            shown += (c >= 0x20 && c < 0x7F) ? c : '?';
        malformed = "a status line '" + shown + (strayLine.size() > 40 ? "...'" : "'");
    }
    if (!malformed.empty())
        kill(-child.pid, SIGKILL);
    const int result = EndChild(child.pid);
    // What left the child's group came to velk-host when the child ended.
    EndAdoptedNow();
    // What the run could not clean up after (a crash) is removed here.
    RemovePending();
    s_watchedRun = 0;
    s_pending = &s_ownPending;
    munmap(shared, sizeof(SPending));
    // What is true of standard output's stream: the bytes that reached it.
    const std::string streamCut = streamEnd > 0 ? "the output sent to standard output is cut short after " +
                                                      std::to_string(streamEnd) + " bytes"
                                                : "nothing was written to standard output";
    const std::string loss = sent ? streamCut : "nothing was written";
    if (!malformed.empty()) {
        // A file the run placed stays; a stream stops where velk-host stopped
        // reading, whatever the run went on to say of it.
        const bool placed = finished && !sent;
        std::string outcome;
        if (sent)
            outcome = over ? "; the " + std::to_string(streamEnd) +
                                 " bytes sent to standard output came from it and cannot be trusted"
                           : "; " + streamCut;
        else if (!finished)
            outcome = "; nothing was written";
        throw CFailure(std::string(placed ? "the output was written, but " : "") +
                       "the process hosting the plug-in wrote to velk-host what velk-host never asks for (" +
                       malformed + "): the plug-in writes into descriptors that are not its own" + outcome);
    }
    // The run's own verdict (its message printed) is the run's exit code.
    // Any other end comes from something that ended the process under the
    // host (a plug-in's crash or exit(), a sanitizer's report): it is named
    // with its status and fails the run, never passed on as a code of ours.
    if (writeError)
        throw CFailure("cannot write to standard output: " + std::string(std::strerror(writeError)) + "; " + loss);
    const int code = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    if (WIFEXITED(result) && code == verdict && (code != kExitSuccess || finished)) {
        if (code == kExitSuccess && (!sent || over))
            std::fputs(heldSummary.c_str(), stderr);
        // The output is in place and stays: only its summary is lost. As sox
        // does with the messages beside its work, that is said on standard
        // error and the run still succeeds: a failing status would have a
        // script discard or redo a complete output.
        if (summaryError && code == kExitSuccess)
            std::fprintf(stderr, "%s\n", SummaryLostWarning(command, summaryError).c_str());
        return code;
    }
    const std::string how = WIFSIGNALED(result) ? "was ended by " + SignalText(WTERMSIG(result))
                                                : "ended with exit status " + std::to_string(code) +
                                                      (finished ? "" : " before the run was over");
    if (finished)
        throw CFailure("the output was written, but the process hosting the plug-in then " + how);
    if (leakCheck)
        throw CFailure("the process hosting the plug-in failed the sanitizer's leak check (" +
                       (WIFSIGNALED(result) ? SignalText(WTERMSIG(result)) : "exit status " + std::to_string(code)) +
                       ", its report above); " + loss);
    throw CFailure("the process hosting the plug-in " + how + "; " + loss);
}

void ReportRunFinished()
{
    // What goes to standard output after this is the summary.
    std::fflush(OwnOutput());
    if (RelayActive())
        RelayWrite('F', 0, nullptr, 0);
    WriteStatus("F");
}

void ReportLeakCheck(const std::function<void()>& check)
{
    WriteStatus("K");
    check();
    WriteStatus("k");
}

} // namespace VelkHost
