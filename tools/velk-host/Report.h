#pragma once

// What the audio commands print besides errors: warnings, progress and the
// summary with the output's measured levels.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace VelkHost {

// Peak and RMS of every channel of interleaved audio, as it is written.
class CLevelStats
{
public:
    explicit CLevelStats(int channels);
    void Add(const float* interleaved, int frames);

    int GetChannels() const { return int(m_peak.size()); }
    double GetPeak(int channel) const { return m_peak[size_t(channel)]; }
    double GetRms(int channel) const;
    // Samples that were NaN or infinite (left out of peak and RMS).
    int64_t GetNonFinite() const { return m_nonFinite; }

private:
    void AddOneByOne(const float* interleaved, int frames);

    std::vector<double> m_peak;
    std::vector<double> m_sumOfSquares;
    // One run's sums, for channel counts the four lanes do not fit.
    std::vector<float> m_runPeak;
    std::vector<float> m_runSum;
    int64_t m_frames = 0;
    int64_t m_nonFinite = 0;
};

// "-6.02 dBFS", "-inf dBFS" for silence.
std::string FormatDbfs(double linear);

// What is said when an output is in place but its summary could not be
// printed: "velk-host gain: warning: the output was written, but ...".
std::string SummaryLostWarning(const std::string& command, int error);

// After a run that put its output in place: a summary that standard output
// did not take (closed, full, its reader gone) loses only that text. As sox
// does with the messages beside its work, that is said on standard error and
// the run still succeeds: a failing status would have a script discard or
// redo a complete output. Returns `code`.
int FinishSummary(const std::string& command, int code);

// Run after every command (main.cpp): what a command prints is its output,
// so standard output that did not take it (closed, full, its reader gone)
// fails the run with CFailure. A summary beside an output in place that
// FinishSummary already told as lost is not told again.
void CheckPrinted();

class CReporter
{
public:
    // `audioOnStandardOutput`: the summary goes to standard error instead.
    // Progress is shown on a terminal or when `progress` asks for it;
    // `quiet` leaves only errors.
    CReporter(std::string command, bool quiet, bool progress, bool audioOnStandardOutput);

    void Warning(const std::string& text);
    // A summary line (printf-style); nothing when quiet.
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // `total` is -1 when the length is not known.
    void Progress(int64_t frames, int64_t total, double rate);
    void EndProgress();

private:
    void ClearProgressLine();

    std::string m_command;
    bool m_quiet;
    bool m_progress;
    bool m_terminal;
    std::FILE* m_summary;
    bool m_progressShown = false;
    int m_lastStep = -1;
    std::chrono::steady_clock::time_point m_lastUpdate;
};

} // namespace VelkHost
