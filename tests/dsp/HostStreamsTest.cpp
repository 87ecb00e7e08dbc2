// velk-host's standard streams: the same bytes give the same answer by name,
// as standard input redirected from a file and through a pipe; standard input
// that no reader knows is refused from its first bytes; a summary that
// standard output does not take is told the same way by every command.
#include "tests/dsp/HostCliTest.h"
#include "tests/support/CScopedEnv.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>

using namespace VelkTest;

namespace {

// Byte builders for the headers below: little- and big-endian fields.
std::string LE(uint64_t value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i)
        text += char(value >> (8 * i));
    return text;
}

std::string BE(uint64_t value, int bytes)
{
    std::string text;
    for (int i = bytes - 1; i >= 0; --i)
        text += char(value >> (8 * i));
    return text;
}

// `frames` of 16-bit stereo, each sample different.
std::string Samples(int frames)
{
    std::string bytes;
    for (int i = 0; i < frames * 4; ++i)
        bytes += char(i * 37 + 11);
    return bytes;
}

constexpr int kRate = 8000;

std::string WavFormat()
{
    return "fmt " + LE(16, 4) + LE(1, 2) + LE(2, 2) + LE(kRate, 4) + LE(kRate * 4, 4) + LE(4, 2) + LE(16, 2);
}

std::string Wav(uint32_t dataSize, const std::string& samples)
{
    const std::string body = "WAVE" + WavFormat() + "data" + LE(dataSize, 4) + samples;
    return "RIFF" + LE(body.size(), 4) + body;
}

// RF64 with a ds64 chunk giving `ds64Data` (none without), its data chunk's own size `dataSize`.
std::string Rf64(std::optional<uint64_t> ds64Data, uint32_t dataSize, const std::string& samples)
{
    std::string body = "WAVE";
    if (ds64Data)
        body += "ds64" + LE(28, 4) + LE(samples.size() + 72, 8) + LE(*ds64Data, 8) + LE(samples.size() / 4, 8) + LE(0, 4);
    body += WavFormat() + "data" + LE(dataSize, 4) + samples;
    return "RF64" + LE(0xFFFFFFFFu, 4) + body;
}

// 16-bit linear stereo AU.
std::string Au(uint32_t dataSize, const std::string& samples)
{
    return ".snd" + BE(24, 4) + BE(dataSize, 4) + BE(3, 4) + BE(kRate, 4) + BE(2, 4) + samples;
}

// 16-bit stereo AIFF: COMM, the chunks `before`, then SSND of `ssndSize` and
// what follows it.
std::string Aiff(uint32_t ssndSize, const std::string& samples, const std::string& before = "")
{
    // 8000 Hz as an 80-bit extended number.
    const std::string rate = BE(0x400B, 2) + BE(0xFA00000000000000ull, 8);
    const std::string chunks = "COMM" + BE(18, 4) + BE(2, 2) + BE(samples.size() / 4, 4) + BE(16, 2) + rate + before +
                               "SSND" + BE(ssndSize, 4) + BE(0, 4) + BE(0, 4) + samples;
    return "FORM" + BE(chunks.size() + 4, 4) + "AIFF" + chunks;
}

// 16-bit stereo AIFF whose SSND chunk comes first, then COMM giving 0 Hz:
// past 4 KiB with 5000 bytes of audio before it.
std::string AiffWithItsRateLast()
{
    const std::string samples = Samples(1250);
    const std::string chunks = "SSND" + BE(samples.size() + 8, 4) + BE(0, 4) + BE(0, 4) + samples + "COMM" +
                               BE(18, 4) + BE(2, 2) + BE(1250, 4) + BE(16, 2) + std::string(10, '\0');
    return "FORM" + BE(chunks.size() + 4, 4) + "AIFF" + chunks;
}

struct SInputCase
{
    const char* name;
    std::string bytes;
    int code;
    long frames;     // read by every way (-1: not checked)
    bool truncated;  // warned about by every way
    const char* said; // in every way's errors, "" for nothing
};

void PrintTo(const SInputCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kForty = Samples(40);
// A comment chunk whose comment runs past the chunk's own size.
const std::string kLongComment = "COMT" + BE(14, 4) + BE(1, 2) + BE(0, 4) + BE(0, 2) + BE(40, 2) + "abcd";

const SInputCase kInputCases[] = {
    {"rf64-data-size-below-ds64", Rf64(160, 80, kForty), 0, 40, false, ""},
    {"rf64-without-ds64", Rf64(std::nullopt, 0xFFFFFFFFu, kForty), 0, 40, false, ""},
    {"rf64-ds64-all-ones", Rf64(~uint64_t(0), 0xFFFFFFFFu, kForty), 0, 40, false, ""},
    {"au-data-size-2-gib", Au(0x80000000u, kForty), 0, 40, true, ""},
    {"aiff-ssnd-size-under-8", Aiff(4, kForty), 0, 40, false, ""},
    {"aiff-comment-past-its-chunk", Aiff(168, kForty, kLongComment), 0, 40, false, ""},
    {"two-wavs-in-one", Wav(160, kForty) + Wav(160, kForty), 0, 40, false, ""},
    {"au-cut-short", Au(400, kForty), 0, 40, true, ""},
    {"au-more-than-its-header-says", Au(160, Samples(60)), 0, 40, false, ""},
    {"aiff-ssnd-less-than-it-holds", Aiff(168, Samples(60)), 0, 40, false, ""},
    {"wav-data-size-0", Wav(0, kForty), 0, 40, false, ""},
    {"unknown-format", std::string(100000, '\0'), 1, -1, false, "Format not recognised."},
    {"unknown-short", "neither audio nor long", 1, -1, false, "Format not recognised."},
    {"aiff-0-hz-past-4-kib", AiffWithItsRateLast(), 1, -1, false, "its sample rate of 1 Hz is outside 1000 to 768000 Hz"},
};

class HostInputWays : public HostFolderTest, public ::testing::WithParamInterface<SInputCase>
{
protected:
    // velk-host gain 0 on the input by name, as standard input redirected
    // from the file, and through a pipe.
    SChildResult ByName(const std::string& input, const std::string& output)
    {
        return Host({"gain", "0", output, input});
    }
    SChildResult FromFile(const std::string& input, const std::string& output)
    {
        SChildOptions options;
        options.standardInput = input;
        return Host({"gain", "0", output, "-"}, options);
    }
    SChildResult FromPipe(const std::string& bytes, const std::string& output)
    {
        SChildOptions options;
        options.standardInputPipe = true;
        options.workingDirectory = m_folder.Path();
        CChild host({HostPath(), "gain", "0", output, "-"}, options);
        // A stream refused from its start is not read on.
        void (*const previous)(int) = std::signal(SIGPIPE, SIG_IGN);
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = write(host.GetInput(), bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        std::signal(SIGPIPE, previous);
        return host.Wait();
    }
};

// "2 channels, 40 frames (0.005 s) at 8000 Hz" from the summary.
std::string Described(const std::string& out)
{
    const size_t from = out.find(": ");
    const size_t to = out.find(" Hz", from == std::string::npos ? 0 : from);
    return from == std::string::npos || to == std::string::npos ? std::string() : out.substr(from + 2, to + 3 - from - 2);
}

long FramesOf(const std::string& described)
{
    const size_t comma = described.find(", ");
    return comma == std::string::npos ? -1 : std::strtol(described.c_str() + comma + 2, nullptr, 10);
}

// Every header field means the same from a file and a stream: the same exit,
// frames, channels, rate, output and warnings by every way in.
TEST_P(HostInputWays, GiveTheSameAnswer)
{
    const SInputCase& c = GetParam();
    const std::string input = m_folder / "input";
    {
        std::ofstream(input, std::ios::binary) << c.bytes;
    }
    const SChildResult results[] = {ByName(input, "name.wav"), FromFile(input, "file.wav"),
                                    FromPipe(c.bytes, "pipe.wav")};
    const char* const ways[] = {"by name", "redirected", "piped"};
    const std::string named = "'" + input + "'";
    for (int way = 0; way < 3; ++way) {
        const SChildResult& r = results[way];
        EXPECT_EQ(r.exitCode, c.code) << ways[way] << ": " << r.err;
        std::string errors = r.err;
        for (size_t at; (at = errors.find(named)) != std::string::npos;)
            errors.replace(at, named.size(), "standard input");
        if (way > 0)
            EXPECT_EQ(r.err, errors) << ways[way];
        else
            EXPECT_EQ(results[1].err, errors) << "by name against redirected";
        EXPECT_EQ(r.err.find("is truncated") != std::string::npos, c.truncated) << ways[way] << ": " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << ways[way] << ": " << r.err;
        if (c.code != 0)
            continue;
        const std::string described = Described(r.out);
        EXPECT_EQ(described, Described(results[0].out)) << ways[way];
        if (c.frames >= 0) {
            EXPECT_EQ(FramesOf(described), c.frames) << ways[way] << ": " << r.out;
        }
    }
    if (c.code == 0) {
        const std::string byName = ReadWholeFile(m_folder / "name.wav");
        EXPECT_FALSE(byName.empty());
        EXPECT_TRUE(ReadWholeFile(m_folder / "file.wav") == byName);
        EXPECT_TRUE(ReadWholeFile(m_folder / "pipe.wav") == byName);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, HostInputWays, ::testing::ValuesIn(kInputCases),
                         [](const ::testing::TestParamInfo<SInputCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

using HostStandardStreams = HostFolderTest;

// An endless device no reader knows is refused from its first bytes, as a
// file of them would be, and nothing is left in $TMPDIR. (A file size limit
// keeps a reader that copies it from filling the disk.)
TEST_F(HostStandardStreams, EndlessInputNoReaderKnowsIsRefusedAtOnce)
{
    const std::string temporary = m_folder / "tmp";
    ASSERT_TRUE(std::filesystem::create_directory(temporary));
    const TestSupport::CScopedEnv tmpdir("TMPDIR", temporary);
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
        SChildOptions options;
        options.standardInput = device;
        options.fileSizeLimit = 16 << 20;
        const SChildResult result = Host({"gain", "0", "out.wav", "-"}, options);
        EXPECT_EQ(result.exitCode, 1) << device << ": " << result.err;
        EXPECT_EQ(result.err, "velk-host gain: cannot read standard input: Format not recognised.\n") << device;
        EXPECT_TRUE(std::filesystem::is_empty(temporary)) << device;
        EXPECT_FALSE(std::filesystem::exists(Out())) << device;
    }
}

// A pipe read from a copy (a format that is not streamed) is copied up to
// 1 GiB: a longer one is refused, and the copy is gone.
TEST_F(HostStandardStreams, ACopyOfStandardInputIsBounded)
{
    const std::string temporary = m_folder / "tmp";
    ASSERT_TRUE(std::filesystem::create_directory(temporary));
    const std::string script = "cd " + m_folder.Path() + " && (printf fLaC; head -c 1073741824 /dev/zero) | TMPDIR=" +
                               temporary + " " + HostPath() + " gain 0 out.wav - 2>err.txt";
    const int status = std::system(script.c_str());
    const std::string err = ReadWholeFile(m_folder / "err.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << err;
    EXPECT_EQ(err, "velk-host gain: cannot read standard input: it is read from a copy in " + temporary +
                       ", which takes at most 1024 MiB, and it holds more (give it as a file)\n");
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
    EXPECT_FALSE(std::filesystem::exists(Out()));
}

// A closed standard input is named as such, before anything is read.
TEST_F(HostStandardStreams, AClosedStandardInputIsSaidToBeClosed)
{
    for (const char* command : {"gain 0", "chain"}) {
        const std::string script = "cd " + m_folder.Path() + " && exec " + HostPath() + " " + command +
                                   " out.wav - <&- 2>err.txt";
        const int status = std::system(script.c_str());
        const std::string err = ReadWholeFile(m_folder / "err.txt");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << command << ": " << err;
        EXPECT_NE(err.find("standard input is closed"), std::string::npos) << command << ": " << err;
        EXPECT_FALSE(std::filesystem::exists(Out())) << command;
    }
}

// velk-host run with standard output a pipe whose reader has gone.
SChildResult RunWithGoneReader(const std::vector<std::string>& arguments, const std::string& folder)
{
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    close(ends[0]);
    const std::string errPath = folder + "/gone-err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> all {HostPath()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    SChildResult result;
    pid_t pid = -1;
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    std::filesystem::current_path(cwd);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0)
        return result;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.err = ReadWholeFile(errPath);
    return result;
}

// gain and chain put their output in place and say that its summary could
// not be printed (standard output closed, full, its reader gone), as plugin
// does: exit 0 with a warning. info, whose printed text is its output, fails
// as plugin --list-params does.
TEST_F(HostStandardStreams, ASummaryStandardOutputDoesNotTakeIsToldByEveryCommand)
{
    const struct
    {
        std::vector<std::string> arguments;
        const char* command;
        bool writes;
    } commands[] = {
        {{"gain", "-6", "out.wav", "in.wav"}, "gain", true},
        {{"chain", "out.wav", "in.wav"}, "chain", true},
        {{"info"}, "info", false},
    };
    for (const auto& c : commands) {
        const auto check = [&](const char* why, const SChildResult& r) {
            const std::string said = std::string("velk-host ") + c.command +
                                     (c.writes ? ": warning: the output was written, but its summary could not be "
                                                 "printed: cannot write to standard output: "
                                               : ": cannot write to standard output: ") +
                                     why + "\n";
            EXPECT_EQ(r.exitCode, c.writes ? 0 : 1) << c.command << ", " << why << ": " << r.err;
            EXPECT_EQ(r.err, said) << c.command << ", " << why;
            if (c.writes) {
                EXPECT_EQ(Format(Out()).frames, 22050) << c.command << ", " << why;
            }
            std::filesystem::remove(Out());
        };
        SChildOptions options;
        options.standardOutputFile = "/dev/full";
        check("No space left on device", Host(c.arguments, options));
        std::string script = "cd " + m_folder.Path() + " && exec " + HostPath();
        for (const std::string& a : c.arguments)
            script += " " + a;
        script += " >&- 2>err.txt";
        SChildResult closed;
        const int status = std::system(script.c_str());
        closed.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        closed.err = ReadWholeFile(m_folder / "err.txt");
        check("Bad file descriptor", closed);
        check("Broken pipe", RunWithGoneReader(c.arguments, m_folder.Path()));
    }
}

// A Mac resource fork as libsndfile writes one beside an SD2 file: 16-bit
// mono at 44100 Hz.
std::string ResourceFork()
{
    static const char* const kHex =
        "00000100000001290000002900000093eaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaea"
        "05622e736432eaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaea0000536432666c736631000001290000"
        "01000000012900000029eaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaea"
        "eaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaea"
        "eaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaeaea"
        "eaeaeaeaeaeaeaeaeaeaeaeaeaeaeaea0000000201320000000d0c34343130302e303030303030000000020131000000"
        "080000000000000000000000000000000000000000000000930112345678abcd00001c006a0001535452200002001273"
        "644d4c0000003603e80000000000000000000003e9000c000000060000000003ea0018000000170000000003e8002100"
        "00001d000000000000000000000000000000000d0b73616d706c652d73697a0d0b73616d706c652d7261740908636861"
        "6e6e656c09074d61726b6572";
    std::string bytes;
    for (const char* h = kHex; h[0] && h[1]; h += 2)
        bytes += char(std::stoi(std::string(h, 2), nullptr, 16));
    return bytes;
}

// libsndfile takes bytes it knows no format for as an SD2 file's audio when a
// resource fork lies beside the file, and for an input it has no name for,
// "beside" was the current folder: 100 KB of random bytes there became
// full-scale noise (or "Error : bad resource fork."). Whatever lies in the
// current folder, such input is refused by every way in and every command,
// naming the input; an SD2 file with its own fork is still read by name.
TEST_F(HostStandardStreams, InputNoFormatIsKnownForNeverReadsAResourceFork)
{
    std::string random(100000, '\0');
    uint32_t state = 12345;
    for (char& c : random) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    {
        std::ofstream(m_folder / "r.bin", std::ios::binary) << random;
    }
    const struct
    {
        const char* what;
        std::function<void()> make;
    } beside[] = {
        {"a valid fork named ._", [&] { std::ofstream(m_folder / "._", std::ios::binary) << ResourceFork(); }},
        {"sox's empty ._", [&] {
             // sox leaves it in the folder it runs in.
             SChildOptions options;
             options.workingDirectory = m_folder.Path();
             const SChildResult r = RunChild({m_sox, "-n", "-t", "sd2", "a.sd2", "synth", "0.1", "sine", "440"}, options);
             ASSERT_EQ(r.exitCode, 0) << r.err;
             ASSERT_TRUE(std::filesystem::exists(m_folder / "._"));
         }},
        {"a .AppleDouble folder", [&] { std::filesystem::create_directories(m_folder / ".AppleDouble"); }},
    };
    const std::string sh = FindProgram("sh");
    for (const auto& b : beside) {
        b.make();
        for (const char* command : {"gain 0", "chain"}) {
            const std::string host = "exec " + HostPath() + " " + command + " out.wav ";
            const struct
            {
                const char* way;
                std::string script;
                std::string named;
            } ways[] = {
                {"by name", host + "r.bin", "'r.bin'"},
                {"redirected", host + "- < r.bin", "standard input"},
                {"piped", "cat r.bin | " + host + "-", "standard input"},
            };
            for (const auto& w : ways) {
                SChildOptions options;
                options.workingDirectory = m_folder.Path();
                const SChildResult r = RunChild({sh, "-c", w.script}, options);
                EXPECT_EQ(r.exitCode, 1) << b.what << ", " << command << ", " << w.way << ": " << r.err;
                EXPECT_EQ(r.err, "velk-host " + std::string(command).substr(0, std::string(command).find(' ')) +
                                     ": cannot read " + w.named + ": Format not recognised.\n")
                    << b.what << ", " << command << ", " << w.way;
                EXPECT_FALSE(std::filesystem::exists(Out())) << b.what << ", " << command << ", " << w.way;
            }
        }
    }
    // An SD2 file: its audio, and its fork beside it under its own name.
    std::filesystem::create_directories(m_folder / "sd2");
    {
        std::ofstream(m_folder / "sd2/x.sd2", std::ios::binary) << random.substr(0, 200);
        std::ofstream(m_folder / "sd2/._x.sd2", std::ios::binary) << ResourceFork();
    }
    const SChildResult sd2 = Host({"gain", "0", "out.wav", "sd2/x.sd2"});
    ASSERT_EQ(sd2.exitCode, 0) << sd2.err;
    const SFormat format = Format(Out());
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.rate, 44100);
    EXPECT_EQ(format.frames, 100);
}

} // namespace
