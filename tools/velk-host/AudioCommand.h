#pragma once

// What the commands that process audio share: their file arguments and
// options, and one run from the open input to the output put in place.

#include "AudioIO.h"
#include "Report.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace VelkHost {

struct SAudioArguments
{
    std::string output;
    std::string input;
    bool tone = false;
    bool quiet = false;
    bool progress = false;
};

// Adds the <output> and [input] positionals (after any the command added
// before), --tone, --quiet and --progress.
void AddAudioArguments(CLI::App& command, SAudioArguments& arguments);

// One block for a command to process: `frames` frames from frame `start` of
// the input, one buffer per channel in and out.
struct SAudioBlock
{
    int64_t start = 0;
    int frames = 0;
    float* const* inputs = nullptr;
    float* const* outputs = nullptr;
};

class CAudioRun
{
public:
    // Checks the file arguments together and opens the input (CUsageError,
    // CFailure); the output is created with the first block.
    CAudioRun(const char* command, const SAudioArguments& arguments);

    const CAudioSource& GetSource() const { return *m_source; }
    int GetChannels() const { return m_source->GetChannels(); }
    double GetSampleRate() const { return m_source->GetSampleRate(); }
    CReporter& GetReporter() { return m_reporter; }

    // Runs the whole input through `process` in blocks of at most `blockSize`
    // frames and writes what it leaves in the outputs. An empty input is a
    // failure and leaves no file; a truncated one a warning.
    void Stream(int blockSize, const std::function<void(const SAudioBlock&)>& process);
    int64_t GetFrames() const { return m_frames; }

    // Puts the output in place (it exists only from here on).
    void Commit() { m_target.Commit(); }

    // "2 channels, 48000 frames (1.000 s) at 48000 Hz, 'in.wav' -> 'out.wav'"
    std::string DescribeRun() const;
    // One summary line per channel: the output's sample peak and RMS, then
    // `meter` (the command's meter readings for that channel, may be empty).
    void PrintLevels(const std::function<std::string(int channel)>& meter);

private:
    std::string m_command;
    std::unique_ptr<CAudioSource> m_source;
    CAudioTarget m_target;
    CReporter m_reporter;
    CLevelStats m_stats;
    int64_t m_frames = 0;
};

} // namespace VelkHost
