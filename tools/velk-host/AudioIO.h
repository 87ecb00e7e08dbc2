#pragma once

// Audio in and out of velk-host, streamed: only the block being worked on is
// in memory, whatever the length of the file.

#include "audio/dsp/data/WavWriter.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;

namespace VelkHost {

// The amplitude of the test tone CAudioSource() plays (-6 dBFS).
constexpr float kToneLevel = 0.5f;

// Where the audio comes from: a file read through libsndfile, standard input
// ("-") or the built-in test tone. Errors throw CFailure with the reason.
class CAudioSource
{
public:
    // Opens `path`; "-" reads standard input.
    explicit CAudioSource(const std::string& path);
    // The test tone: one second of 440 Hz at half scale, stereo, 48 kHz.
    CAudioSource();
    ~CAudioSource();
    CAudioSource(const CAudioSource&) = delete;
    CAudioSource& operator=(const CAudioSource&) = delete;

    // For messages: "'file'", "standard input" or "the test tone".
    const std::string& GetName() const { return m_name; }
    int GetChannels() const { return m_channels; }
    double GetSampleRate() const { return m_rate; }
    // -1 when the length is not known before the end (a stream).
    int64_t GetFrames() const { return m_frames; }
    // The length a stream's header announces (-1 when it says none), or the file's.
    int64_t GetExpectedFrames() const { return m_frames >= 0 ? m_frames : m_announced; }
    int64_t GetFramesRead() const { return m_read; }
    // The speaker of each channel when the file names them (libsndfile's
    // SF_CHANNEL_MAP values), otherwise empty.
    const std::vector<int>& GetChannelMap() const { return m_channelMap; }

    // Reads up to `frames` interleaved frames; fewer only at the end, 0 after it.
    int Read(float* interleaved, int frames);
    // After the end: why the input holds less than its header announces, or "".
    std::string GetShortfall() const;

private:
    sf_private_tag* m_file = nullptr;
    std::string m_name;
    int m_channels = 0;
    double m_rate = 0.0;
    int64_t m_frames = -1;
    int64_t m_announced = -1;
    int64_t m_read = 0;
    bool m_headerTooLong = false;
    std::vector<int> m_channelMap;
    // Whole-number PCM is read as integers into this and converted by us.
    bool m_wholeNumbers = false;
    // 16, 24 and 32 bits are read as raw bytes (of that many bytes a sample,
    // in the byte order given) into the same buffer.
    int m_rawWidth = 0;
    bool m_rawLittle = true;
    std::vector<int32_t> m_integers;
    // Input whose samples are read here, not by libsndfile (a file's too).
    struct SStream;
    std::unique_ptr<SStream> m_stream;
    int ReadStream(float* interleaved, int frames);
};

// Where the result goes: a file, written beside its target under a temporary
// name and renamed over it only by Commit, or standard output ("-") as a
// float WAV stream. Errors throw CFailure with the reason.
class CAudioTarget
{
public:
    // A file on standard output written from a watched run's process: where
    // its writes are and how long it is.
    struct SRelayedFile
    {
        int64_t position = 0;
        int64_t length = 0;
    };

    explicit CAudioTarget(const std::string& path);
    // Without Commit the temporary file goes and the target stays as it was.
    ~CAudioTarget();
    CAudioTarget(const CAudioTarget&) = delete;
    CAudioTarget& operator=(const CAudioTarget&) = delete;

    // `frames` is -1 when not known in advance; `expected`, when known, the
    // length the input announces, which sizes a file as `frames` would.
    void Open(int channels, double rate, int64_t frames, const std::vector<int>& channelMap, int64_t expected = -1);
    bool IsOpen() const { return m_file || m_stream.write; }
    void Write(const float* interleaved, int frames);
    void Commit();

    const std::string& GetName() const { return m_name; }
    bool IsStandardOutput() const { return m_path == "-"; }
    // Whether audio has gone to standard output: a failure then leaves it cut short.
    bool HasSent() const { return m_sent; }
    // How a failure leaves the output: "nothing was written", or cut short.
    std::string DescribeLoss() const
    {
        return m_sent ? "the output sent to " + m_name + " is cut short" : "nothing was written";
    }

private:
    void OpenFile(int descriptor, int channels, double rate, const std::vector<int>& channelMap, int64_t frames);
    [[noreturn]] void Fail(const std::string& what, const std::string& reason) const;
    // Makes the file the output is written to, beside the target: m_descriptor.
    void MakeTemporary();
    // A provisional WAV file whose data has grown to the size of RF64 files
    // goes on as an RF64 file with the same data.
    void MoveToRF64();
    // Gives the unnamed file open on `descriptor` the name m_temporary (a fresh one).
    void LinkBeside(int descriptor);
    // Sets m_temporary to free names from its pattern until `make` makes one;
    // false with errno on a failure other than a name already taken.
    bool MakeUnderFreeName(const std::function<bool(const std::string&)>& make);

    std::string m_path;
    std::string m_name;
    std::string m_target;
    std::string m_temporary;
    std::string m_folder;
    std::string m_pattern;
    mode_t m_mode = 0600;
    int m_descriptor = -1;
    double m_rate = 0.0;
    std::vector<int> m_channelMap;
    // Written as WAV while its length is not known (see MoveToRF64).
    bool m_provisional = false;
    uint64_t m_dataBytes = 0;
    int m_channels = 0;
    sf_private_tag* m_file = nullptr;
    // Standard output that cannot seek back to its header (a pipe, appending).
    Velk::Audio::Wav::CWriter m_stream;
    int m_streamError = 0;
    bool m_knownLength = false;
    bool m_committed = false;
    bool m_sent = false;
    // The file has no name until Commit.
    bool m_unnamed = false;
    SRelayedFile m_relayedFile;
};

// Ended by a signal (asked for, or a fault such as a crash inside a hosted
// plug-in), velk-host removes its temporary file and then ends as the signal
// would have; a failing write reports the reason instead of ending the process.
void InstallSignalHandlers();

// Runs `run` in a child process and returns its exit code there; here (the
// watcher) waits for it, removes the temporary file it leaves behind, and
// turns an end that `run` did not choose (a signal, or an exit status other
// than the one `run` returned or threw for, as from a plug-in calling exit)
// into a CFailure naming it. The child ends when this process does, however
// it ends, and places no output once it has. Runs `run` in this process when
// no child can be made. The child has standard input only with `keepInput`.
// `command` names the command in a warning that the output is in place but
// its summary could not be printed (the run still succeeds).
int RunWatched(const std::string& command, const std::function<int()>& run, bool keepInput);
// In the child of RunWatched: the run is over and its output in place.
void ReportRunFinished();
// In the child of RunWatched: runs `check`, a sanitizer's check that ends the
// process with its report, so that the watcher names such an end.
void ReportLeakCheck(const std::function<void()>& check);

} // namespace VelkHost
