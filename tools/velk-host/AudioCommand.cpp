#include "AudioCommand.h"

#include "CommandLine.h"

#include <cstdio>
#include <vector>

namespace VelkHost {

namespace {

std::unique_ptr<CAudioSource> OpenSource(const SAudioArguments& arguments)
{
    if (arguments.tone)
        return std::make_unique<CAudioSource>();
    if (arguments.input.empty())
        throw CUsageError("input is required: an audio file, - for standard input, or --tone");
    CheckOutputIsNotInput(arguments.input, arguments.output);
    return std::make_unique<CAudioSource>(arguments.input);
}

} // namespace

void AddAudioArguments(CLI::App& command, SAudioArguments& arguments)
{
    command.add_option("output", arguments.output,
                       "the float WAV file to write (it appears only when complete), or - for standard output")
        ->required()
        ->type_name("FILE")
        ->check(WritableOutput());
    auto* input = command
                      .add_option("input", arguments.input,
                                  "the audio file to process (any format libsndfile reads), or - for standard input "
                                  "(a pipe of WAV, AIFF or AU is streamed; one of another format libsndfile knows is "
                                  "copied whole into $TMPDIR first, up to 1 GiB, then read as that file)")
                      ->type_name("FILE")
                      ->check(ReadableInput());
    command.add_flag("--tone", arguments.tone, "process one second of a 440 Hz stereo test tone instead of a file")
        ->excludes(input);
    auto* quiet = command.add_flag("-q,--quiet", arguments.quiet, "print nothing but errors");
    command.add_flag("--progress", arguments.progress, "show progress on standard error even when it is not a terminal")
        ->excludes(quiet);
}

CAudioRun::CAudioRun(const char* command, const SAudioArguments& arguments)
    : m_command(command)
    , m_source(OpenSource(arguments))
    , m_target(arguments.output)
    , m_reporter(command, arguments.quiet, arguments.progress, m_target.IsStandardOutput())
    , m_stats(m_source->GetChannels())
{
}

void CAudioRun::Stream(int blockSize, const std::function<void(const SAudioBlock&)>& process)
{
    const size_t channels = size_t(GetChannels());
    std::vector<float> interleaved(size_t(blockSize) * channels);
    std::vector<float> inputs(size_t(blockSize) * channels), outputs(size_t(blockSize) * channels);
    std::vector<float*> inputPointers(channels), outputPointers(channels);
    for (size_t c = 0; c < channels; ++c) {
        inputPointers[c] = inputs.data() + c * size_t(blockSize);
        outputPointers[c] = outputs.data() + c * size_t(blockSize);
    }
    SAudioBlock block;
    block.inputs = inputPointers.data();
    block.outputs = outputPointers.data();
    for (;;) {
        const int n = m_source->Read(interleaved.data(), blockSize);
        if (n <= 0)
            break;
        if (!m_target.IsOpen())
            m_target.Open(GetChannels(), GetSampleRate(), m_source->GetFrames(), m_source->GetChannelMap(),
                          m_source->GetExpectedFrames());
        for (int i = 0; i < n; ++i)
            for (size_t c = 0; c < channels; ++c)
                inputPointers[c][i] = interleaved[size_t(i) * channels + c];
        block.frames = n;
        block.start = m_frames;
        process(block);
        for (int i = 0; i < n; ++i)
            for (size_t c = 0; c < channels; ++c)
                interleaved[size_t(i) * channels + c] = outputPointers[c][i];
        m_stats.Add(interleaved.data(), n);
        m_target.Write(interleaved.data(), n);
        m_frames += n;
        m_reporter.Progress(m_frames, m_source->GetFrames(), GetSampleRate());
    }
    m_reporter.EndProgress();
    if (m_frames == 0)
        throw CFailure("input " + m_source->GetName() + " holds no audio; nothing was written");
    const std::string shortfall = m_source->GetShortfall();
    if (!shortfall.empty())
        m_reporter.Warning("input " + m_source->GetName() + " is truncated (" + shortfall + "); read " +
                           std::to_string(m_frames) + " frames");
    if (m_stats.GetNonFinite() > 0)
        m_reporter.Warning(std::to_string(m_stats.GetNonFinite()) + " output samples are not finite numbers");
}

std::string CAudioRun::DescribeRun() const
{
    char text[160];
    std::snprintf(text, sizeof text, "%d channel%s, %lld frames (%.3f s) at %.0f Hz", GetChannels(),
                  GetChannels() == 1 ? "" : "s", static_cast<long long>(m_frames), double(m_frames) / GetSampleRate(),
                  GetSampleRate());
    return std::string(text) + ", " + m_source->GetName() + " -> " + m_target.GetName();
}

void CAudioRun::PrintLevels(const std::function<std::string(int channel)>& meter)
{
    for (int c = 0; c < GetChannels(); ++c) {
        const std::string reading = meter ? meter(c) : std::string();
        m_reporter.Line("  channel %d: peak %s, RMS %s%s%s", c + 1, FormatDbfs(m_stats.GetPeak(c)).c_str(),
                        FormatDbfs(m_stats.GetRms(c)).c_str(), reading.empty() ? "" : "; ", reading.c_str());
    }
}

} // namespace VelkHost
