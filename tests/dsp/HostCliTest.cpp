#include <ostream>
// velk-host as a command-line tool: argument checks, help, exit codes,
// streamed input and output, outputs that appear only when complete.
#include "tests/dsp/HostCliTest.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace VelkTest;

namespace {

class HostCli : public HostFolderTest
{
protected:
    void SetUp() override
    {
        HostFolderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(link(In().c_str(), (m_folder / "hard.wav").c_str()), 0);
        ASSERT_EQ(symlink("in.wav", (m_folder / "sym.wav").c_str()), 0);
    }
};

struct SUsageCase
{
    std::vector<std::string> arguments;
    const char* message; // what stderr must say
};

// Names the case by its arguments, so discovered test names stay the same from run to run.
void PrintTo(const SUsageCase& c, std::ostream* os)
{
    for (const std::string& a : c.arguments)
        *os << a << ' ';
}

class HostCliUsage : public HostCli, public ::testing::WithParamInterface<SUsageCase>
{
};

// Every wrong argument is exit 2 with the argument and the reason named, and
// nothing is written: no file appears and the input is untouched.
TEST_P(HostCliUsage, IsRefusedWithTheReasonAndWritesNothing)
{
    const auto before = m_folder.List();
    const std::string input = ReadWholeFile(In());
    const SChildResult result = Host(GetParam().arguments);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(m_folder.List(), before);
    EXPECT_EQ(ReadWholeFile(In()), input);
}

const SUsageCase kUsageCases[] = {
    {{}, "a command is required"},
    {{"frobnicate"}, "unknown command 'frobnicate'"},
    {{"help", "frobnicate"}, "frobnicate"},
    // Swapped arguments: the output name where the gain belongs.
    {{"gain", "out.wav", "-6", "in.wav"}, "decibels: 'out.wav' is not a number"},
    {{"gain", "abc", "out.wav", "in.wav"}, "decibels: 'abc' is not a number"},
    {{"gain", "6dB", "out.wav", "in.wav"}, "'6dB' is not a number"},
    {{"gain", "3,5", "out.wav", "in.wav"}, "the decimal mark is '.'"},
    {{"gain", "0x10", "out.wav", "in.wav"}, "'0x10' is not a number"},
    {{"gain", "nan", "out.wav", "in.wav"}, "'nan' is not a finite number"},
    {{"gain", "inf", "out.wav", "in.wav"}, "'inf' is not a finite number"},
    {{"gain", "1e300", "out.wav", "in.wav"}, "'1e300' is outside -60 to +24 dB"},
    {{"gain", "1e999", "out.wav", "in.wav"}, "'1e999' is out of range"},
    {{"gain", "", "out.wav", "in.wav"}, "decibels: '' is not a number"},
    {{"gain", "-6", "out.wav", "in.wav", "extra"}, "extra"},
    {{"gain", "-6"}, "output is required"},
    {{"gain", "-6", "out.wav"}, "input is required"},
    {{"gain", "-6", "out.wav", "in.wav", "--tone"}, "excludes"},
    {{"gain", "-6", "out.wav", "--tone", "--quiet", "--progress"}, "excludes"},
    {{"gain", "-6", "out.wav", "missing.wav"}, "input: 'missing.wav' does not exist"},
    {{"gain", "-6", "out.wav", "."}, "input: '.' is a folder"},
    {{"gain", "-6", ".", "in.wav"}, "output: '.' is a folder"},
    {{"gain", "-6", "no/out.wav", "in.wav"}, "output: the folder 'no' does not exist"},
    {{"gain", "-6", "/dev/null", "in.wav"}, "'/dev/null' is not a regular file"},
    // The output may not be the input, whatever name reaches it.
    {{"gain", "-6", "in.wav", "in.wav"}, "output: 'in.wav' is the input file"},
    {{"gain", "-6", "hard.wav", "in.wav"}, "output: 'hard.wav' is the input file"},
    {{"gain", "-6", "sym.wav", "in.wav"}, "output: 'sym.wav' is the input file"},
    {{"chain", "out.wav", "in.wav", "--send", "100"}, "--send: '100' is outside -60 to +60 dB"},
    {{"chain", "out.wav", "in.wav", "--send"}, "--send"},
    {{"chain", "out.wav", "in.wav", "--bypass-at", "abc"}, "--bypass-at: 'abc' is not a number"},
    {{"chain", "out.wav", "in.wav", "--bypass-at", "-1"}, "--bypass-at: '-1' is below 0 s"},
    // The input lasts 0.5 s.
    {{"chain", "out.wav", "in.wav", "--bypass-at", "0.5"}, "--bypass-at: 0.5 s is not within the input"},
    {{"chain", "out.wav", "in.wav", "--bypass-at", "1e300"}, "is not within the input"},
    {{"chain", "out.wav", "in.wav", "-6"}, "-6"},
    {{"info", "--frobnicate"}, "--frobnicate"},
};

INSTANTIATE_TEST_SUITE_P(Arguments, HostCliUsage, ::testing::ValuesIn(kUsageCases));

// Help on the tool, on each command and through "help" succeeds, shows the
// arguments, and writes no file (it once wrote one named "--help").
TEST_F(HostCli, HelpShowsTheArgumentsAndWritesNothing)
{
    const struct
    {
        std::vector<std::string> arguments;
        std::vector<const char*> shows;
    } cases[] = {
        {{"--help"}, {"info", "gain", "chain", "Exit codes"}},
        {{"gain", "--help"}, {"decibels", "output", "input", "--tone", "--quiet", "--progress", "-60 to +24 dB"}},
        {{"chain", "--help"}, {"--send", "--bypass-at", "--tone"}},
        {{"info", "--help"}, {"--classes"}},
        {{"help"}, {"decibels", "--bypass-at", "--classes"}},
        {{"help", "chain"}, {"velk-host chain", "--bypass-at"}},
        {{"chain", "out.wav", "--help"}, {"--bypass-at"}},
    };
    const auto before = m_folder.List();
    for (const auto& c : cases) {
        const SChildResult result = Host(c.arguments);
        EXPECT_EQ(result.exitCode, 0) << c.arguments[0] << result.err;
        for (const char* text : c.shows)
            EXPECT_NE(result.out.find(text), std::string::npos) << text << " in\n" << result.out;
    }
    EXPECT_EQ(m_folder.List(), before);
}

// The tool's own help lists each command on one line; a command's help
// begins with how to call it, its description after.
TEST_F(HostCli, TheToolsHelpIsShortAndACommandsBeginsWithItsUsage)
{
    const SChildResult tool = Host({"--help"});
    ASSERT_EQ(tool.exitCode, 0) << tool.err;
    const size_t list = tool.out.find("Commands:\n");
    ASSERT_NE(list, std::string::npos) << tool.out;
    const std::string commands = tool.out.substr(list, tool.out.find("\n\n", list) - list);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), '\n'), 12) << commands;
    EXPECT_LT(std::count(tool.out.begin(), tool.out.end(), '\n'), 40) << tool.out;
    for (const char* command : {"plugin", "gain", "skin"}) {
        const SChildResult help = Host({command, "--help"});
        EXPECT_EQ(help.out.rfind("Usage: velk-host " + std::string(command), 0), 0u) << help.out;
    }
}

// An input without audio is a failure (exit 1) with its reason, and no file.
TEST_F(HostCli, InputWithoutAudioFailsWithoutOutput)
{
    Sox({"-n", "-r", "44100", "-c", "2", "-b", "16", m_folder / "silent.wav", "trim", "0", "0"});
    { std::ofstream empty(m_folder / "empty.wav"); }
    const struct
    {
        const char* input;
        const char* message;
    } cases[] = {
        {"silent.wav", "input 'silent.wav' holds no audio"},
        {"empty.wav", "cannot read 'empty.wav': "},
    };
    for (const auto& c : cases) {
        const SChildResult result = Host({"gain", "-6", "out.wav", c.input});
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(Out()));
    }
}

// A write that fails part way (here past a file size limit) is reported with
// its reason; no partial file is left and an existing output is untouched.
TEST_F(HostCli, FailedWriteLeavesNoFileAndKeepsTheOldOutput)
{
    Sox({"-n", "-r", "44100", "-c", "2", "-b", "16", m_folder / "long.wav", "synth", "5", "sine", "440"});
    const std::string old = "the previous result";
    { std::ofstream(m_folder / "old.wav") << old; }
    const auto before = m_folder.List();
    SChildOptions limited;
    limited.fileSizeLimit = 200000;
    for (const char* output : {"out.wav", "old.wav"}) {
        const SChildResult result = Host({"gain", "-6", output, "long.wav"}, limited);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_NE(result.err.find("cannot write '" + std::string(output) + "': "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
    }
    EXPECT_EQ(m_folder.List(), before);
    EXPECT_EQ(ReadWholeFile(m_folder / "old.wav"), old);
}

// Interrupted while it writes, the run ends by the signal and leaves neither
// the output nor a temporary file; so does a run interrupted while standard
// input, a pipe, is still coming in (it is read whole before the output is
// begun).
TEST_F(HostCli, InterruptedRunLeavesNoOutput)
{
    Sox({"-n", "-r", "44100", "-c", "2", "-b", "16", m_folder / "long.wav", "synth", "120", "sine", "440"});
    {
        SChildOptions options;
        options.workingDirectory = m_folder.Path();
        options.standardInputPipe = true;
        CChild piped({HostPath(), "gain", "-6", "out.wav", "-"}, options);
        const std::string audio = ReadWholeFile(m_folder / "long.wav");
        // The header and some blocks; the rest never comes.
        ASSERT_EQ(write(piped.GetInput(), audio.data(), 100000), 100000);
        kill(piped.GetPid(), SIGINT);
        const SChildResult result = piped.Wait();
        EXPECT_EQ(result.signal, SIGINT) << result.exitCode << result.err;
        EXPECT_EQ(m_folder.List(), std::vector<std::string>({"hard.wav", "in.wav", "long.wav", "sym.wav"}));
    }
    SChildOptions options;
    options.workingDirectory = m_folder.Path();
    // Standard input from a file is read in place, as it comes.
    options.standardInput = m_folder / "long.wav";
    CChild child({HostPath(), "gain", "-6", "out.wav", "-"}, options);
    ASSERT_GT(child.GetPid(), 0);
    auto temporaryExists = [&] {
        for (const auto& name : m_folder.List())
            if (name.rfind(".out.wav.", 0) == 0)
                return true;
        return false;
    };
    // The output is written to a file without a name (where the file system
    // has them), open in the process, or else to a temporary file beside it.
    auto writing = [&] {
        std::error_code error;
        const std::string folder = "/proc/" + std::to_string(child.GetPid()) + "/fd";
        for (std::filesystem::directory_iterator fd(folder, error), end; !error && fd != end; fd.increment(error)) {
            std::error_code unread;
            const std::string target = std::filesystem::read_symlink(fd->path(), unread).string();
            if (target.rfind(m_folder.Path() + "/", 0) == 0 && target.find("(deleted)") != std::string::npos)
                return true;
        }
        return temporaryExists();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!writing() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(writing()) << "the run never started writing";
    kill(child.GetPid(), SIGINT);
    const SChildResult result = child.Wait();
    EXPECT_EQ(result.signal, SIGINT) << result.exitCode << result.err;
    EXPECT_FALSE(temporaryExists());
    EXPECT_FALSE(std::filesystem::exists(Out()));
}

// A file shorter than its header says is processed as far as it goes, with a
// warning that gives the frames read.
TEST_F(HostCli, TruncatedInputWarnsWithTheFramesRead)
{
    const std::string audio = ReadWholeFile(In());
    // Header (44 bytes) and 10000 frames of 4 bytes.
    std::ofstream(m_folder / "cut.wav", std::ios::binary) << audio.substr(0, 44 + 10000 * 4);
    const SChildResult result = Host({"gain", "-6", "out.wav", "cut.wav"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("warning: input 'cut.wav' is truncated"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("read 10000 frames"), std::string::npos) << result.err;
    EXPECT_EQ(Format(Out()).frames, 10000);
}

// Every channel goes through in its place, at the input's sample rate: a
// channel's level shows which input channel it came from.
TEST_F(HostCli, EveryChannelIsProcessedInOrder)
{
    std::vector<std::string> merge {"-M"};
    const double levels[] = {0.1, 0.2, 0.4};
    for (int c = 0; c < 3; ++c) {
        const std::string mono = m_folder / ("c" + std::to_string(c) + ".wav");
        Sox({"-n", "-r", "22050", "-c", "1", "-b", "16", mono, "synth", "0.2", "sine", "300", "vol",
             std::to_string(levels[c])});
        merge.push_back(mono);
    }
    merge.push_back(m_folder / "three.wav");
    Sox(merge);

    SChildResult result = Host({"gain", "-6.0206", "out.wav", "three.wav"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto format = Format(Out());
    EXPECT_EQ(format.channels, 3);
    EXPECT_EQ(format.rate, 22050);
    EXPECT_EQ(format.frames, 4410);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(Stat(Out(), c + 1)["Maximum amplitude"], levels[c] / 2, 0.002) << "channel " << c + 1;

    // Mono stays mono; the chain takes what it is built for, nine channels too.
    Sox({"-n", "-r", "8000", "-c", "1", "-b", "16", m_folder / "mono.wav", "synth", "0.1", "sine", "200"});
    result = Host({"gain", "0", "out.wav", "mono.wav"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Format(Out()).channels, 1);
    Sox({"-n", "-r", "8000", "-c", "9", "-b", "16", m_folder / "nine.wav", "synth", "0.1", "sine", "200"});
    result = Host({"chain", "out.wav", "nine.wav"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Format(Out()).channels, 9);
    EXPECT_EQ(Format(Out()).frames, 800);
}

// "-" reads standard input and writes a WAV stream to standard output, to a
// pipe (length unknown up front) as to a file.
TEST_F(HostCli, StandardInputAndOutputCarryWavStreams)
{
    SChildOptions fromFile;
    fromFile.standardInput = In();
    SChildResult result = Host({"gain", "-6.0206", "-", "-"}, fromFile);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The summary moves to standard error, out of the audio's way.
    EXPECT_NE(result.err.find("-> standard output"), std::string::npos) << result.err;
    const std::string piped = m_folder / "piped.wav";
    std::ofstream(piped, std::ios::binary) << result.out;
    EXPECT_NEAR(Stat(piped)["Maximum amplitude"], 0.25, 0.002);
    EXPECT_EQ(Stat(piped)["Samples read"], 2 * 22050);

    SChildOptions toFile;
    toFile.standardOutputFile = m_folder / "redirected.wav";
    result = Host({"gain", "-6.0206", "-", "in.wav"}, toFile);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Format(m_folder / "redirected.wav").frames, 22050);
}

// The summary gives the output's own sample peak and RMS (sox agrees), beside
// the meter readings, also past full scale where the meter stops at its
// ceiling; the tone option needs no file.
TEST_F(HostCli, SummaryGivesTheOutputsMeasuredPeakAndRms)
{
    auto reported = [](const SChildResult& result, const std::string& label) {
        const size_t at = result.out.find("channel 1: ");
        const size_t value = at == std::string::npos ? at : result.out.find(label, at);
        return value == std::string::npos ? NAN : std::strtod(result.out.c_str() + value + label.size(), nullptr);
    };
    SChildResult result = Host({"gain", "-3", "out.wav", "in.wav"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto stat = Stat(Out(), 1);
    EXPECT_NEAR(reported(result, "peak "), 20.0 * std::log10(stat["Maximum amplitude"]), 0.01) << result.out;
    EXPECT_NEAR(reported(result, "RMS "), 20.0 * std::log10(stat["RMS amplitude"]), 0.01) << result.out;

    const double inputPeakDb = 20.0 * std::log10(Stat(In(), 1)["Maximum amplitude"]);
    result = Host({"gain", "+18", "out.wav", "in.wav"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NEAR(reported(result, "peak "), inputPeakDb + 18.0, 0.01) << result.out;
    EXPECT_NEAR(reported(result, "meter peak max "), 6.0, 0.01) << result.out;

    result = Host({"chain", "out.wav", "--tone", "--bypass-at", "0.25"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("bypassed from 0.250 s"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Out Peak"), std::string::npos) << result.out;
    EXPECT_EQ(Format(Out()).frames, 48000);
}

// Progress shows on request when standard error is not a terminal; quiet
// leaves nothing but errors.
TEST_F(HostCli, ProgressOnRequestAndQuietSilence)
{
    SChildResult result = Host({"gain", "-6", "out.wav", "in.wav", "--progress"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("gain: 50%"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("gain: 100% (0.5 of 0.5 s)"), std::string::npos) << result.err;

    result = Host({"gain", "-6", "out.wav", "in.wav"});
    EXPECT_EQ(result.err.find('%'), std::string::npos) << result.err;

    result = Host({"chain", "out.wav", "in.wav", "-q"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_TRUE(result.err.empty()) << result.err;

    result = Host({"chain", "out.wav", "missing.wav", "--quiet"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("does not exist"), std::string::npos) << result.err;
}

// Replacing a file keeps its permissions; through a symbolic link the link
// stays and its target gets the result.
TEST_F(HostCli, ReplacingAnOutputKeepsItsModeAndLinks)
{
    { std::ofstream(m_folder / "target.wav") << "old"; }
    ASSERT_EQ(chmod((m_folder / "target.wav").c_str(), 0640), 0);
    ASSERT_EQ(symlink("target.wav", (m_folder / "link.wav").c_str()), 0);
    const SChildResult result = Host({"gain", "-6", "link.wav", "in.wav"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    struct stat st;
    ASSERT_EQ(lstat((m_folder / "link.wav").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat((m_folder / "target.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Format(m_folder / "target.wav").frames, 22050);
}

// Audio is streamed: ten times the length costs no more memory. Peak resident
// memory of whole runs over one and ten minutes of audio.
TEST_F(HostCli, MemoryStaysBoundedWhateverTheLength)
{
    long peakKb[2] = {};
    const char* minutes[2] = {"60", "600"};
    for (int i = 0; i < 2; ++i) {
        const std::string input = m_folder / "long.wav";
        Sox({"-n", "-r", "16000", "-c", "2", "-b", "16", input, "synth", minutes[i], "sine", "440", "vol", "0.5"});
        for (const char* command : {"gain", "chain"}) {
            const std::vector<std::string> arguments = std::string(command) == "gain"
                                                           ? std::vector<std::string> {"gain", "-6", "out.wav", "long.wav"}
                                                           : std::vector<std::string> {"chain", "out.wav", "long.wav"};
            const SChildResult result = Host(arguments);
            ASSERT_EQ(result.exitCode, 0) << result.err;
            peakKb[i] = std::max(peakKb[i], result.peakMemoryKb);
        }
        EXPECT_EQ(Format(Out()).frames, 16000L * std::atol(minutes[i]));
    }
    // The whole ten minutes in memory would be some 150 MB more.
    EXPECT_LT(peakKb[1] - peakKb[0], 4 * 1024) << peakKb[0] << " KB then " << peakKb[1] << " KB";
}

} // namespace
