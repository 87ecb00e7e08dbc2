#include "Report.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>

namespace VelkHost {

CLevelStats::CLevelStats(int channels)
    : m_peak(size_t(std::max(channels, 0)), 0.0)
    , m_sumOfSquares(size_t(std::max(channels, 0)), 0.0)
{
}

void CLevelStats::Add(const float* interleaved, int frames)
{
    // One channel at a time with its sums in locals, in the same order of
    // additions as frame by frame. A non-finite sample makes the plain sums
    // non-finite: only then is the channel read again, skipping those.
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
    m_frames += frames;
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

CReporter::CReporter(std::string command, bool quiet, bool progress, bool audioOnStandardOutput)
    : m_command(std::move(command))
    , m_quiet(quiet)
    , m_terminal(isatty(STDERR_FILENO) != 0)
    , m_summary(audioOnStandardOutput ? stderr : stdout)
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
