#include "AudioIO.h"

#include "CommandLine.h"

#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <sstream>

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

// The temporary file to remove when a signal ends the process. Written only
// outside the handler, with the flag cleared around the change.
char s_pendingPath[PATH_MAX];
volatile sig_atomic_t s_hasPending = 0;

void SetPending(const std::string& path)
{
    s_hasPending = 0;
    if (path.empty() || path.size() >= sizeof s_pendingPath)
        return;
    std::memcpy(s_pendingPath, path.c_str(), path.size() + 1);
    s_hasPending = 1;
}

extern "C" void RemovePendingAndEnd(int signalNumber)
{
    if (s_hasPending)
        unlink(s_pendingPath);
    std::signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// libsndfile notes in its log when a chunk announces more bytes than the file
// holds ("data : 192000 (should be 99956)"); it then reads only what is there.
bool HeaderAnnouncesMore(SNDFILE* file)
{
    char log[8192] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line))
        if ((line.rfind("data", 0) == 0 || line.rfind("SSND", 0) == 0) && line.find("(should be") != std::string::npos)
            return true;
    return false;
}

size_t WriteToDescriptor(void* userData, const void* data, size_t bytes)
{
    auto* error = static_cast<int*>(userData);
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

} // namespace

// ---------------------------------------------------------------- source --

CAudioSource::CAudioSource(const std::string& path)
    : m_name(path == "-" ? std::string("standard input") : Quoted(path))
{
    SF_INFO info = {};
    m_file = path == "-" ? sf_open_fd(STDIN_FILENO, SFM_READ, &info, SF_FALSE) : sf_open(path.c_str(), SFM_READ, &info);
    if (!m_file)
        throw CFailure("cannot read " + m_name + ": " + sf_strerror(nullptr));
    auto refuse = [this](const std::string& why) {
        sf_close(m_file);
        m_file = nullptr;
        throw CFailure("cannot use " + m_name + ": " + why);
    };
    if (info.channels < 1)
        refuse("it has no channels");
    if (!(info.samplerate >= kMinSampleRate && info.samplerate <= kMaxSampleRate))
        refuse("its sample rate of " + std::to_string(info.samplerate) + " Hz is outside 1000 to 768000 Hz");
    m_channels = info.channels;
    m_rate = info.samplerate;
    // A stream's header may announce any length; only a file's can be trusted.
    m_frames = info.seekable ? std::max<sf_count_t>(info.frames, 0) : -1;
    m_headerTooLong = info.seekable && HeaderAnnouncesMore(m_file);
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

int CAudioSource::Read(float* interleaved, int frames)
{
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
    const sf_count_t n = sf_readf_float(m_file, interleaved, frames);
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
    if (m_frames >= 0 && m_read < m_frames)
        return "it ended before the " + std::to_string(m_frames) + " frames its header announces";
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
    if (!m_temporary.empty() && !m_committed) {
        SetPending(std::string());
        unlink(m_temporary.c_str());
    }
}

void CAudioTarget::Fail(const std::string& what, const std::string& reason) const
{
    throw CFailure("cannot " + what + " " + m_name + ": " + reason);
}

void CAudioTarget::Open(int channels, double rate, int64_t frames, const std::vector<int>& channelMap)
{
    m_channels = channels;
    if (m_path == "-") {
        struct stat st;
        const bool file = fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode);
        const bool appending = (fcntl(STDOUT_FILENO, F_GETFL) & O_APPEND) != 0;
        if (file && !appending && lseek(STDOUT_FILENO, 0, SEEK_CUR) == 0) {
            // Redirected to a file: it can be completed in place.
            OpenFile(STDOUT_FILENO, channels, rate, channelMap);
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
    const std::string folder = slash == std::string::npos ? "." : m_target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    std::string temporary = (slash == std::string::npos ? std::string() : folder) + "." + base + ".XXXXXX";
    m_descriptor = mkstemp(temporary.data());
    if (m_descriptor < 0)
        Fail("create a file beside", std::strerror(errno));
    m_temporary = temporary;
    SetPending(m_temporary);
    // The result gets the mode of the file it replaces, or the usual one of a new file.
    struct stat st;
    mode_t mode;
    if (stat(m_target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(m_descriptor, mode) != 0)
        Fail("write", std::strerror(errno));
    OpenFile(m_descriptor, channels, rate, channelMap);
}

void CAudioTarget::OpenFile(int descriptor, int channels, double rate, const std::vector<int>& channelMap)
{
    SF_INFO info = {};
    info.channels = channels;
    info.samplerate = int(rate);
    // RF64 turns into a plain WAV file at close unless the data outgrows 4 GiB.
    info.format = SF_FORMAT_RF64 | SF_FORMAT_FLOAT;
    m_file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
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
    if (m_file) {
        if (sf_writef_float(m_file, interleaved, frames) != frames)
            Fail("write", sf_strerror(m_file));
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
        // A stream of unknown length ends short of its header by design.
        if (m_streamError || (m_knownLength && result != Velk::Audio::Wav::kSuccess))
            Fail("write to", m_streamError ? std::strerror(m_streamError) : "fewer frames than announced");
        return;
    }
    if (!m_file)
        return;
    const int closed = sf_close(m_file);
    m_file = nullptr;
    if (closed != 0)
        Fail("write", sf_error_number(closed));
    if (m_descriptor < 0) {
        if (fsync(STDOUT_FILENO) != 0 && errno != EINVAL)
            Fail("write", std::strerror(errno));
        return;
    }
    if (fsync(m_descriptor) != 0)
        Fail("write", std::strerror(errno));
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    if (close(descriptor) != 0)
        Fail("write", std::strerror(errno));
    if (rename(m_temporary.c_str(), m_target.c_str()) != 0)
        Fail("replace", std::strerror(errno));
    m_committed = true;
    SetPending(std::string());
}

void InstallSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = RemovePendingAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        // A signal ignored by whoever started us (nohup) stays ignored.
        struct sigaction previous = {};
        if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signalNumber, &action, nullptr);
    }
    // Past the file size limit, a write fails with EFBIG and is reported.
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace VelkHost
