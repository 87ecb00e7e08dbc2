#include "Report.h"

#include "ChildProcess.h"
#include "CommandLine.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace VelkHost {

CLevelStats::CLevelStats(int channels)
    : m_peak(size_t(std::max(channels, 0)), 0.0)
    , m_sumOfSquares(size_t(std::max(channels, 0)), 0.0)
    , m_runPeak(size_t(std::max(channels, 0)), 0.0f)
    , m_runSum(size_t(std::max(channels, 0)), 0.0f)
{
}

namespace {

// Peaks and sums of squares of interleaved samples in four lanes, sample i
// in lane i % 4: with a channel count that divides four, a lane holds one
// channel only. Squares are summed in single precision over runs of 256
// samples (a relative error below 1e-5, far under the 0.01 dB the summary
// shows) and the runs in double precision. A sum that overflows is not
// finite, and the caller then measures the block one sample at a time.
void AddInLanes(const float* samples, size_t count, double (&peak)[4], double (&sum)[4])
{
    size_t i = 0;
    for (int k = 0; k < 4; ++k)
        peak[k] = sum[k] = 0.0;
#if defined(__SSE2__)
    constexpr size_t kRun = 256;
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 peakA = _mm_setzero_ps(), peakB = peakA;
    while (i + 8 <= count) {
        const size_t end = i + std::min(kRun, (count - i) / 8 * 8);
        __m128 sumA = _mm_setzero_ps(), sumB = sumA;
        for (; i < end; i += 8) {
            const __m128 a = _mm_loadu_ps(samples + i);
            const __m128 b = _mm_loadu_ps(samples + i + 4);
            sumA = _mm_add_ps(sumA, _mm_mul_ps(a, a));
            sumB = _mm_add_ps(sumB, _mm_mul_ps(b, b));
            // The second operand wins when either is NaN: a NaN leaves the
            // peak, and the sum shows it.
            peakA = _mm_max_ps(_mm_and_ps(a, magnitude), peakA);
            peakB = _mm_max_ps(_mm_and_ps(b, magnitude), peakB);
        }
        float run[4];
        _mm_storeu_ps(run, _mm_add_ps(sumA, sumB));
        for (int k = 0; k < 4; ++k)
            sum[k] += double(run[k]);
    }
    float peaks[4];
    _mm_storeu_ps(peaks, _mm_max_ps(peakA, peakB));
    for (int k = 0; k < 4; ++k)
        peak[k] = double(peaks[k]);
#endif
    for (; i < count; ++i) {
        const double v = samples[i];
        peak[i % 4] = std::max(peak[i % 4], std::fabs(v));
        sum[i % 4] += v * v;
    }
}

} // namespace

void CLevelStats::Add(const float* interleaved, int frames)
{
    const size_t channels = m_peak.size();
    if (frames <= 0 || channels == 0)
        return;
    m_frames += frames;
    if (4 % channels == 0) {
        double peak[4], sum[4];
        AddInLanes(interleaved, size_t(frames) * channels, peak, sum);
        bool finite = true;
        for (int k = 0; k < 4; ++k)
            finite = finite && std::isfinite(sum[k]);
        if (finite) {
            for (size_t lane = 0; lane < 4; ++lane) {
                const size_t c = lane % channels;
                m_peak[c] = std::max(m_peak[c], peak[lane]);
                m_sumOfSquares[c] += sum[lane];
            }
            return;
        }
        AddOneByOne(interleaved, frames);
        return;
    }
    // Any other count: a frame's channels side by side, each channel's sums
    // in single precision over runs of 256 frames (as in the lanes above),
    // so that the loop over the channels runs vectorised.
    constexpr int kRun = 256;
    for (int start = 0; start < frames; start += kRun) {
        const int n = std::min(kRun, frames - start);
        const float* run = interleaved + size_t(start) * channels;
        float* peak = m_runPeak.data();
        float* sum = m_runSum.data();
        std::fill(m_runPeak.begin(), m_runPeak.end(), 0.0f);
        std::fill(m_runSum.begin(), m_runSum.end(), 0.0f);
        for (int i = 0; i < n; ++i) {
            const float* frame = run + size_t(i) * channels;
            for (size_t c = 0; c < channels; ++c) {
                const float v = frame[c];
                const float a = std::fabs(v);
                sum[c] += v * v;
                peak[c] = a > peak[c] ? a : peak[c];
            }
        }
        // A sample that is not finite (or a square beyond float) shows in
        // the sums: that run is measured again one sample at a time.
        float any = 0.0f;
        for (size_t c = 0; c < channels; ++c)
            any += sum[c] * 0.0f;
        if (!std::isfinite(any)) {
            AddOneByOne(run, n);
            continue;
        }
        for (size_t c = 0; c < channels; ++c) {
            m_peak[c] = std::max(m_peak[c], double(peak[c]));
            m_sumOfSquares[c] += double(sum[c]);
        }
    }
}

void CLevelStats::AddOneByOne(const float* interleaved, int frames)
{
    // One channel at a time with its sums in locals. A non-finite sample
    // makes the plain sums non-finite: only then is the channel read again,
    // skipping those.
    const size_t channels = m_peak.size();
    for (size_t c = 0; c < channels; ++c) {
        double peak = m_peak[c];
        double sum = m_sumOfSquares[c];
        const float* first = interleaved + c;
        const float* sample = first;
        for (int i = 0; i < frames; ++i, sample += channels) {
            const double v = *sample;
            peak = std::max(peak, std::fabs(v));
            sum += v * v;
        }
        if (!std::isfinite(sum) || !std::isfinite(peak)) {
            peak = m_peak[c];
            sum = m_sumOfSquares[c];
            sample = first;
            for (int i = 0; i < frames; ++i, sample += channels) {
                const double v = *sample;
                if (!std::isfinite(v)) {
                    ++m_nonFinite;
                    continue;
                }
                peak = std::max(peak, std::fabs(v));
                sum += v * v;
            }
        }
        m_peak[c] = peak;
        m_sumOfSquares[c] = sum;
    }
}

double CLevelStats::GetRms(int channel) const
{
    return m_frames > 0 ? std::sqrt(m_sumOfSquares[size_t(channel)] / double(m_frames)) : 0.0;
}

std::string FormatDbfs(double linear)
{
    if (!(linear > 0.0))
        return "-inf dBFS";
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f dBFS", 20.0 * std::log10(linear));
    return text;
}

namespace {

// Whether a lost summary was already told as a warning (FinishSummary).
bool s_summaryLossTold = false;

// Why `out` took no more text, once a write met the failure before (a full
// buffer written out as it was printed, a command's own flush) and its errno
// is gone: the descriptor is asked without writing anything to it.
int WhyUnwritable(FILE* out)
{
    const int descriptor = fileno(out);
    if (descriptor < 0)
        return EIO;
    // A write of nothing fails on a closed descriptor and on a full device.
    if (write(descriptor, "", 0) < 0)
        return errno;
    struct stat st;
    if (fstat(descriptor, &st) != 0)
        return EIO;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        pollfd ready = {descriptor, POLLOUT, 0};
        if (poll(&ready, 1, 0) > 0 && (ready.revents & (POLLERR | POLLHUP)))
            return EPIPE;
    }
    struct statvfs space;
    if (S_ISREG(st.st_mode) && fstatvfs(descriptor, &space) == 0 && space.f_bavail == 0)
        return ENOSPC;
    return EIO;
}

// 0, or why standard output did not take what was printed to it.
int PrintingError()
{
    FILE* out = OwnOutput();
    errno = 0;
    const bool flushed = std::fflush(out) == 0;
    if (flushed && !std::ferror(out))
        return 0;
    return !flushed && errno ? errno : WhyUnwritable(out);
}

} // namespace

std::string SummaryLostWarning(const std::string& command, int error)
{
    return "velk-host " + command + ": warning: the output was written, but its summary could not be printed: " +
           "cannot write to standard output: " + std::strerror(error);
}

int FinishSummary(const std::string& command, int code)
{
    if (const int error = PrintingError(); error && code == kExitSuccess) {
        std::fprintf(stderr, "%s\n", SummaryLostWarning(command, error).c_str());
        s_summaryLossTold = true;
    }
    return code;
}

void CheckPrinted()
{
    if (s_summaryLossTold)
        return;
    if (const int error = PrintingError())
        throw CFailure("cannot write to standard output: " + std::string(std::strerror(error)));
}

CReporter::CReporter(std::string command, bool quiet, bool progress, bool audioOnStandardOutput)
    : m_command(std::move(command))
    , m_quiet(quiet)
    , m_terminal(StandardErrorIsTerminal())
    , m_summary(audioOnStandardOutput ? SummaryBesideAudio() : OwnOutput())
{
    m_progress = !quiet && (progress || m_terminal);
}

void CReporter::Warning(const std::string& text)
{
    if (m_quiet)
        return;
    ClearProgressLine();
    std::fprintf(stderr, "velk-host %s: warning: %s\n", m_command.c_str(), text.c_str());
}

void CReporter::Line(const char* format, ...)
{
    if (m_quiet)
        return;
    ClearProgressLine();
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(m_summary, format, arguments);
    va_end(arguments);
    std::fputc('\n', m_summary);
}

void CReporter::Progress(int64_t frames, int64_t total, double rate)
{
    if (!m_progress)
        return;
    const double seconds = double(frames) / rate;
    if (m_terminal) {
        // At most ten updates a second, and the last one.
        const auto now = std::chrono::steady_clock::now();
        if (m_progressShown && now - m_lastUpdate < std::chrono::milliseconds(100) && frames != total)
            return;
        m_lastUpdate = now;
        if (total > 0)
            std::fprintf(stderr, "\r%s: %3d%% (%.1f of %.1f s)", m_command.c_str(), int(100 * frames / total), seconds,
                         double(total) / rate);
        else
            std::fprintf(stderr, "\r%s: %.1f s", m_command.c_str(), seconds);
        std::fflush(stderr);
        m_progressShown = true;
        return;
    }
    // Into a file or a pipe: one line a tenth of the way (or ten seconds of audio).
    const int step = total > 0 ? int(10 * frames / total) : int(seconds / 10.0);
    if (step <= m_lastStep || step == 0) {
        m_lastStep = std::max(m_lastStep, step);
        return;
    }
    m_lastStep = step;
    if (total > 0)
        std::fprintf(stderr, "%s: %d%% (%.1f of %.1f s)\n", m_command.c_str(), step * 10, seconds,
                     double(total) / rate);
    else
        std::fprintf(stderr, "%s: %.1f s\n", m_command.c_str(), seconds);
}

void CReporter::EndProgress()
{
    ClearProgressLine();
}

void CReporter::ClearProgressLine()
{
    if (!m_progressShown)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_progressShown = false;
}

} // namespace VelkHost
