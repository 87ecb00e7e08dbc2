// velk-host's plug-in commands on the test plug-ins.
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "audio/pluginhost/vst3/VST3Host.h"
#include "tests/pluginhost/HostingTestSupport.h"
#include "tests/support/BuildSpeed.h"
#include "tests/support/HostProcess.h"
#include "tests/support/ProcessState.h"
#include "tools/velk-host/MidiFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Host()
{
    return std::string(VELK_BINARY_DIR) + "/tools/velk-host/velk-host";
}

int RunHost(const std::string& arguments, std::string* out = nullptr)
{
    FILE* pipe = ::popen((Host() + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    const int status = ::pclose(pipe);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The largest sample magnitude of a float WAV file.
float Peak(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t p = 12;
    while (p + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[p + 4], 4);
        if (std::memcmp(&bytes[p], "data", 4) == 0) {
            float peak = 0.0f;
            for (size_t i = p + 8; i + 4 <= std::min(bytes.size(), p + 8 + size); i += 4) {
                float v;
                std::memcpy(&v, &bytes[i], 4);
                peak = std::max(peak, std::fabs(v));
            }
            return peak;
        }
        p += 8 + size + (size & 1);
    }
    return -1.0f;
}

// A program file saved from the module, its first parameter's value then
// replaced by the given big-endian float bytes (values the plug-in would
// never save).
bool WriteProgramWithFirstValue(const std::string& module, const std::string& path, const std::array<uint8_t, 4>& bytes)
{
    {
        std::unique_ptr<Velk::Audio::VSTHost::CVSTPluginAdapter> plugin(
            Velk::Audio::VSTHost::LoadVSTPlugin(module.c_str(), 0));
        if (!plugin)
            return false;
        plugin->GetProcessor()->SetParamValue(0, 0.25);
        if (!plugin->GetPresetSaver()->SaveFile(path.c_str()))
            return false;
    }
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(56); // the first parameter
    f.write(reinterpret_cast<const char*>(bytes.data()), 4);
    return bool(f);
}

} // namespace

TEST(HostPluginCommands, ListsThePluginFolders)
{
    VelkTest::CScopedEnv vst("VST_PATH", std::string(VELK_BINARY_DIR) + "/testplugins/vst");
    VelkTest::CScopedEnv vst3("VST3_PATH", std::string(VELK_BINARY_DIR) + "/testplugins/vst3");
    std::string out;
    // The refused module makes the list not whole: exit 1, the rest listed.
    ASSERT_EQ(RunHost("plugins", &out), 1);
    EXPECT_NE(out.find("VST2\tVkG1\tVelk Test Effect\t"), std::string::npos) << out;
    EXPECT_NE(out.find("VST2\tVkS2\tShell Two\t"), std::string::npos);
    EXPECT_NE(out.find("VST3\t56454C4B5445535447414E3150524F43\tVelk Test VST3 Effect\t"), std::string::npos);
    EXPECT_EQ(out.find("Controller"), std::string::npos);
    EXPECT_EQ(out.find("BadMagic"), std::string::npos) << "a refused module lists nothing";
    ASSERT_EQ(RunHost("plugins --format vst3", &out), 0);
    EXPECT_EQ(out.find("VST2"), std::string::npos);

    // Memory a module keeps for good is its own: the sanitizer build lists it and ends well.
    VelkTest::CScopedEnv leaky("VST_PATH", std::string(VELK_BINARY_DIR) + "/testplugins/leaky");
    ASSERT_EQ(RunHost("plugins --format vst2", &out), 0);
    EXPECT_NE(out.find("\tVelk Test Leaky\t"), std::string::npos) << out;
}

// Linked folders are followed once each; a damaged module is skipped with its
// reason and the listing goes on.
TEST(HostPluginCommands, ListingFollowsLinksAndGoesOnPastDamagedModules)
{
    VelkTest::CTempFolder folder;
    namespace fs = std::filesystem;
    fs::create_directories(folder / "vst");
    fs::create_directories(folder / "elsewhere");
    fs::copy_file(VelkTest::TestVSTPath("VelkTestMono"), folder / "elsewhere/VelkTestMono.so");
    fs::create_directory_symlink(folder / "elsewhere", folder / "vst/maker");
    fs::create_directory_symlink("..", folder / "vst/loop");
    {
        std::ifstream in(VelkTest::TestVSTPath("VelkTestEffect"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.resize(3000); // a broken download
        std::ofstream(folder / "vst/aaa-broken.so", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    // A module that crashes in its entry function, examined in a process of its own.
    fs::copy_file(std::string(VELK_BINARY_DIR) + "/testplugins/hostile/VelkTestHostile.so", folder / "vst/crashing.so");
    VelkTest::CScopedEnv crash("VELK_TEST_HOSTILE", "entry");
    VelkTest::CScopedEnv vst("VST_PATH", folder / "vst");
    std::string out;
    ASSERT_EQ(RunHost("plugins --format vst2", &out), 1) << "modules were skipped: the list is not whole";
    EXPECT_NE(out.find("VST2\tVkM1\tVelk Test Mono\t" + (folder / "vst/loop/elsewhere/VelkTestMono.so")),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("crashing"), std::string::npos) << out;
    EXPECT_EQ(out.find("Velk Test Mono"), out.rfind("Velk Test Mono")) << "listed once";
    EXPECT_EQ(out.find("broken"), std::string::npos);
    const std::string errors = folder / "errors.txt";
    const int status = ::system((Host() + " plugins --format vst2 >/dev/null 2>" + errors).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("skipped '" + (folder / "vst/aaa-broken.so") + "': truncated"), std::string::npos) << text;
    EXPECT_NE(text.find("skipped '" + (folder / "vst/crashing.so") + "': the process examining it "), std::string::npos)
        << text;
    EXPECT_NE(text.find("1 plug-in found; 2 modules could not be examined (named above): the list is not whole\n"),
              std::string::npos)
        << text;
}

namespace {

// Processes that keep the processors busy while a scope runs (each ends on
// its own after 20 s, should the scope not end it).
class CBusyLoops
{
public:
    explicit CBusyLoops(int count)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::alarm(20);
                for (volatile unsigned long n = 0;; n = n + 1) {
                }
            }
            if (pid > 0)
                m_pids.push_back(pid);
        }
    }
    ~CBusyLoops()
    {
        for (const pid_t pid : m_pids) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    CBusyLoops(const CBusyLoops&) = delete;
    CBusyLoops& operator=(const CBusyLoops&) = delete;

private:
    std::vector<pid_t> m_pids;
};

} // namespace

// Many modules, each examined in a process of its own after the last one's
// ended, beside processes that keep every processor busy: every module is
// listed in every run, and the run says it is whole.
TEST(HostPluginCommands, EveryModuleIsListedInEveryRunBesideBusyProcessors)
{
    VelkTest::CTempFolder folder;
    namespace fs = std::filesystem;
    constexpr int kModules = 12, kBundles = 4, kRuns = 3;
    fs::create_directories(folder / "vst");
    for (int i = 0; i < kModules; ++i)
        fs::copy_file(VelkTest::TestVSTPath("VelkTestEffect"), folder / ("vst/effect" + std::to_string(i) + ".so"));
    const fs::path module = Velk::Audio::VST3Host::ResolveVST3ModulePath(
        VelkTest::TestVST3Path("VelkTestVST3Effect").c_str());
    for (int i = 0; i < kBundles; ++i) {
        const std::string name = "Bundle" + std::to_string(i);
        const fs::path inside = fs::path(folder / "vst3") / (name + ".vst3/Contents") / module.parent_path().filename();
        fs::create_directories(inside);
        fs::copy_file(module, inside / (name + ".so"));
    }
    VelkTest::CScopedEnv vst("VST_PATH", folder / "vst");
    VelkTest::CScopedEnv vst3("VST3_PATH", folder / "vst3");
    const CBusyLoops busy(int(std::max(4L, ::sysconf(_SC_NPROCESSORS_ONLN))));
    for (int run = 0; run < kRuns; ++run) {
        const VelkTest::SChildResult r = VelkTest::RunHost({"plugins"});
        EXPECT_EQ(r.exitCode, 0) << "run " << run << ": " << r.err;
        EXPECT_EQ(r.err.find("skipped"), std::string::npos) << "run " << run << ": " << r.err;
        for (int i = 0; i < kModules; ++i)
            EXPECT_NE(r.out.find("\t" + (folder / ("vst/effect" + std::to_string(i) + ".so")) + "\n"), std::string::npos)
                << "run " << run << ", module " << i << ": " << r.out;
        for (int i = 0; i < kBundles; ++i)
            EXPECT_NE(r.out.find("\t" + (folder / ("vst3/Bundle" + std::to_string(i) + ".vst3")) + "\n"),
                      std::string::npos)
                << "run " << run << ", bundle " << i << ": " << r.out;
        EXPECT_NE(r.err.find(std::to_string(kModules + kBundles) + " plug-ins found\n"), std::string::npos) << r.err;
    }
}

TEST(HostPluginCommands, RunsAFileThroughVST2AndVST3PluginsWithParametersAndPresets)
{
    VelkTest::CTempFolder folder;
    const std::string effect = VelkTest::TestVSTPath("VelkTestEffect");
    ASSERT_EQ(RunHost("plugin " + effect + " " + (folder / "half.wav") + " --tone --quiet"), 0);
    ASSERT_EQ(RunHost("plugin " + effect + " " + (folder / "quarter.wav") + " --tone --quiet --param 0=0.25"), 0);
    const float half = Peak(folder / "half.wav"), quarter = Peak(folder / "quarter.wav");
    ASSERT_GT(quarter, 0.0f);
    EXPECT_NEAR(half / quarter, 2.0f, 1e-3f);

    // A program file saved from the plug-in sets the same gain.
    {
        std::unique_ptr<Velk::Audio::VSTHost::CVSTPluginAdapter> plugin(
            Velk::Audio::VSTHost::LoadVSTPlugin(effect.c_str(), 0));
        ASSERT_TRUE(plugin);
        plugin->GetProcessor()->SetParamValue(0, 0.25);
        ASSERT_TRUE(plugin->GetPresetSaver()->SaveFile((folder / "quarter.fxp").c_str()));
    }
    ASSERT_EQ(RunHost("plugin " + effect + " " + (folder / "preset.wav") + " --tone --quiet --preset " +
                  (folder / "quarter.fxp")),
              0);
    EXPECT_NEAR(Peak(folder / "preset.wav"), quarter, 1e-6f);

    const std::string bundle = VelkTest::TestVST3Path("VelkTestVST3Effect");
    ASSERT_EQ(RunHost("plugin " + bundle + " " + (folder / "vst3.wav") + " --tone --quiet --param 0=0.25"), 0);
    EXPECT_NEAR(Peak(folder / "vst3.wav"), quarter, 1e-6f);
    // Named with a trailing '/', as completion gives it, it is the same bundle.
    ASSERT_EQ(RunHost("plugin " + bundle + "/ " + (folder / "slash.wav") + " --tone --quiet --param 0=0.25"), 0);
    EXPECT_NEAR(Peak(folder / "slash.wav"), quarter, 1e-6f);
    EXPECT_EQ(Velk::Audio::VST3Host::ResolveVST3ModulePath((bundle + "//").c_str()),
              Velk::Audio::VST3Host::ResolveVST3ModulePath(bundle.c_str()));

    EXPECT_EQ(RunHost("plugin " + effect + " " + (folder / "bad.wav") + " --tone --quiet --param 7=0.5"), 2);
    EXPECT_EQ(RunHost("plugin " + bundle + " " + (folder / "bad.wav") + " --tone --quiet --id 1234"), 2);
    EXPECT_EQ(RunHost("plugin " + VelkTest::TestVSTPath("VelkTestBadMagic") + " " + (folder / "bad.wav") + " --tone"), 1);
    std::ifstream bad(folder / "bad.wav");
    EXPECT_FALSE(bad.good()) << "no output from a failed run";
}

namespace {

// A 32-bit float WAV file of any channel count, written and read back.
struct SWav
{
    int channels = 0;
    int rate = 0;
    std::vector<float> samples; // interleaved
    int64_t Frames() const { return channels ? int64_t(samples.size()) / channels : 0; }
    float At(int64_t frame, int channel) const { return samples[size_t(frame) * size_t(channels) + size_t(channel)]; }
};

void WriteWav(const std::string& path, const SWav& wav)
{
    std::ofstream f(path, std::ios::binary);
    const auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(wav.samples.size() * 4);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(3);
    u16(uint16_t(wav.channels));
    u32(uint32_t(wav.rate));
    u32(uint32_t(wav.rate * wav.channels * 4));
    u16(uint16_t(wav.channels * 4));
    u16(32);
    f.write("data", 4);
    u32(bytes);
    f.write(reinterpret_cast<const char*>(wav.samples.data()), std::streamsize(bytes));
}

SWav ReadWav(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    SWav wav;
    size_t p = 12;
    while (p + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[p + 4], 4);
        if (std::memcmp(&bytes[p], "fmt ", 4) == 0 && size >= 16) {
            uint16_t channels = 0;
            std::memcpy(&channels, &bytes[p + 10], 2);
            std::memcpy(&wav.rate, &bytes[p + 12], 4);
            wav.channels = channels;
        } else if (std::memcmp(&bytes[p], "data", 4) == 0) {
            const size_t n = std::min<size_t>(size, bytes.size() - p - 8) / 4;
            wav.samples.resize(n);
            std::memcpy(wav.samples.data(), &bytes[p + 8], n * 4);
            break;
        }
        p += 8 + size + (size & 1);
    }
    return wav;
}

// Input channel c holds a ramp of its own, so that every output channel shows where it came from.
SWav MakeInput(int channels, int frames)
{
    SWav wav;
    wav.channels = channels;
    wav.rate = 8000;
    wav.samples.resize(size_t(channels) * size_t(frames));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            wav.samples[size_t(i) * size_t(channels) + size_t(c)] = 0.1f * float(c + 1) + 0.0001f * float(i % 97);
    return wav;
}

// A format-0 Standard MIDI File: two notes on at the start, one off half a second later.
void WriteMidi(const std::string& path)
{
    const unsigned char bytes[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                   'M', 'T', 'r', 'k', 0, 0, 0, 16,
                                   0x00, 0x90, 0x3C, 0x40, 0x00, 0x90, 0x40, 0x40, 0x60, 0x80, 0x3C, 0x00,
                                   0x00, 0xFF, 0x2F, 0x00};
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

} // namespace

// Every channel case over the test modules: what the plug-in gets, what the
// output holds and where each of its channels comes from, aligned with the
// input (the modules delay by their reported latency) and as long as it.
TEST(HostPluginCommands, ChannelsFollowTheStatedRuleForEveryModuleShape)
{
    VelkTest::CTempFolder folder;
    struct SCase
    {
        const char* module;
        bool vst3;
        int fileChannels;
        // Per output channel: the input channel it follows and its gain (0: silence).
        std::vector<std::pair<int, float>> expected;
        const char* summary;
        // Per output channel: the input channel a side-chain adds to it (-1: none).
        std::vector<int> sideChain = {};
    };
    const SCase cases[] = {
        {"VelkTestEffect", false, 2, {{0, 0.5f}, {1, 0.5f}}, "output 2 (1-2 from the plug-in)"},
        {"VelkTestEffect", false, 1, {{0, 0.5f}, {0, 0.0f}}, "plug-in input 2 gets silence"},
        {"VelkTestEffect", false, 6, {{0, 0.5f}, {1, 0.5f}, {2, 1}, {3, 1}, {4, 1}, {5, 1}},
         "3-6 = input channels 3-6 passed through unchanged"},
        {"VelkTestMono", false, 2, {{0, 0.5f}, {1, 1}}, "2 = input channel 2 passed through unchanged"},
        {"VelkTestMono", false, 1, {{0, 0.5f}}, "plug-in 1 in / 1 out; output 1"},
        {"VelkTestSplit", false, 1, {{0, 0.5f}, {0, 0.5f}}, "plug-in 1 in / 2 out; output 2"},
        {"VelkTestSplit", false, 2, {{0, 0.5f}, {0, 0.5f}, {1, 1}}, "3 = input channel 2 passed through unchanged"},
        {"VelkTestVST3Effect", true, 1, {{0, 0.5f}, {0, 0.0f}}, "plug-in input 2 gets silence"},
        {"VelkTestVST3Effect", true, 3, {{0, 0.5f}, {1, 0.5f}, {2, 1}}, "3 = input channel 3 passed through"},
        // An auxiliary input bus takes the file's channels after the main bus's.
        {"VelkTestVST3Sidechain", true, 3, {{0, 0.5f}, {1, 0.5f}},
         "plug-in 3 in (1-2 bus 'Stereo In', 3 bus 'Side In') / 2 out; output 2 (1-2 from the plug-in)", {2, 2}},
        {"VelkTestVST3Sidechain", true, 4, {{0, 0.5f}, {1, 0.5f}, {3, 1}}, "3 = input channel 4 passed through",
         {2, 2, -1}},
        {"VelkTestVST3Sidechain", true, 2, {{0, 0.5f}, {1, 0.5f}}, "plug-in 2 in / 2 out; output 2"},
    };
    const int frames = 1000; // not a whole number of blocks
    for (const SCase& c : cases) {
        const std::string what = std::string(c.module) + " with " + std::to_string(c.fileChannels) + " channels";
        const SWav in = MakeInput(c.fileChannels, frames);
        WriteWav(folder / "in.wav", in);
        const std::string module = c.vst3 ? VelkTest::TestVST3Path(c.module) : VelkTest::TestVSTPath(c.module);
        std::string summary;
        ASSERT_EQ(RunHost("plugin " + module + " " + (folder / "out.wav") + " " + (folder / "in.wav"), &summary), 0)
            << what;
        EXPECT_NE(summary.find(c.summary), std::string::npos) << what << "\n" << summary;
        const SWav out = ReadWav(folder / "out.wav");
        ASSERT_EQ(out.channels, int(c.expected.size())) << what;
        ASSERT_EQ(out.Frames(), frames) << what;
        EXPECT_EQ(out.rate, 8000);
        for (int ch = 0; ch < out.channels; ++ch) {
            const auto [source, gain] = c.expected[size_t(ch)];
            const int side = size_t(ch) < c.sideChain.size() ? c.sideChain[size_t(ch)] : -1;
            for (int64_t i = 0; i < frames; ++i)
                ASSERT_NEAR(out.At(i, ch), gain * (in.At(i, source) + (side >= 0 ? in.At(i, side) : 0.0f)), 1e-6f)
                    << what << ", channel " << ch + 1 << ", frame " << i;
        }
    }
}

// Whole-number PCM inputs reach the plug-in as the same floats libsndfile
// (and sox) make of them, bit for bit, in every container and width; the
// summary measures each channel on its own.
TEST(HostPluginCommands, WholeNumberInputsAreReadExactlyAndEachChannelIsMeasured)
{
    VelkTest::CTempFolder folder;
    const std::string sox = VelkTest::FindProgram("sox");
    ASSERT_FALSE(sox.empty()) << "sox is missing (scripts/install-deps.sh installs it)";
    // Two channels at different levels, full scale reached on the first; a
    // length that is no whole number of blocks or of lanes.
    const int frames = 1001;
    SWav in;
    in.channels = 2;
    in.rate = 8000;
    for (int i = 0; i < frames; ++i) {
        const float wave = float(std::sin(0.05 * i) * std::cos(0.0031 * i * i));
        in.samples.push_back(i == 500 ? -1.0f : wave * 0.9f);
        in.samples.push_back(wave * 0.2f + 0.01f);
    }
    WriteWav(folder / "float.wav", in);
    const std::vector<std::vector<std::string>> encodings = {
        {"-b", "8", "-e", "unsigned-integer", "u8.wav"}, {"-b", "16", "s16.wav"}, {"-b", "24", "s24.wav"},
        {"-b", "32", "s32.wav"}, {"-b", "24", "s24.aiff"}, {"-b", "32", "-e", "floating-point", "f32.wav"}};
    for (const auto& encoding : encodings) {
        const std::string name = encoding.back();
        std::vector<std::string> convert = {sox, "-D", folder / "float.wav"};
        for (size_t k = 0; k + 1 < encoding.size(); ++k)
            convert.push_back(encoding[k]);
        convert.push_back(folder / name);
        ASSERT_EQ(VelkTest::RunChild(convert).exitCode, 0) << name;
        ASSERT_EQ(VelkTest::RunChild({sox, folder / name, "-e", "floating-point", "-b", "32", folder / "ref.wav"}).exitCode, 0);
        const SWav ref = ReadWav(folder / "ref.wav");
        ASSERT_EQ(ref.Frames(), frames) << name;

        std::string summary;
        ASSERT_EQ(RunHost("plugin " + VelkTest::TestVSTPath("VelkTestMono") + " " + (folder / "out.wav") + " " +
                              (folder / name),
                          &summary),
                  0)
            << name;
        const SWav out = ReadWav(folder / "out.wav");
        ASSERT_EQ(out.Frames(), frames) << name;
        double peak[2] = {0, 0}, squares[2] = {0, 0};
        for (int64_t i = 0; i < frames; ++i) {
            // Channel 1 goes through the plug-in's gain of one half, channel 2 passes.
            ASSERT_EQ(out.At(i, 0), 0.5f * ref.At(i, 0)) << name << ", frame " << i;
            ASSERT_EQ(out.At(i, 1), ref.At(i, 1)) << name << ", frame " << i;
            for (int c = 0; c < 2; ++c) {
                peak[c] = std::max(peak[c], std::fabs(double(out.At(i, c))));
                squares[c] += double(out.At(i, c)) * out.At(i, c);
            }
        }
        for (int c = 0; c < 2; ++c) {
            char line[128];
            std::snprintf(line, sizeof line, "channel %d: peak %+.2f dBFS, RMS %+.2f dBFS", c + 1,
                          20.0 * std::log10(peak[c]), 20.0 * std::log10(std::sqrt(squares[c] / frames)));
            EXPECT_NE(summary.find(line), std::string::npos) << name << ": " << line << "\n" << summary;
        }
    }
}

TEST(HostPluginCommands, TailNonFiniteOutputPresetsAndMidi)
{
    VelkTest::CTempFolder folder;
    const std::string effect = VelkTest::TestVSTPath("VelkTestEffect");
    WriteWav(folder / "in.wav", MakeInput(2, 1000));
    ASSERT_EQ(RunHost("plugin " + effect + " " + (folder / "tail.wav") + " " + (folder / "in.wav") + " --tail 0.25"), 0);
    EXPECT_EQ(ReadWav(folder / "tail.wav").Frames(), 1000 + 2000) << "a quarter second more at 8000 Hz";
    EXPECT_EQ(RunHost("plugin " + effect + " " + (folder / "tail.wav") + " --tone --tail -1"), 2);

    // Drive at 1 makes the test effect write NaN: the run fails and the old file stays.
    { std::ofstream(folder / "old.wav") << "old"; }
    std::string out;
    EXPECT_EQ(RunHost("plugin " + effect + " " + (folder / "old.wav") + " --tone --param 1=1", &out), 1);
    {
        std::ifstream old(folder / "old.wav");
        const std::string kept((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, "old");
    }
    EXPECT_EQ(RunHost("plugin " + effect + " " + (folder / "old.wav") + " --tone --param 1=1 --allow-nonfinite"), 0);
    EXPECT_TRUE(std::isnan(ReadWav(folder / "old.wav").At(100, 0)));

    // A program file holding NaN is refused before anything plays.
    ASSERT_TRUE(WriteProgramWithFirstValue(effect, folder / "nan.fxp", {0x7F, 0xC0, 0x00, 0x00}));
    EXPECT_EQ(RunHost("plugin " + effect + " " + (folder / "p.wav") + " --tone --preset " + (folder / "nan.fxp")), 1);
    EXPECT_FALSE(std::ifstream(folder / "p.wav").good());

    // Parameters: listed with their ranges, values outside them refused.
    ASSERT_EQ(RunHost("plugin " + effect + " --list-params", &out), 0);
    EXPECT_NE(out.find("\n0\t0\tGain"), std::string::npos) << out;
    EXPECT_NE(out.find("\t0\t1\t"), std::string::npos) << out;
    for (const char* bad : {"0=5", "0=-3", "0=1e40", "2=0"})
        EXPECT_EQ(RunHost("plugin " + effect + " " + (folder / "p.wav") + " --tone --param " + bad), 2) << bad;
    const std::string vst3 = VelkTest::TestVST3Path("VelkTestVST3Effect");
    ASSERT_EQ(RunHost("plugin " + vst3 + " --list-params", &out), 0);
    EXPECT_NE(out.find("\tMeter\t0\t1\t0\tread-only"), std::string::npos) << out;
    EXPECT_EQ(RunHost("plugin " + vst3 + " " + (folder / "p.wav") + " --tone --param 2=1e9"), 2);
    EXPECT_EQ(RunHost("plugin " + vst3 + " " + (folder / "p.wav") + " --tone --param 4=0.5"), 2) << "read-only";

    // An instrument needs notes; with a MIDI file alone it renders the file's length.
    const std::string instrument = VelkTest::TestVSTPath("VelkTestInstrument");
    EXPECT_EQ(RunHost("plugin " + instrument + " " + (folder / "synth.wav") + " --tone"), 2);
    WriteMidi(folder / "notes.mid");
    ASSERT_EQ(RunHost("plugin " + instrument + " " + (folder / "synth.wav") + " --midi " + (folder / "notes.mid"), &out), 0)
        << out;
    const SWav synth = ReadWav(folder / "synth.wav");
    EXPECT_EQ(synth.rate, 48000);
    EXPECT_EQ(synth.channels, 2);
    ASSERT_GE(synth.Frames(), 24000);
    EXPECT_EQ(synth.At(0, 0), 2.0f) << "two notes in the first block";
    EXPECT_EQ(synth.At(24000, 0), 1.0f) << "the note off half a second later";
    EXPECT_EQ(synth.At(12000, 1), 0.0f);
    // Hostile files fail cleanly (the reader would end the process on some).
    std::ifstream good(folder / "notes.mid", std::ios::binary);
    const std::string notes((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
    std::string noEnd = notes.substr(0, notes.size() - 4); // no end-of-track event
    noEnd[21] = char(12);
    std::string statusInData = notes;
    statusInData[25] = char(0x90);
    for (const std::string& bad : {std::string("MThd not really"), noEnd, statusInData, notes.substr(0, 30)}) {
        std::ofstream(folder / "bad.mid", std::ios::binary) << bad;
        EXPECT_EQ(RunHost("plugin " + instrument + " " + (folder / "synth2.wav") + " --midi " + (folder / "bad.mid")), 1);
    }
}

namespace {

std::string HostErrors(const std::string& arguments, int& code)
{
    const std::string errors = ::testing::TempDir() + "velk_host_errors_" + std::to_string(::getpid()) + ".txt";
    const int status = ::system((Host() + " " + arguments + " >/dev/null 2>" + errors).c_str());
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errors);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(errors);
    return text;
}

std::string HostilePlugin()
{
    return std::string(VELK_BINARY_DIR) + "/testplugins/hostile/VelkTestHostile.so";
}

// Names in the folder other than the ones given: what a run left behind.
std::vector<std::string> Litter(const std::filesystem::path& folder, const std::vector<std::string>& known)
{
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (std::find(known.begin(), known.end(), entry.path().filename().string()) == known.end())
            out.push_back(entry.path().filename().string());
    return out;
}

} // namespace

// The summary measures wide outputs (channel counts the four-lane path does
// not fit) as it measures stereo ones, leaving samples that are not finite
// out of the levels and counting them.
TEST(HostPluginCommands, TheSummaryMeasuresEveryChannelOfAWideOutput)
{
    VelkTest::CTempFolder folder;
    const int frames = 1000;
    SWav in = MakeInput(7, frames);
    in.samples[size_t(300) * 7 + 4] = std::nanf("");
    in.samples[size_t(301) * 7 + 6] = INFINITY;
    in.samples[size_t(900) * 7 + 5] = -0.9f;
    WriteWav(folder / "wide.wav", in);
    const std::string arguments = "plugin " + VelkTest::TestVSTPath("VelkTestEffect") + " " + (folder / "out.wav") +
                                  " " + (folder / "wide.wav") + " --allow-nonfinite";
    std::string summary;
    ASSERT_EQ(RunHost(arguments, &summary), 0);
    const SWav out = ReadWav(folder / "out.wav");
    ASSERT_EQ(out.channels, 7);
    for (int c = 0; c < 7; ++c) {
        double peak = 0.0, squares = 0.0;
        for (int64_t i = 0; i < frames; ++i) {
            const double v = out.At(i, c);
            if (std::isfinite(v))
                peak = std::max(peak, std::fabs(v)), squares += v * v;
        }
        char line[128];
        std::snprintf(line, sizeof line, "channel %d: peak %+.2f dBFS, RMS %+.2f dBFS", c + 1, 20.0 * std::log10(peak),
                      20.0 * std::log10(std::sqrt(squares / frames)));
        EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
    }
    int code = 0;
    const std::string errors = HostErrors(arguments, code);
    EXPECT_NE(errors.find("2 output samples are not finite numbers"), std::string::npos) << errors;
}

// A plug-in that tells its latency only once running (and says its I/O
// changed) is aligned to the sample like one that tells it at once; one
// telling a latency beyond belief is refused before anything is sized for it.
TEST(HostPluginCommands, LatencyToldLateIsCompensatedAndHugeLatencyRefused)
{
    VelkTest::CTempFolder folder;
    SWav click;
    click.channels = 3;
    click.rate = 8000;
    const int frames = 20000, at = 12000;
    click.samples.assign(size_t(frames) * 3, 0.0f);
    for (int c = 0; c < 3; ++c)
        click.samples[size_t(at) * 3 + size_t(c)] = 1.0f;
    WriteWav(folder / "click.wav", click);
    for (const char* module : {"VelkTestLate", "VelkTestEffect"}) {
        std::string summary;
        ASSERT_EQ(RunHost("plugin " + VelkTest::TestVSTPath(module) + " " + (folder / "out.wav") + " " +
                              (folder / "click.wav"),
                          &summary),
                  0)
            << module;
        EXPECT_NE(summary.find(std::string("latency ") + (module[8] == 'L' ? "480" : "64")), std::string::npos)
            << summary;
        const SWav out = ReadWav(folder / "out.wav");
        ASSERT_EQ(out.Frames(), frames) << module;
        for (int c = 0; c < 3; ++c)
            for (int64_t i = 0; i < frames; ++i)
                ASSERT_EQ(out.At(i, c), i == at ? (c < 2 ? 0.5f : 1.0f) : 0.0f)
                    << module << ", channel " << c + 1 << ", frame " << i;
    }

    VelkTest::CScopedEnv hostile("VELK_TEST_HOSTILE", "latency");
    int code = 0;
    const std::string errors =
        HostErrors("plugin " + HostilePlugin() + " " + (folder / "huge.wav") + " " + (folder / "click.wav"), code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("latency of 2147483647 samples"), std::string::npos) << errors;
    EXPECT_NE(errors.find("at most 10 s"), std::string::npos) << errors;
    EXPECT_EQ(Litter(folder.Path(), {"click.wav", "out.wav"}), std::vector<std::string>());

    VelkTest::CScopedEnv negative("VELK_TEST_HOSTILE", "negative");
    const std::string said =
        HostErrors("plugin " + HostilePlugin() + " " + (folder / "huge.wav") + " " + (folder / "click.wav"), code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(said.find("a latency of -5 samples, which cannot be"), std::string::npos) << said;
    EXPECT_EQ(said.find("at most"), std::string::npos) << said;
}

// However a plug-in ends the process during a render, the run fails, the
// earlier output stays and no temporary file is left.
TEST(HostPluginCommands, APluginEndingTheProcessFailsTheRunAndLeavesNoLitter)
{
    VelkTest::CTempFolder folder;
    WriteWav(folder / "in.wav", MakeInput(2, 20000));
    { std::ofstream(folder / "old.wav") << "old"; }
    // Every end is named with its status; the plug-in's exit status is never
    // passed on as one of velk-host's own codes.
    const struct
    {
        const char* how;
        const char* named;
    } ends[] = {{"crash", "the process hosting the plug-in "},
                {"abort", "the process hosting the plug-in "},
                {"exit", "ended with exit status 0 before the run was over; nothing was written"},
                {"exit1", "ended with exit status 1 before the run was over; nothing was written"},
                {"exit2", "ended with exit status 2 before the run was over; nothing was written"}};
    for (const auto& end : ends) {
        VelkTest::CScopedEnv hostile("VELK_TEST_HOSTILE", end.how);
        int code = 0;
        const std::string errors =
            HostErrors("plugin " + HostilePlugin() + " " + (folder / "old.wav") + " " + (folder / "in.wav"), code);
        EXPECT_EQ(code, 1) << end.how << ": " << errors;
        EXPECT_NE(errors.find(end.named), std::string::npos) << end.how << ": " << errors;
        EXPECT_EQ(Litter(folder.Path(), {"in.wav", "old.wav"}), std::vector<std::string>()) << end.how;
        std::ifstream old(folder / "old.wav");
        const std::string kept((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, "old") << end.how;
    }

    // With standard output, a failure says how much of the stream reached it:
    // nothing while the first piece was still being gathered, else where it
    // is cut short.
    VelkTest::CScopedEnv hostile("VELK_TEST_HOSTILE", "exit1");
    VelkTest::CScopedEnv late("VELK_TEST_HOSTILE_CALL", "20");
    int code = 0;
    const std::string errors = HostErrors("plugin " + HostilePlugin() + " - " + (folder / "in.wav"), code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("exit status 1 before the run was over; nothing was written to standard output"),
              std::string::npos)
        << errors;
    WriteWav(folder / "long.wav", MakeInput(2, 100000));
    VelkTest::CScopedEnv later("VELK_TEST_HOSTILE_CALL", "150");
    const VelkTest::SChildResult cut = VelkTest::RunHost({"plugin", HostilePlugin(), "-", folder / "long.wav"});
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_GT(cut.out.size(), 0u);
    EXPECT_NE(cut.err.find("exit status 1 before the run was over; the output sent to standard output is cut short "
                           "after " + std::to_string(cut.out.size()) + " bytes"),
              std::string::npos)
        << cut.err;
}

namespace {

// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> out;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // Read with a plain read: a process ending meanwhile makes it fail (a
        // stream would throw).
        char buffer[1024];
        const int stat = ::open((entry->path() / "stat").c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t got = stat >= 0 ? ::read(stat, buffer, sizeof buffer - 1) : -1;
        if (stat >= 0)
            ::close(stat);
        if (got <= 0)
            continue;
        const std::string text(buffer, size_t(got));
        const size_t close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            out.push_back(pid_t(std::stoi(name)));
    }
    return out;
}

// The plug-in's process once its output is open: the output, unnamed until
// it is complete, is open in it (or, where files cannot be unnamed, a
// temporary file is there). 0 when that did not come within 60 s.
pid_t RunWithOpenOutput(pid_t host, const std::string& folder, const std::vector<std::string>& known)
{
    const auto begun = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - begun < std::chrono::seconds(60)) {
        const std::vector<pid_t> run = ChildrenOf(host);
        if (run.size() == 1) {
            if (!Litter(folder, known).empty())
                return run[0];
            // The process may end while it is looked at: no step throws.
            std::error_code error;
            for (std::filesystem::directory_iterator fd("/proc/" + std::to_string(run[0]) + "/fd", error), end;
                 !error && fd != end; fd.increment(error)) {
                std::error_code unread;
                const std::string target = std::filesystem::read_symlink(fd->path(), unread).string();
                if (target.rfind(folder + "/", 0) == 0 && target.find("(deleted)") != std::string::npos)
                    return run[0];
            }
        }
        ::usleep(5000);
    }
    return 0;
}

// Whether `pid` (velk-host's child, which comes to this process, a subreaper,
// when velk-host ends) ends within 2 s; killed and reaped when not.
bool EndsWithinTwoSeconds(pid_t pid)
{
    const auto from = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - from < std::chrono::seconds(2)) {
        // Reaped here once it came to this process, or by velk-host before it ended.
        if (::waitpid(pid, nullptr, WNOHANG) == pid || (::kill(pid, 0) != 0 && errno == ESRCH))
            return true;
        ::usleep(5000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return false;
}

} // namespace

// Killed as job control or a supervisor kills it, velk-host takes the plug-in's
// process with it, whatever the plug-in does with SIGTERM and whether it hangs
// or renders on: nothing of the run goes on, and the output keeps its old bytes.
TEST(HostPluginCommands, KillingTheHostEndsThePluginsProcessAndKeepsTheOutput)
{
    // Orphans come to this process, so that the test sees them end and reaps them.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    VelkTest::CTempFolder folder;
    // Long enough that a slow render is still going when velk-host is killed.
    WriteWav(folder / "in.wav", MakeInput(2, 400000));
    // The hanging plug-in hangs well after the output has been opened.
    VelkTest::CScopedEnv late("VELK_TEST_HOSTILE_CALL", "20");
    for (const char* work : {"hang", "slow"}) {
        for (const char* term : {"", ",ignore-term", ",block-term"}) {
            VelkTest::CScopedEnv hostile("VELK_TEST_HOSTILE", std::string(work) + term);
            for (const int signalNumber : {SIGTERM, SIGKILL}) {
                const std::string named = std::string(work) + term + ", signal " + std::to_string(signalNumber);
                { std::ofstream(folder / "old.wav") << "old"; }
                VelkTest::SChildOptions options;
                options.standardOutputFile = "/dev/null";
                VelkTest::CChild host(
                    {VelkTest::HostPath(), "plugin", HostilePlugin(), folder / "old.wav", folder / "in.wav"}, options);
                const pid_t run = RunWithOpenOutput(host.GetPid(), folder.Path(), {"in.wav", "old.wav"});
                ASSERT_NE(run, 0) << named << ": the render never began";
                ::kill(host.GetPid(), signalNumber);
                host.Wait();
                EXPECT_TRUE(EndsWithinTwoSeconds(run)) << named << ": the plug-in's process is still running";
                std::ifstream old(folder / "old.wav");
                const std::string kept((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
                EXPECT_EQ(kept, "old") << named;
                EXPECT_EQ(Litter(folder.Path(), {"in.wav", "old.wav"}), std::vector<std::string>()) << named;
            }
        }
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// With - as the output, the stream ends with velk-host: the plug-in's process,
// rendering on and deaf to SIGTERM, writes nothing more once velk-host is gone.
TEST(HostPluginCommands, KillingTheHostEndsTheStreamOnStandardOutput)
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    VelkTest::CTempFolder folder;
    const int frames = 400000;
    WriteWav(folder / "in.wav", MakeInput(2, frames));
    ASSERT_EQ(::mkfifo((folder / "stream").c_str(), 0600), 0);
    // A plug-in that clears its parent-death signal outlives a killed velk-host,
    // but the stream reaches standard output only through velk-host.
    for (const char* term : {"slow,ignore-term", "slow,block-term", "slow,no-pdeathsig"}) {
        VelkTest::CScopedEnv hostile("VELK_TEST_HOSTILE", term);
        for (const int signalNumber : {SIGTERM, SIGKILL}) {
            const std::string named = std::string(term) + ", signal " + std::to_string(signalNumber);
            // Open for reading first, so that velk-host's opening it for writing does not wait.
            const int stream = ::open((folder / "stream").c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(stream, 0);
            VelkTest::SChildOptions options;
            options.standardOutputFile = folder / "stream";
            VelkTest::CChild host({VelkTest::HostPath(), "plugin", HostilePlugin(), "-", folder / "in.wav"}, options);
            std::string got;
            // Reads what is there, waiting up to `limit` for more; false at the end of the stream.
            const auto readSome = [&](int limitMs) {
                pollfd wait = {stream, POLLIN, 0};
                if (::poll(&wait, 1, limitMs) <= 0)
                    return true;
                char buffer[65536];
                const ssize_t n = ::read(stream, buffer, sizeof buffer);
                if (n > 0)
                    got.append(buffer, size_t(n));
                return n != 0;
            };
            const auto begun = std::chrono::steady_clock::now();
            while (got.size() < 4096 && std::chrono::steady_clock::now() - begun < std::chrono::seconds(60))
                readSome(100);
            ASSERT_GE(got.size(), 4096u) << named << ": no audio came";
            const std::vector<pid_t> run = ChildrenOf(host.GetPid());
            ASSERT_EQ(run.size(), 1u) << named;
            ::kill(host.GetPid(), signalNumber);
            // Reading on, so that a writer left behind is not held up by a full pipe.
            bool open = true;
            const auto killed = std::chrono::steady_clock::now();
            while (open && std::chrono::steady_clock::now() - killed < std::chrono::seconds(2))
                open = readSome(50);
            host.Wait();
            EXPECT_FALSE(open) << named << ": the stream is still being written";
            EXPECT_TRUE(EndsWithinTwoSeconds(run[0])) << named << ": the plug-in's process is still running";
            EXPECT_EQ(got.compare(0, 4, "RIFF"), 0) << named;
            EXPECT_LT(got.size(), size_t(frames) * 8) << named;
            ::close(stream);
        }
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

namespace {

// velk-host in a user and mount namespace of its own whose /proc is hidden,
// so that files cannot be unnamed there: its output is written under a named
// temporary, as on file systems without unnamed files. Its standard streams
// are /dev/null.
pid_t StartWithoutProc(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string uidMap = "0 " + std::to_string(::getuid()) + " 1\n";
    const std::string gidMap = "0 " + std::to_string(::getgid()) + " 1\n";
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    for (const int signalNumber : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE})
        ::signal(signalNumber, SIG_DFL);
    const auto put = [](const char* path, const std::string& text) {
        const int f = ::open(path, O_WRONLY);
        const bool done = f >= 0 && ::write(f, text.data(), text.size()) == ssize_t(text.size());
        if (f >= 0)
            ::close(f);
        return done;
    };
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !put("/proc/self/setgroups", "deny") ||
        !put("/proc/self/uid_map", uidMap) || !put("/proc/self/gid_map", gidMap) ||
        ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
        ::_exit(125);
    const int none = ::open("/dev/null", O_RDWR);
    ::dup2(none, STDIN_FILENO);
    ::dup2(none, STDOUT_FILENO);
    // The sanitizers, without /proc, say so there.
    ::dup2(none, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

} // namespace

// Where only a named temporary can be used, it is removed on every end
// velk-host sees: the plug-in's process crashing, velk-host ended by a signal
// (the plug-in deaf to it or not); the old output keeps its bytes.
TEST(HostPluginCommands, ANamedTemporaryIsRemovedOnEveryEndTheHostSees)
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    VelkTest::CTempFolder folder;
    WriteWav(folder / "in.wav", MakeInput(2, 400000));
    VelkTest::CScopedEnv late("VELK_TEST_HOSTILE_CALL", "20");
    const struct
    {
        const char* hostile;
        int signalNumber; // sent to velk-host; 0: none
    } cases[] = {{"crash", 0}, {"hang", SIGTERM}, {"hang,ignore-term", SIGINT}, {"slow,block-term", SIGHUP},
                 {"slow", SIGTERM}};
    for (const auto& c : cases) {
        const std::string named = std::string(c.hostile) + ", signal " + std::to_string(c.signalNumber);
        VelkTest::CScopedEnv hostile("VELK_TEST_HOSTILE", c.hostile);
        { std::ofstream(folder / "old.wav") << "old"; }
        const pid_t host =
            StartWithoutProc({VelkTest::HostPath(), "plugin", HostilePlugin(), folder / "old.wav", folder / "in.wav"});
        ASSERT_GT(host, 0);
        if (c.signalNumber != 0) {
            // The named temporary is there once the render runs; the signal
            // comes as soon after the file is made as this can tell.
            bool begun = false;
            for (const auto from = std::chrono::steady_clock::now();
                 !begun && std::chrono::steady_clock::now() - from < std::chrono::seconds(60);) {
                begun = !Litter(folder.Path(), {"in.wav", "old.wav"}).empty();
                if (!begun)
                    ::usleep(200);
            }
            ASSERT_TRUE(begun) << named << ": no named temporary came";
            const std::vector<pid_t> run = ChildrenOf(host);
            ::kill(host, c.signalNumber);
            for (const pid_t p : run)
                EXPECT_TRUE(EndsWithinTwoSeconds(p)) << named;
        }
        int status = 0;
        ::waitpid(host, &status, 0);
        EXPECT_NE(status, 125 << 8) << "no namespace without /proc could be made";
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << named;
        EXPECT_EQ(Litter(folder.Path(), {"in.wav", "old.wav"}), std::vector<std::string>()) << named;
        EXPECT_EQ(VelkTest::ReadWholeFile(folder / "old.wav"), "old") << named;
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A plug-in that forks a helper without exec (which holds every descriptor the
// plug-in's process has, and never ends) holds neither velk-host nor the
// stream: velk-host ends with the render, the reader of - sees the end, and
// the helper is ended with the plug-in's process.
TEST(HostPluginCommands, AHelperThePluginForksNeverHoldsTheHostOrTheStream)
{
    // Orphans come to this process, so that the test sees the helper end.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    VelkTest::CTempFolder folder;
    WriteWav(folder / "in.wav", MakeInput(2, 30000));
    VelkTest::CScopedEnv hostile("VELK_TEST_HOSTILE", "fork");
    VelkTest::CScopedEnv call("VELK_TEST_HOSTILE_CALL", "4");
    for (const bool stream : {true, false}) {
        VelkTest::SChildOptions options;
        options.timeout = std::chrono::seconds(30);
        const auto begun = std::chrono::steady_clock::now();
        VelkTest::CChild host(
            {VelkTest::HostPath(), "plugin", HostilePlugin(), stream ? "-" : folder / "out.wav", folder / "in.wav"},
            options);
        // Reads standard output to its end, then waits for velk-host.
        const VelkTest::SChildResult r = host.Wait();
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(15)) << stream;
        EXPECT_EQ(r.exitCode, 0) << r.err;
        if (stream) {
            EXPECT_EQ(r.out.compare(0, 4, "RIFF"), 0);
            EXPECT_GT(r.out.size(), 30000u * 8u);
        } else {
            EXPECT_NE(r.out.find("Velk Test Hostile (VST2"), std::string::npos) << r.out;
            EXPECT_GT(std::filesystem::file_size(folder / "out.wav"), 30000u * 8u);
        }
        // The helper, left to this process, is ended.
        bool alone = false;
        for (const auto from = std::chrono::steady_clock::now();
             !alone && std::chrono::steady_clock::now() - from < std::chrono::seconds(2);) {
            while (::waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            alone = ChildrenOf(::getpid()).empty();
            if (!alone)
                ::usleep(5000);
        }
        EXPECT_TRUE(alone) << stream << ": the helper is still running";
        for (const pid_t left : ChildrenOf(::getpid())) {
            ::kill(left, SIGKILL);
            ::waitpid(left, nullptr, 0);
        }
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// What a module is asked for and what it declares: --id naming a plug-in it
// does not hold, a library that is no plug-in, and a channel count beyond
// hosting are each refused with the reason.
TEST(HostPluginCommands, ModulesThatCannotServeAreRefusedWithTheReason)
{
    VelkTest::CTempFolder folder;
    const std::string effect = VelkTest::TestVSTPath("VelkTestEffect");
    const std::string out = folder / "out.wav";
    int code = 0;
    std::string errors = HostErrors("plugin " + effect + " " + out + " --tone --id ZTUB", code);
    EXPECT_EQ(code, 2);
    EXPECT_NE(errors.find("holds no such plug-in; it made 'Velk Test Effect' (VkG1)"), std::string::npos) << errors;
    EXPECT_EQ(RunHost("plugin " + effect + " " + out + " --tone --id VkG1 --quiet"), 0);
    EXPECT_EQ(RunHost("plugin " + VelkTest::TestVSTPath("VelkTestShell") + " " + out + " --tone --id VkS9"), 2);
    EXPECT_EQ(RunHost("plugin " + VelkTest::TestVST3Path("VelkTestVST3Effect") + " " + out +
                      " --tone --id 0123456789ABCDEF0123456789ABCDEF"),
              2);

    // A shared library of the system that is no plug-in.
    std::string library;
    for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/libz.so.1", "/lib/x86_64-linux-gnu/libz.so.1",
                                  "/usr/lib/aarch64-linux-gnu/libz.so.1"})
        if (std::filesystem::exists(candidate))
            library = candidate;
    if (!library.empty()) {
        errors = HostErrors("plugin " + library + " " + out + " --tone", code);
        EXPECT_EQ(code, 1);
        EXPECT_NE(errors.find("neither \"VSTPluginMain\" nor \"main\""), std::string::npos) << errors;
    }

    VelkTest::CScopedEnv hostile("VELK_TEST_HOSTILE", "channels");
    errors = HostErrors("plugin " + HostilePlugin() + " " + (folder / "wide.wav") + " --tone", code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("declares 100000 inputs and 100000 outputs; at most 1024"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(folder / "wide.wav"));
    errors = HostErrors("plugin " + VelkTest::TestVST3Path("VelkTestVST3Effect") + " " + (folder / "wide.wav") + " --tone",
                        code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("declares 2001 audio buses of input; at most 1024"), std::string::npos)
        << errors;
}

// The VST2 walk lists no module from inside a VST3 bundle.
TEST(HostPluginCommands, TheVST2ListingSkipsVST3Bundles)
{
    VelkTest::CTempFolder folder;
    namespace fs = std::filesystem;
    fs::create_directories(folder / "vst/Thing.vst3/Contents/x86_64-linux");
    fs::copy_file(VelkTest::TestVSTPath("VelkTestMono"), folder / "vst/Thing.vst3/Contents/x86_64-linux/Thing.so");
    fs::copy_file(VelkTest::TestVSTPath("VelkTestSplit"), folder / "vst/VelkTestSplit.so");
    VelkTest::CScopedEnv vst("VST_PATH", folder / "vst");
    std::string listing;
    ASSERT_EQ(RunHost("plugins --format vst2", &listing), 0);
    EXPECT_NE(listing.find("Velk Test Split"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Velk Test Mono"), std::string::npos) << listing;
}

// A library that loads and exports no plug-in entry (a plug-in collection's
// shared core, a copied system library) holds no plug-in: it is named once
// and the list is whole without it.
TEST(HostPluginCommands, ALibraryWithoutAPluginEntryIsNamedOnceAndTheListStaysWhole)
{
    VelkTest::CTempFolder temp;
    namespace fs = std::filesystem;
    const fs::path folder = fs::canonical(temp.Path());
    fs::create_directories(folder / "vst");
    Dl_info math {};
    double (*const cosine)(double) = &::cos;
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(cosine), &math), 0);
    ASSERT_NE(math.dli_fname, nullptr);
    fs::copy_file(math.dli_fname, folder / "vst/libm-copy.so");
    fs::copy_file(VelkTest::TestVSTPath("VelkTestSplit"), folder / "vst/split.so");
    VelkTest::CScopedEnv vst("VST_PATH", folder / "vst");
    const VelkTest::SChildResult listed = VelkTest::RunHost({"plugins", "--format", "vst2"});
    EXPECT_EQ(listed.exitCode, 0) << listed.out << listed.err;
    const std::string libm = "'" + (folder / "vst/libm-copy.so").string() + "'";
    EXPECT_NE(listed.err.find("no plug-in in " + libm + ": it exports neither \"VSTPluginMain\" nor \"main\""),
              std::string::npos)
        << listed.err;
    EXPECT_EQ(listed.err.find(libm), listed.err.rfind(libm)) << "named once: " << listed.err;
    EXPECT_EQ(listed.err.find("skipped"), std::string::npos) << listed.err;
    EXPECT_NE(listed.err.find("1 plug-in found\n"), std::string::npos) << listed.err;
    EXPECT_NE(listed.out.find("\t" + (folder / "vst/split.so").string() + "\n"), std::string::npos) << listed.out;
}

// A folder named as a bundle without its module: `plugin` refuses it naming
// the module it looked for, even inside a real bundle (never that bundle's
// plug-in), and `plugins` looks inside it as `plugin` loads from there.
TEST(HostPluginCommands, ABundleWithoutItsModuleIsRefusedAndPluginsListsWhatPluginLoads)
{
    VelkTest::CTempFolder temp;
    namespace fs = std::filesystem;
    const fs::path folder = fs::canonical(temp.Path());
    const fs::path module = Velk::Audio::VST3Host::ResolveVST3ModulePath(
        VelkTest::TestVST3Path("VelkTestVST3Effect").c_str());
    const std::string arch = module.parent_path().filename().string();
    const auto bundle = [&](const fs::path& at) {
        fs::create_directories(at / "Contents" / arch);
        fs::copy_file(module, at / "Contents" / arch / (at.stem().string() + ".so"));
    };
    bundle(folder / "vst3/real-outer.vst3");
    fs::create_directories(folder / ("vst3/real-outer.vst3/empty.vst3/Contents/" + arch));
    // Folders named as bundles that are none: what is inside them loads.
    fs::create_directories(folder / "vst3/plain.vst3");
    bundle(folder / "vst3/plain.vst3/Inner.vst3");
    fs::create_directories(folder / "vst/kit.vst3");
    fs::copy_file(VelkTest::TestVSTPath("VelkTestMono"), folder / "vst/kit.vst3/mono.so");
    fs::copy_file(VelkTest::TestVSTPath("VelkTestSplit"), folder / "vst/split.so");
    fs::create_directories(folder / ("vst3/Bare.vst3/Contents/" + arch));

    const std::string empty = folder / "vst3/real-outer.vst3/empty.vst3";
    const std::string looked = empty + "/Contents/" + arch + "/empty.so";
    for (const std::string& workingDirectory : {std::string(), empty}) {
        VelkTest::SChildOptions options;
        options.workingDirectory = workingDirectory;
        const VelkTest::SChildResult r = VelkTest::RunHost(
            {"plugin", workingDirectory.empty() ? empty : ".", folder / "out.wav", "--tone"}, options);
        EXPECT_EQ(r.exitCode, 1) << workingDirectory << ": " << r.out << r.err;
        EXPECT_NE(r.err.find("'" + looked + "'"), std::string::npos) << workingDirectory << ": " << r.err;
        EXPECT_FALSE(fs::exists(folder / "out.wav")) << workingDirectory;
    }

    VelkTest::CScopedEnv vst("VST_PATH", folder / "vst");
    VelkTest::CScopedEnv vst3("VST3_PATH", folder / "vst3");
    const VelkTest::SChildResult listed = VelkTest::RunHost({"plugins"});
    EXPECT_EQ(listed.exitCode, 0) << listed.out << listed.err;
    EXPECT_NE(listed.err.find("no VST3 plug-in in '" + (folder / "vst3/Bare.vst3").string() + "'"), std::string::npos)
        << listed.err;
    EXPECT_EQ(listed.err.find("skipped"), std::string::npos) << listed.err;
    EXPECT_NE(listed.err.find("4 plug-ins found\n"), std::string::npos) << listed.err;
    std::vector<std::string> modules;
    for (size_t at = 0; at < listed.out.size();) {
        const size_t end = listed.out.find('\n', at);
        const std::string line = listed.out.substr(at, end - at);
        modules.push_back(line.substr(line.rfind('\t') + 1));
        at = end == std::string::npos ? listed.out.size() : end + 1;
    }
    std::sort(modules.begin(), modules.end());
    const std::vector<std::string> expected = {folder / "vst/kit.vst3/mono.so", folder / "vst/split.so",
                                               folder / "vst3/plain.vst3/Inner.vst3",
                                               folder / "vst3/real-outer.vst3"};
    EXPECT_EQ(modules, expected) << listed.out;
    // Each module listed is one `plugin` loads.
    for (const std::string& listedModule : modules) {
        const VelkTest::SChildResult r = VelkTest::RunHost({"plugin", listedModule, "--list-params"});
        EXPECT_EQ(r.exitCode, 0) << listedModule << ": " << r.err;
    }
}

namespace {

// A format-0 file at 120 bpm (96 ticks a quarter: half a second) of the given
// track events, an end-of-track marker added.
void WriteTrack(const std::string& path, const std::vector<unsigned char>& events)
{
    std::vector<unsigned char> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    const size_t length = events.size() + 4;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<unsigned char>(length >> shift));
    bytes.insert(bytes.end(), events.begin(), events.end());
    bytes.insert(bytes.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

// A render driven by MIDI alone ends when the sound does: a note left on is
// held and released, and the output runs on until the instrument is silent
// (or for --tail); with an audio input, MIDI past its end is reported.
TEST(HostPluginCommands, MidiRendersEndWhenTheSoundDoes)
{
    VelkTest::CTempFolder folder;
    const std::string instrument = VelkTest::TestVSTPath("VelkTestInstrument");
    WriteTrack(folder / "lone.mid", {0x60, 0x90, 0x3C, 0x40}); // one note on at 0.5 s
    int code = 0;
    std::string errors = HostErrors("plugin " + instrument + " " + (folder / "lone.wav") + " --midi " + (folder / "lone.mid"), code);
    ASSERT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("1 note is never released"), std::string::npos) << errors;
    SWav out = ReadWav(folder / "lone.wav");
    // The test instrument sounds, for one block, the count of events it got in it.
    ASSERT_GT(out.Frames(), 72000);
    EXPECT_EQ(out.At(24000, 0), 1.0f) << "the note on";
    EXPECT_EQ(out.At(72000, 0), 1.0f) << "its release a second later";
    EXPECT_EQ(out.At(48000, 0), 0.0f);
    EXPECT_LT(out.Frames(), 72000 + 4800 + 2 * 512) << "silence of 0.1 s ends the render";
    {
        // A length not known ahead is written as WAV below 2 GiB, as a known
        // one is; a PEAK chunk (libsndfile keeps one in RF64) carries no time
        // of writing: the same audio gives the same file.
        const std::string bytes = VelkTest::ReadWholeFile(folder / "lone.wav");
        const size_t peak = bytes.find("PEAK");
        if (peak != std::string::npos) {
            EXPECT_EQ(bytes.substr(peak + 12, 4), std::string(4, '\0'));
        }
        EXPECT_EQ(bytes.find("JUNK"), std::string::npos);
        ASSERT_EQ(RunHost("plugin " + instrument + " " + (folder / "again.wav") + " --midi " + (folder / "lone.mid")), 0);
        EXPECT_EQ(VelkTest::ReadWholeFile(folder / "again.wav"), bytes);
    }

    ASSERT_EQ(RunHost("plugin " + instrument + " " + (folder / "tail.wav") + " --midi " + (folder / "lone.mid") +
                      " --tail 0.5"),
              0);
    EXPECT_EQ(ReadWav(folder / "tail.wav").Frames(), 72000 + 24000) << "until the release, then the tail";

    // One second of tone, and a note two seconds in.
    WriteTrack(folder / "late.mid", {0x00, 0x90, 0x3C, 0x40, 0x83, 0x00, 0x80, 0x3C, 0x00});
    errors = HostErrors("plugin " + VelkTest::TestVSTPath("VelkTestEffect") + " " + (folder / "tone.wav") +
                            " --tone --midi " + (folder / "late.mid"),
                        code);
    EXPECT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("1 MIDI message after the end of the input (1 s) not played; the MIDI file runs to 2"), std::string::npos)
        << errors;
    EXPECT_EQ(ReadWav(folder / "tone.wav").Frames(), 48000);
}

namespace {

// A Standard MIDI File of the given tracks (each a list of events, an
// end-of-track marker added) at `division` ticks a quarter note.
void WriteTracks(const std::string& path, const std::vector<std::vector<unsigned char>>& tracks, int division)
{
    std::vector<unsigned char> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<unsigned char>(tracks.size() > 1),
                                        static_cast<unsigned char>(tracks.size() >> 8),
                                        static_cast<unsigned char>(tracks.size()),
                                        static_cast<unsigned char>(division >> 8), static_cast<unsigned char>(division)};
    for (const auto& events : tracks) {
        const size_t length = events.size() + 4;
        bytes.insert(bytes.end(), {'M', 'T', 'r', 'k'});
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<unsigned char>(length >> shift));
        bytes.insert(bytes.end(), events.begin(), events.end());
        bytes.insert(bytes.end(), {0x00, 0xFF, 0x2F, 0x00});
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// `count` events a tick apart: notes on and off, or tempo changes.
std::vector<unsigned char> Events(size_t count, bool tempo)
{
    std::vector<unsigned char> events;
    events.reserve(count * 7);
    for (size_t i = 0; i < count; ++i) {
        if (tempo)
            events.insert(events.end(), {0x01, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
        else
            events.insert(events.end(), {0x01, static_cast<unsigned char>(i % 2 ? 0x80 : 0x90), 0x3C, 0x40});
    }
    return events;
}

} // namespace

// A MIDI file is read in time linear in its events, and one beyond what the
// reader takes is refused before it is read into memory.
TEST(HostPluginCommands, MidiFilesAreReadInTimeLinearInTheirEvents)
{
    VelkTest::CTempFolder folder;
    const std::string instrument = VelkTest::TestVSTPath("VelkTestInstrument");
    // 500,000 events over some 7 s (32767 ticks a quarter note at 120 bpm).
    WriteTracks(folder / "many.mid", {Events(500000, false)}, 0x7FFF);
    const auto started = std::chrono::steady_clock::now();
    std::string out;
    ASSERT_EQ(RunHost("plugin " + instrument + " " + (folder / "many.wav") + " --midi " + (folder / "many.mid") +
                      " --tail 0",
                      &out),
              0);
    // Read in quadratic time, these events took minutes; linear, a few seconds
    // of a sanitizer build, more on a crowded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20) * VelkTest::kBuildSlowdown);
    EXPECT_NE(out.find("MIDI: 500000 messages"), std::string::npos) << out;
    // As long as the file, to its last event.
    EXPECT_EQ(ReadWav(folder / "many.wav").Frames(), std::llround(500000.0 / 32767 * 0.5 * 48000));

    const struct
    {
        const char* name;
        std::vector<std::vector<unsigned char>> tracks;
        const char* why;
    } refused[] = {
        {"too many events", {Events(VelkHost::kMaxMidiEvents + 1, false)}, "more than 1048576 events"},
        {"too many tracks", std::vector<std::vector<unsigned char>>(1025), "1025 tracks (this reader takes at most 1024)"},
        {"a tempo map beyond its events", {Events(40000, true), Events(40000, false)}, "40000 tempo changes against"},
    };
    for (const auto& r : refused) {
        WriteTracks(folder / "bad.mid", r.tracks, 96);
        int code = 0;
        const std::string errors =
            HostErrors("plugin " + instrument + " " + (folder / "bad.wav") + " --midi " + (folder / "bad.mid"), code);
        EXPECT_EQ(code, 1) << r.name;
        EXPECT_NE(errors.find(r.why), std::string::npos) << r.name << ": " << errors;
    }
}

// Parameters are listed as the plug-in names them, with the value it holds
// when loaded as the default; a preset obeys the ranges --param does.
TEST(HostPluginCommands, ParametersAsThePluginNamesThemAndPresetsWithinRange)
{
    VelkTest::CTempFolder folder;
    const std::string effect = VelkTest::TestVSTPath("VelkTestEffect");
    std::string out;
    ASSERT_EQ(RunHost("plugin " + effect + " --list-params", &out), 0);
    EXPECT_NE(out.find("\n0\t0\tGain (dB)\t0\t1\t0.5\t-\t-6.0 dB\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n1\t1\tDrive\t0\t1\t0\t-\t"), std::string::npos) << out;

    ASSERT_TRUE(WriteProgramWithFirstValue(effect, folder / "loud.fxp", {0x71, 0x49, 0xF2, 0xCA})); // 1e30
    int code = 0;
    const std::string errors = HostErrors("plugin " + effect + " " + (folder / "p.wav") + " --tone --preset " +
                                              (folder / "loud.fxp"),
                                          code);
    EXPECT_EQ(code, 2);
    EXPECT_NE(errors.find("gives parameter 0 'Gain' the value 1.00000002e+30; it takes 0 to 1"), std::string::npos)
        << errors;
    EXPECT_FALSE(std::filesystem::exists(folder / "p.wav"));
}

// A program of another plug-in (its ID, or more values than this plug-in has
// parameters) is refused before anything reaches the plug-in; one with fewer
// values loads with a warning.
TEST(HostPluginCommands, ProgramsSavedForAnotherPluginAreRefusedNamingBothSides)
{
    VelkTest::CTempFolder folder;
    const std::string effect = VelkTest::TestVSTPath("VelkTestEffect");
    ASSERT_TRUE(WriteProgramWithFirstValue(effect, folder / "own.fxp", {0x3E, 0x80, 0x00, 0x00}));
    std::vector<char> own;
    {
        std::ifstream in(folder / "own.fxp", std::ios::binary);
        own.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GE(own.size(), 56u);
    const auto write = [&](const std::string& name, std::vector<char> bytes) {
        std::ofstream(folder / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    };
    std::vector<char> other = own;
    std::memcpy(other.data() + 16, "Zeq2", 4);
    write("other.fxp", other);
    const auto withValues = [&](uint32_t count) {
        std::vector<char> bytes(own.begin(), own.begin() + 56);
        bytes.resize(56 + 4 * size_t(count), 0);
        const uint32_t size = uint32_t(bytes.size() - 8);
        for (int i = 0; i < 4; ++i) {
            bytes[size_t(4 + i)] = char(size >> (24 - 8 * i));
            bytes[size_t(24 + i)] = char(count >> (24 - 8 * i));
        }
        return bytes;
    };
    write("hundred.fxp", withValues(100));
    write("one.fxp", withValues(1));
    // A bank of this plug-in's whose second program another plug-in saved.
    ASSERT_TRUE(WriteProgramWithFirstValue(effect, folder / "own.fxb", {0x3E, 0x80, 0x00, 0x00}));
    std::vector<char> bank;
    {
        std::ifstream in(folder / "own.fxb", std::ios::binary);
        bank.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GE(bank.size(), 156u + 2 * own.size());
    std::memcpy(bank.data() + 156 + own.size() + 16, "ZTUB", 4);
    write("mixed.fxb", bank);
    const uint32_t params = uint32_t((own.size() - 56) / 4);
    ASSERT_GT(params, 1u);
    const struct
    {
        const char* preset;
        int code;
        std::string said;
    } cases[] = {
        {"other.fxp", 2, "was saved by another plug-in (ID 'Zeq2' (1516597554)); this plug-in's ID is 'VkG1'"},
        {"mixed.fxb", 2, "program 1 of the preset '" + (folder / "mixed.fxb") +
                             "' was saved by another plug-in (ID 'ZTUB' (1515476290)); this plug-in's ID is 'VkG1'"},
        {"own.fxb", 0, ""},
        {"hundred.fxp", 2, "holds 100 values in a program; the plug-in has " + std::to_string(params) + " parameters"},
        {"one.fxp", 0, "warning: the preset '" + (folder / "one.fxp") + "' holds 1 value in a program; the plug-in has " +
                           std::to_string(params) + " parameters"},
    };
    for (const auto& c : cases) {
        int code = -1;
        const std::string errors = HostErrors("plugin " + effect + " " + (folder / "p.wav") + " --tone --preset " +
                                                  (folder / c.preset),
                                              code);
        EXPECT_EQ(code, c.code) << c.preset << ": " << errors;
        EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
        EXPECT_EQ(std::filesystem::exists(folder / "p.wav"), c.code == 0) << c.preset;
        std::filesystem::remove(folder / "p.wav");
    }
}

// A plug-in that reports its values clamped (as DPF's do) but processes what it
// was given: a program or bank is checked as read, before the plug-in gets a value.
TEST(HostPluginCommands, PresetValuesAreCheckedBeforeAClampingPluginGetsThem)
{
    VelkTest::CTempFolder folder;
    VelkTest::CScopedEnv hostile("VELK_TEST_HOSTILE", "clamp");
    const std::string clamping = HostilePlugin();
    ASSERT_TRUE(WriteProgramWithFirstValue(clamping, folder / "over.fxp", {0x3F, 0xC0, 0x00, 0x00})); // 1.5
    {
        // A bank whose second program's Gain is 3.
        std::unique_ptr<Velk::Audio::VSTHost::CVSTPluginAdapter> plugin(
            Velk::Audio::VSTHost::LoadVSTPlugin(clamping.c_str(), 0));
        ASSERT_TRUE(plugin);
        ASSERT_TRUE(plugin->GetPresetSaver()->SaveFile((folder / "over.fxb").c_str()));
        std::fstream f(folder / "over.fxb", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(156 + 64 + 56); // bank header, the first record (two values), the second's first value
        const char three[4] = {0x40, 0x40, 0x00, 0x00};
        f.write(three, 4);
        ASSERT_TRUE(f);
    }
    const struct
    {
        const char* preset;
        const char* named;
    } cases[] = {{"over.fxp", "gives parameter 0 'Gain' the value 1.5; it takes 0 to 1"},
                 {"over.fxb", "gives parameter 0 'Gain' in program 1 of the bank the value 3; it takes 0 to 1"}};
    for (const auto& c : cases) {
        int code = 0;
        const std::string errors = HostErrors("plugin " + clamping + " " + (folder / "p.wav") + " --tone --preset " +
                                                  (folder / c.preset),
                                              code);
        EXPECT_EQ(code, 2) << c.preset << ": " << errors;
        EXPECT_NE(errors.find(c.named), std::string::npos) << errors;
        EXPECT_FALSE(std::filesystem::exists(folder / "p.wav"));
    }
}

// Debian's DPF plug-ins (zam-plugins, which scripts/install-deps.sh installs):
// the VST3 build runs in this build too (a module kept mapped after its last
// release gets its entry function again), and the VST2 build, which tells its
// latency only once running, lines up with its input like the VST3 one.
TEST(HostPluginCommands, DebianDPFPluginsInBothFormatsLineUpWithTheInput)
{
    const std::string vst2 = "/usr/lib/vst/ZaMaximX2-vst.so", vst3 = "/usr/lib/vst3/ZaMaximX2.vst3";
    // scripts/install-deps.sh installs zam-plugins.
    ASSERT_TRUE(std::filesystem::exists(vst2) && std::filesystem::exists(vst3)) << "zam-plugins is not installed";
    VelkTest::CTempFolder folder;
    SWav click;
    click.channels = 2;
    click.rate = 48000;
    const int frames = 24000, at = 12000;
    click.samples.assign(size_t(frames) * 2, 0.0f);
    click.samples[size_t(at) * 2] = click.samples[size_t(at) * 2 + 1] = 0.5f;
    WriteWav(folder / "click.wav", click);
    for (const std::string& module : {vst2, vst3}) {
        std::string summary;
        ASSERT_EQ(RunHost("plugin " + module + " " + (folder / "out.wav") + " " + (folder / "click.wav"), &summary), 0)
            << module;
        EXPECT_NE(summary.find("latency 480 samples compensated"), std::string::npos) << summary;
        const SWav out = ReadWav(folder / "out.wav");
        ASSERT_EQ(out.Frames(), frames) << module;
        int64_t loudest = -1;
        float peak = 0.0f;
        for (int64_t i = 0; i < frames; ++i)
            if (std::fabs(out.At(i, 0)) > peak)
                peak = std::fabs(out.At(i, 0)), loudest = i;
        EXPECT_EQ(loudest, at) << module;
    }
}

// What a plug-in prints (a debug build's lines, while its module loads, while
// it is made and while it processes) goes to standard error: the audio
// stream is a WAV file from its first byte, the summary and the parameter
// list hold velk-host's lines alone.
TEST(HostPluginCommands, APluginsOwnOutputStaysOffStandardOutput)
{
    VelkTest::CTempFolder folder;
    const int frames = 5000;
    WriteWav(folder / "in.wav", MakeInput(2, frames));
    VelkTest::CScopedEnv hostile("VELK_TEST_HOSTILE", "print");
    const VelkTest::SChildResult stream = VelkTest::RunHost({"plugin", HostilePlugin(), "-", folder / "in.wav"});
    ASSERT_EQ(stream.exitCode, 0) << stream.err;
    for (const char* said : {"says: loaded", "says: made", "says: processing", "writes: loaded", "writes: processing"})
        EXPECT_NE(stream.err.find(said), std::string::npos) << said << "\n" << stream.err;
    ASSERT_EQ(stream.out.compare(0, 4, "RIFF"), 0) << stream.out.substr(0, 80);
    { std::ofstream(folder / "stream.wav", std::ios::binary) << stream.out; }
    const SWav got = ReadWav(folder / "stream.wav");
    EXPECT_EQ(got.channels, 2);
    EXPECT_EQ(got.Frames(), frames);

    const VelkTest::SChildResult file =
        VelkTest::RunHost({"plugin", HostilePlugin(), folder / "out.wav", folder / "in.wav"});
    ASSERT_EQ(file.exitCode, 0) << file.err;
    EXPECT_EQ(file.out.rfind("Velk Test Hostile (VST2", 0), 0u) << file.out;
    EXPECT_EQ(file.out.find("Velk Test Hostile says"), std::string::npos) << file.out;
    EXPECT_EQ(file.out.find("Velk Test Hostile writes"), std::string::npos) << file.out;
    EXPECT_EQ(ReadWav(folder / "out.wav").samples, got.samples);

    const VelkTest::SChildResult list = VelkTest::RunHost({"plugin", HostilePlugin(), "--list-params"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out.rfind("index\tidentifier", 0), 0u) << list.out;
    EXPECT_EQ(list.out.find("Velk Test Hostile"), std::string::npos) << list.out;
}

// Standard input is read as the same bytes in a file are, whatever they hold:
// the same output file and the same warnings (or the same refusal), for a
// whole and a cut WAV, streaming writers' headers (sizes 0xFFFFFFFF, sox's
// 0x7FFFF000: no truncation), one announcing 2 GiB or more, FLAC, AIFF and a
// header giving 0 Hz.
TEST(HostPluginCommands, StandardInputIsReadAsTheSameFile)
{
    VelkTest::CTempFolder folder;
    WriteWav(folder / "whole.wav", MakeInput(2, 30000));
    const std::string whole = VelkTest::ReadWholeFile(folder / "whole.wav");
    const size_t data = whole.find("data"), format = whole.find("fmt ");
    ASSERT_NE(data, std::string::npos);
    ASSERT_NE(format, std::string::npos);
    const auto patched = [&](const std::string& name, std::vector<std::pair<size_t, uint32_t>> fields) {
        std::string bytes = whole;
        for (const auto& [at, value] : fields)
            for (int i = 0; i < 4; ++i)
                bytes[at + size_t(i)] = char(value >> (8 * i));
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    { std::ofstream(folder / "cut.wav", std::ios::binary) << whole.substr(0, 100000); }
    patched("streaming.wav", {{4, 0xFFFFFFFFu}, {data + 4, 0xFFFFFFFFu}});
    patched("sox.wav", {{4, 0x7FFFF024u}, {data + 4, 0x7FFFF000u}});
    patched("huge.wav", {{4, 0x80000024u}, {data + 4, 0x80000000u}});
    patched("zero.wav", {{format + 12, 0u}});
    const std::string sox = VelkTest::FindProgram("sox");
    ASSERT_FALSE(sox.empty()) << "sox is missing (scripts/install-deps.sh installs it)";
    for (const char* made : {"whole.flac", "whole.aiff"})
        ASSERT_EQ(VelkTest::RunChild({sox, "-D", folder / "whole.wav", "-b", "24", folder / made}).exitCode, 0) << made;
    // Sample formats a stream's reader converts itself.
    const std::vector<std::vector<std::string>> kinds = {{"-b", "8", "u8.wav"},
                                                         {"-b", "8", "s8.aiff"},
                                                         {"-e", "floating-point", "-b", "32", "float.au"},
                                                         {"-e", "floating-point", "-b", "64", "double.wav"},
                                                         {"-e", "floating-point", "-b", "32", "float.aifc"},
                                                         {"-b", "16", "whole.au"}};
    for (std::vector<std::string> arguments : kinds) {
        arguments.back() = folder / arguments.back();
        arguments.insert(arguments.begin(), {sox, "-D", folder / "whole.wav"});
        ASSERT_EQ(VelkTest::RunChild(arguments).exitCode, 0) << arguments.back();
    }
    // AIFF chunks rearranged: SSND first, SSND with 8 bytes before its
    // samples (full scale, never to be heard), a streaming writer's mark.
    const std::string aiff = VelkTest::ReadWholeFile(folder / "whole.aiff");
    const auto big = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    const auto bigAt = [](const std::string& b, size_t at) {
        return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
               uint32_t(uint8_t(b[at + 3]));
    };
    std::string ssnd, others;
    for (size_t at = 12; at + 8 <= aiff.size();) {
        const uint32_t size = bigAt(aiff, at + 4);
        const std::string chunk = aiff.substr(at, 8 + size + (size & 1));
        (aiff.compare(at, 4, "SSND") == 0 ? ssnd : others) += chunk;
        at += chunk.size();
    }
    ASSERT_FALSE(ssnd.empty());
    const auto form = [&](const std::string& chunks) { return "FORM" + big(uint32_t(chunks.size() + 4)) + "AIFF" + chunks; };
    { std::ofstream(folder / "ssnd-first.aiff", std::ios::binary) << form(ssnd + others); }
    { std::ofstream(folder / "cut.aiff", std::ios::binary) << aiff.substr(0, aiff.size() - 1001); }
    {
        const std::string padded = "SSND" + big(bigAt(ssnd, 4) + 8) + big(8) + big(0) + std::string(8, '\x7f') + ssnd.substr(16);
        std::ofstream(folder / "offset.aiff", std::ios::binary) << form(others + padded);
    }
    {
        std::string marked = others + ssnd;
        marked.replace(others.size() + 4, 4, big(0x7F000008u));
        std::ofstream(folder / "sox.aiff", std::ios::binary) << "FORM" + big(0x7F000050u) + "AIFF" + marked;
    }
    // 24-bit stereo whose data announces 388 bytes (a partial last frame), 386 present.
    {
        std::string wav = "RIFF" + std::string(4, '\0') + "WAVEfmt " + std::string("\x10\0\0\0\1\0\2\0", 8) +
                          std::string("\x80\xbb\0\0\0\x65\x04\0\x06\0\x18\0", 12) + "data" +
                          std::string("\x84\x01\0\0", 4);
        for (int i = 0; i < 386; ++i)
            wav += char(i * 7);
        wav.replace(4, 4, std::string{char((wav.size() - 8) & 0xFF), char((wav.size() - 8) >> 8), 0, 0});
        std::ofstream(folder / "partial.wav", std::ios::binary) << wav;
    }
    // MS-ADPCM: whole, cut 2 bytes inside its last block, and announcing
    // the most a header can (a stream that must end with its bytes).
    ASSERT_EQ(VelkTest::RunChild({sox, "-D", "-n", "-r", "48000", "-c", "2", "-e", "ms-adpcm", folder / "adpcm.wav",
                                  "synth", "500s", "sine", "440"})
                  .exitCode,
              0);
    const std::string adpcm = VelkTest::ReadWholeFile(folder / "adpcm.wav");
    { std::ofstream(folder / "adpcm-cut.wav", std::ios::binary) << adpcm.substr(0, adpcm.size() - 2); }
    {
        std::string endless = adpcm;
        const size_t at = endless.find("data");
        ASSERT_NE(at, std::string::npos);
        endless.replace(at + 4, 4, "\xff\xff\xff\xff");
        endless.replace(4, 4, "\xff\xff\xff\xff");
        std::ofstream(folder / "adpcm-stream.wav", std::ios::binary) << endless;
    }
    const std::string effect = VelkTest::TestVSTPath("VelkTestEffect");
    const char* const truncated = "is truncated (its header announces more audio than the file holds)";
    const struct
    {
        const char* name;
        int code;
        const char* said; // in the errors of both, "" for none
    } cases[] = {
        {"whole.wav", 0, ""},
        {"cut.wav", 0, truncated},
        {"streaming.wav", 0, ""},
        {"sox.wav", 0, ""},
        {"huge.wav", 0, truncated},
        {"whole.flac", 0, ""},
        {"whole.aiff", 0, ""},
        {"zero.wav", 1, "its header gives a sample rate of 0 Hz"},
        {"u8.wav", 0, ""},
        {"s8.aiff", 0, ""},
        {"float.au", 0, ""},
        {"double.wav", 0, ""},
        {"float.aifc", 0, ""},
        {"whole.au", 0, ""},
        {"ssnd-first.aiff", 0, ""},
        {"cut.aiff", 0, truncated},
        {"offset.aiff", 0, ""},
        {"sox.aiff", 0, ""},
        {"partial.wav", 0, truncated},
        {"adpcm.wav", 0, ""},
        {"adpcm-cut.wav", 1, "holds no audio"},
        {"adpcm-stream.wav", 0, ""},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(folder / "file.wav");
        std::filesystem::remove(folder / "stdin.wav");
        const VelkTest::SChildResult fromFile = VelkTest::RunHost({"plugin", effect, folder / "file.wav", folder / c.name});
        VelkTest::SChildOptions options;
        options.standardInputPipe = true;
        VelkTest::CChild host({VelkTest::HostPath(), "plugin", effect, folder / "stdin.wav", "-"}, options);
        const std::string bytes = VelkTest::ReadWholeFile(folder / c.name);
        // A streamed input that is refused from its header is not read on.
        void (*const previous)(int) = ::signal(SIGPIPE, SIG_IGN);
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(host.GetInput(), bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::signal(SIGPIPE, previous);
        const VelkTest::SChildResult fromStream = host.Wait();
        EXPECT_EQ(fromFile.exitCode, c.code) << c.name << ": " << fromFile.err;
        EXPECT_EQ(fromStream.exitCode, c.code) << c.name << ": " << fromStream.err;
        if (c.code == 0) {
            // Told by length and first difference: the bytes would flood the report.
            const std::string streamed = VelkTest::ReadWholeFile(folder / "stdin.wav");
            const std::string read = VelkTest::ReadWholeFile(folder / "file.wav");
            const size_t differ = size_t(std::mismatch(streamed.begin(), streamed.begin() + std::min(streamed.size(), read.size()),
                                                       read.begin()).first - streamed.begin());
            EXPECT_TRUE(streamed == read) << c.name << ": " << streamed.size() << " bytes from standard input, "
                                          << read.size() << " from the file, first different at " << differ;
        }
        // The same messages, the input named as it was given.
        std::string fileErrors = fromFile.err;
        const std::string named = "'" + (folder / c.name) + "'";
        for (size_t at; (at = fileErrors.find(named)) != std::string::npos;)
            fileErrors.replace(at, named.size(), "standard input");
        EXPECT_EQ(fromStream.err, fileErrors) << c.name;
        if (*c.said) {
            EXPECT_NE(fromStream.err.find(c.said), std::string::npos) << c.name << ": " << fromStream.err;
        } else {
            EXPECT_EQ(fromStream.err, "") << c.name;
        }
    }
    // The ADPCM stream announcing the most a header can, through gain (which
    // decoded it without end): what came is decoded, as from the file.
    {
        const std::string bytes = VelkTest::ReadWholeFile(folder / "adpcm-stream.wav");
        const VelkTest::SChildResult fromFile =
            VelkTest::RunHost({"gain", "0", folder / "gain-file.wav", folder / "adpcm-stream.wav"});
        VelkTest::SChildOptions options;
        options.standardInputPipe = true;
        options.timeout = std::chrono::seconds(20);
        VelkTest::CChild host({VelkTest::HostPath(), "gain", "0", folder / "gain-stdin.wav", "-"}, options);
        ASSERT_EQ(::write(host.GetInput(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
        const VelkTest::SChildResult fromStream = host.Wait();
        EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
        EXPECT_EQ(fromStream.exitCode, 0) << fromStream.err;
        EXPECT_TRUE(VelkTest::ReadWholeFile(folder / "gain-stdin.wav") == VelkTest::ReadWholeFile(folder / "gain-file.wav"));
    }
}

// How the plug-in and its settings are named: a path anywhere into a VST3
// bundle is the bundle, also relative from inside it and through links to it
// or to its module; a bundle without its module names the file looked for; a
// bank holding programs the plug-in does not have (or none) and a parameter
// given twice are refused before anything is written.
TEST(HostPluginCommands, BundlePathsBanksAndRepeatedParameters)
{
    VelkTest::CTempFolder folder;
    const std::string bundle = VelkTest::TestVST3Path("VelkTestVST3Effect");
    std::string inside;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle))
        if (entry.path().extension() == ".so")
            inside = entry.path().string();
    ASSERT_FALSE(inside.empty());
    const std::string effect = VelkTest::TestVSTPath("VelkTestEffect");
    {
        // The effect's bank (3 programs) with a fourth program appended.
        std::unique_ptr<Velk::Audio::VSTHost::CVSTPluginAdapter> plugin(
            Velk::Audio::VSTHost::LoadVSTPlugin(effect.c_str(), 0));
        ASSERT_TRUE(plugin);
        ASSERT_TRUE(plugin->GetPresetSaver()->SaveFile((folder / "three.fxb").c_str()));
        std::string bank = VelkTest::ReadWholeFile(folder / "three.fxb");
        ASSERT_GT(bank.size(), 156u + 64u);
        bank += bank.substr(bank.size() - 64);
        bank[27] = 4;
        const uint32_t size = uint32_t(bank.size() - 8);
        for (int i = 0; i < 4; ++i)
            bank[size_t(4 + i)] = char(size >> (24 - 8 * i));
        std::ofstream(folder / "four.fxb", std::ios::binary) << bank;
        bank = VelkTest::ReadWholeFile(folder / "three.fxb");
        bank[27] = 0;
        std::ofstream(folder / "none.fxb", std::ios::binary) << bank;
        for (int i = 24; i < 28; ++i)
            bank[size_t(i)] = char(0xFF);
        std::ofstream(folder / "minus.fxb", std::ios::binary) << bank;
        // A bank of the plug-in's own chunk announcing no programs.
        std::string chunk = bank.substr(0, 28) + std::string(128, '\0') + std::string("\0\0\0\4", 4) + "abcd";
        chunk.replace(8, 4, "FBCh");
        for (int i = 24; i < 28; ++i)
            chunk[size_t(i)] = 0;
        const uint32_t chunkSize = uint32_t(chunk.size() - 8);
        for (int i = 0; i < 4; ++i)
            chunk[size_t(4 + i)] = char(chunkSize >> (24 - 8 * i));
        std::ofstream(folder / "chunk0.fxb", std::ios::binary) << chunk;
    }
    std::filesystem::create_directory_symlink(bundle, folder / "EQ.vst3");
    std::filesystem::create_directory_symlink(bundle, folder / "effect-link");
    std::filesystem::create_symlink(inside, folder / "inner.so");
    std::filesystem::create_directories(folder / "Broken.vst3/Contents/x86_64-linux");
    // A module in a folder named "*.vst3" that is not its bundle.
    std::filesystem::create_directories(folder / "outer.vst3");
    std::filesystem::copy_file(effect, folder / "outer.vst3/effect.so");
    const std::string relative = std::filesystem::relative(inside, bundle).string();
    const struct
    {
        std::vector<std::string> arguments;
        int code;
        const char* said; // in the summary (code 0) or the error
        bool fromBundle = false; // run from inside the bundle
    } cases[] = {
        {{"."}, 0, "(VST3", true},
        {{relative}, 0, "(VST3", true},
        {{"Contents"}, 0, "(VST3", true},
        {{folder / "EQ.vst3"}, 0, "(VST3"},
        {{folder / "effect-link"}, 0, "(VST3"},
        {{folder / "inner.so"}, 0, "(VST3"},
        {{folder / "Broken.vst3"}, 1, "Broken.vst3/Contents/x86_64-linux/Broken.so"},
        {{folder / "outer.vst3/effect.so"}, 0, "(VST2"},
        {{effect, "--preset", folder / "none.fxb"}, 2, "holds no programs"},
        {{effect, "--preset", folder / "chunk0.fxb"}, 2, "holds no programs"},
        {{effect, "--preset", folder / "minus.fxb"}, 2, "announces -1 programs, which no bank holds"},
        {{bundle, "--preset", folder / "none.fxb"}, 2, "is a VST2 program or bank (.fxp, .fxb); a VST3 plug-in"},
        {{effect, "--list-params", "--param", "0=0.5"}, 2, "--param, --tone, an output would not be used"},
        {{bundle + "/."}, 0, "(VST3"},
        {{bundle + "/Contents/"}, 0, "(VST3"},
        {{bundle + "/Contents/../Contents/."}, 0, "(VST3"},
        {{inside}, 0, "(VST3"},
        {{effect, "--preset", folder / "three.fxb"}, 0, "(VST2"},
        {{effect, "--preset", folder / "four.fxb"}, 2, "holds 4 programs; the plug-in has 3, and programs beyond them"},
        {{effect, "--param", "0=0.2", "--param", "1=0.5"}, 0, "(VST2"},
        {{effect, "--param", "0=0.2", "--param", "0=0.7"},
         2,
         "--param 0=0.7: parameter 0 'Gain' is already given (--param 0=0.2)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"plugin", c.arguments[0], folder / "out.wav", "--tone"};
        arguments.insert(arguments.end(), c.arguments.begin() + 1, c.arguments.end());
        std::filesystem::remove(folder / "out.wav");
        VelkTest::SChildOptions options;
        if (c.fromBundle)
            options.workingDirectory = std::filesystem::absolute(bundle).string();
        arguments.insert(arguments.begin(), std::filesystem::absolute(VelkTest::HostPath()).string());
        const VelkTest::SChildResult r = VelkTest::RunChild(arguments, options);
        EXPECT_EQ(r.exitCode, c.code) << c.arguments.back() << ": " << r.err;
        EXPECT_NE((c.code == 0 ? r.out : r.err).find(c.said), std::string::npos) << c.arguments.back() << ": " << r.out << r.err;
        EXPECT_EQ(std::filesystem::exists(folder / "out.wav"), c.code == 0) << c.arguments.back();
    }
}

namespace {

using VelkTest::StateOf;

// Whether `pid`'s state comes to be (or stops being) 'T' within 2 s.
bool BecomesStopped(pid_t pid, bool stopped)
{
    for (const auto from = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - from < std::chrono::seconds(2);) {
        if ((StateOf(pid) == 'T') == stopped)
            return true;
        ::usleep(5000);
    }
    return false;
}

// Reaps what came to this process (a subreaper) and says what of it is left
// after 2 s ("" when nothing: pid and state of each); kills what is.
std::string OrphansLeftAfterTwoSeconds()
{
    bool alone = false;
    for (const auto from = std::chrono::steady_clock::now();
         !alone && std::chrono::steady_clock::now() - from < std::chrono::seconds(2);) {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        alone = ChildrenOf(::getpid()).empty();
        if (!alone)
            ::usleep(5000);
    }
    std::string left;
    for (const pid_t pid : ChildrenOf(::getpid())) {
        left += std::to_string(pid) + " (" + std::string(1, StateOf(pid)) + ") ";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return left;
}

// velk-host with standard output and error on one pipe (as `2>&1 | cat`),
// descriptor 251 open on `inherited` and descriptor 1 closed when asked:
// what came through the pipe until its end, the exit status, and whether the
// end came within `limit`.
struct SOnePipe
{
    std::string pipeName; // as /proc names it: "pipe:[INODE]"
    std::string text;
    int code = -1;
    bool ended = false;
};

SOnePipe RunIntoOnePipe(const std::vector<std::string>& arguments, const std::string& inherited,
                        std::chrono::seconds limit)
{
    SOnePipe result;
    int pipe[2];
    if (::pipe(pipe) != 0)
        return result;
    struct stat st;
    if (::fstat(pipe[0], &st) == 0)
        result.pipeName = "pipe:[" + std::to_string(st.st_ino) + "]";
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const int signalNumber : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE})
            ::signal(signalNumber, SIG_DFL);
        const int none = ::open("/dev/null", O_RDONLY);
        ::dup2(none, 0);
        ::dup2(pipe[1], 1);
        ::dup2(pipe[1], 2);
        const int marker = ::open(inherited.c_str(), O_RDONLY);
        ::dup2(marker, 251);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    const auto from = std::chrono::steady_clock::now();
    for (;;) {
        const auto left = limit - (std::chrono::steady_clock::now() - from);
        pollfd wait = {pipe[0], POLLIN, 0};
        if (left <= decltype(left)::zero() ||
            ::poll(&wait, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count())) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
        if (n <= 0) {
            result.ended = n == 0;
            break;
        }
        result.text.append(buffer, size_t(n));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace

// Bytes a plug-in writes into descriptors it does not own (here into every
// one from 3 up, the relay and the status pipe among them) fail the run,
// saying so, whether its output is a file, a file on standard output or a
// stream: no run that lost its output looks successful.
TEST(HostPluginCommands, BytesThePluginWritesIntoTheRelayFailTheRun)
{
    VelkTest::CTempFolder folder;
    WriteWav(folder / "in.wav", MakeInput(2, 30000));
    VelkTest::CScopedEnv hostile("VELK_TEST_HOSTILE", "scribble");
    VelkTest::CScopedEnv call("VELK_TEST_HOSTILE_CALL", "3");
    for (const std::string output : {"file", "standard output to a file", "standard output to a pipe"}) {
        VelkTest::SChildOptions options;
        if (output == "standard output to a file")
            options.standardOutputFile = folder / "s.bin";
        const VelkTest::SChildResult r = VelkTest::RunHost(
            {"plugin", HostilePlugin(), output == "file" ? folder / "out.wav" : "-", folder / "in.wav"}, options);
        EXPECT_EQ(r.exitCode, 1) << output << ": " << r.err;
        EXPECT_NE(r.err.find("writes into descriptors that are not its own"), std::string::npos) << output << ": " << r.err;
        EXPECT_EQ(r.err.find("Velk Test Hostile (VST2"), std::string::npos) << output << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "out.wav")) << output;
    }
    // However early the junk comes, a stream is said to be what reached
    // standard output, and no summary claims a success.
    VelkTest::CScopedEnv first("VELK_TEST_HOSTILE_CALL", "1");
    for (int run = 0; run < 8; ++run) {
        const VelkTest::SChildResult r = VelkTest::RunHost({"plugin", HostilePlugin(), "-", folder / "in.wav"});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(r.err.find("the output was written"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Velk Test Hostile (VST2"), std::string::npos) << r.err;
        const size_t cut = r.err.find("is cut short after ");
        if (cut != std::string::npos)
            EXPECT_EQ(std::stoull(r.err.substr(cut + 19)), r.out.size()) << r.err;
        else
            EXPECT_EQ(r.out.size(), 0u) << r.err;
    }
}

// The plug-in's process holds none of the caller's descriptors: what it
// prints reaches standard error through velk-host, so that a helper it
// leaves running (even one in a session of its own) does not hold the
// caller's pipe, and it inherits nothing velk-host did not open for it. A
// helper forked plainly ends with velk-host, even when velk-host is killed
// with SIGKILL.
TEST(HostPluginCommands, HelpersHoldNoDescriptorOfTheCallerAndEndWithTheHost)
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    VelkTest::CTempFolder folder;
    WriteWav(folder / "in.wav", MakeInput(2, 30000));
    const std::string marker = folder / "marker.txt";
    { std::ofstream(marker) << "inherited"; }
    {
        VelkTest::CScopedEnv hostile("VELK_TEST_HOSTILE", "setsid,print");
        VelkTest::CScopedEnv call("VELK_TEST_HOSTILE_CALL", "4");
        const SOnePipe r = RunIntoOnePipe({VelkTest::HostPath(), "plugin", HostilePlugin(), folder / "out.wav",
                                           folder / "in.wav"},
                                          marker, std::chrono::seconds(20));
        EXPECT_TRUE(r.ended) << "the pipe is still held: " << r.text;
        EXPECT_EQ(r.code, 0) << r.text;
        EXPECT_NE(r.text.find("Velk Test Hostile says: processing"), std::string::npos) << r.text;
        EXPECT_NE(r.text.find("Velk Test Hostile (VST2"), std::string::npos) << r.text;
        // The helper in its own session has ended with the run, as the warden has.
        EXPECT_EQ(OrphansLeftAfterTwoSeconds(), "") << "a helper in a session of its own outlives the run";
    }
    {
        VelkTest::CScopedEnv hostile("VELK_TEST_HOSTILE", "fork,slow");
        VelkTest::CScopedEnv call("VELK_TEST_HOSTILE_CALL", "4");
        WriteWav(folder / "long.wav", MakeInput(2, 400000));
        VelkTest::SChildOptions options;
        options.standardOutputFile = "/dev/null";
        VelkTest::CChild host({VelkTest::HostPath(), "plugin", HostilePlugin(), folder / "out.wav", folder / "long.wav"},
                              options);
        const pid_t run = RunWithOpenOutput(host.GetPid(), folder.Path(), {"in.wav", "long.wav", "out.wav", "marker.txt"});
        ASSERT_NE(run, 0);
        // The helper is there once its block has come (beside the warden).
        for (const auto from = std::chrono::steady_clock::now();
             ChildrenOf(run).size() < 2 && std::chrono::steady_clock::now() - from < std::chrono::seconds(10);)
            ::usleep(5000);
        ASSERT_EQ(ChildrenOf(run).size(), 2u);
        ::kill(host.GetPid(), SIGKILL);
        host.Wait();
        EXPECT_EQ(OrphansLeftAfterTwoSeconds(), "") << "a helper outlives velk-host";
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

namespace {

// Every process descending from `root`.
std::vector<pid_t> DescendantsOf(pid_t root)
{
    std::vector<pid_t> tree{root};
    for (size_t i = 0; i < tree.size(); ++i)
        for (const pid_t child : ChildrenOf(tree[i]))
            tree.push_back(child);
    tree.erase(tree.begin());
    return tree;
}

// What descriptor `descriptor` of `pid` is, as /proc names it ("" when none).
std::string DescriptorTarget(pid_t pid, int descriptor)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(descriptor), error)
        .string();
}

} // namespace

// Helpers that leave the plug-in's process group (setpgid, setsid, a double
// fork into a session of its own) end with the run: at its normal end, with
// SIGTERM and with SIGKILL of velk-host.
TEST(HostPluginCommands, HelpersThatLeaveTheGroupEndWithTheRun)
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    VelkTest::CTempFolder folder;
    WriteWav(folder / "in.wav", MakeInput(2, 30000));
    WriteWav(folder / "long.wav", MakeInput(2, 400000));
    VelkTest::CScopedEnv call("VELK_TEST_HOSTILE_CALL", "4");
    for (const std::string mode : {"setpgid", "setsid", "daemon"}) {
        {
            VelkTest::CScopedEnv hostile("VELK_TEST_HOSTILE", mode);
            const VelkTest::SChildResult r =
                VelkTest::RunHost({"plugin", HostilePlugin(), folder / "out.wav", folder / "in.wav"});
            EXPECT_EQ(r.exitCode, 0) << mode << ": " << r.err;
            EXPECT_EQ(OrphansLeftAfterTwoSeconds(), "") << mode << ": a helper outlives the run's normal end";
        }
        for (const int signalNumber : {SIGTERM, SIGKILL}) {
            VelkTest::CScopedEnv hostile("VELK_TEST_HOSTILE", mode + ",slow");
            VelkTest::SChildOptions options;
            options.standardOutputFile = "/dev/null";
            VelkTest::CChild host({VelkTest::HostPath(), "plugin", HostilePlugin(), folder / "out.wav",
                                   folder / "long.wav"},
                                  options);
            // The plug-in's process, its warden and the helper (the daemon's
            // grandchild, adopted by velk-host, is noted by the warden within
            // a tenth of a second).
            const auto from = std::chrono::steady_clock::now();
            while (DescendantsOf(host.GetPid()).size() < 3 &&
                   std::chrono::steady_clock::now() - from < std::chrono::seconds(20))
                ::usleep(5000);
            EXPECT_GE(DescendantsOf(host.GetPid()).size(), 3u) << mode;
            ::usleep(300000);
            ::kill(host.GetPid(), signalNumber);
            host.Wait();
            EXPECT_EQ(OrphansLeftAfterTwoSeconds(), "")
                << mode << ": a helper outlives velk-host ended by " << ::strsignal(signalNumber);
        }
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A live producer piping into velk-host, whose output's reader stops early
// (`sox ... | velk-host plugin X - - | head -c N`): the producer's pipe closes
// when velk-host ends, although a helper of the plug-in that left its group
// lives on meanwhile; no helper ever holds the producer's pipe.
TEST(HostPluginCommands, ALiveProducerSeesItsPipeCloseWhenTheOutputsReaderStops)
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    VelkTest::CScopedEnv call("VELK_TEST_HOSTILE_CALL", "4");
    for (const char* mode : {"setsid", "setpgid"}) {
        VelkTest::CScopedEnv hostile("VELK_TEST_HOSTILE", mode);
        int in[2], out[2];
        ASSERT_EQ(::pipe(in), 0);
        ASSERT_EQ(::pipe(out), 0);
        struct stat st;
        ASSERT_EQ(::fstat(in[0], &st), 0);
        const std::string producerPipe = "pipe:[" + std::to_string(st.st_ino) + "]";
        // An endless stream: a WAV header with the mark for an unknown length.
        const pid_t producer = ::fork();
        if (producer == 0) {
            ::signal(SIGPIPE, SIG_DFL);
            ::close(in[0]);
            ::close(out[0]);
            ::close(out[1]);
            const unsigned char header[44] = {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E', 'f', 'm', 't',
                                              ' ', 16, 0, 0, 0, 1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0, 0xEE, 2, 0, 4, 0, 16,
                                              0, 'd', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF};
            static char chunk[1 << 16] = {};
            if (::write(in[1], header, sizeof header) != ssize_t(sizeof header))
                ::_exit(1);
            for (;;)
                if (::write(in[1], chunk, sizeof chunk) <= 0)
                    ::_exit(0);
        }
        ::close(in[1]);
        const std::string plugin = HostilePlugin();
        const pid_t host = ::fork();
        if (host == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            const int none = ::open("/dev/null", O_WRONLY);
            ::dup2(none, 2);
            ::close(out[0]);
            ::execl(VelkTest::HostPath().c_str(), VelkTest::HostPath().c_str(), "plugin", plugin.c_str(), "-", "-",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // Until 10 MB have come (the helper is there from the fourth block).
        static char buffer[1 << 16];
        size_t got = 0;
        while (got < 10000000) {
            pollfd wait = {out[0], POLLIN, 0};
            if (::poll(&wait, 1, 20000) <= 0)
                break;
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            got += size_t(n);
        }
        EXPECT_GE(got, 10000000u) << mode;
        // No process of the run holds the producer's pipe (velk-host aside).
        for (const pid_t pid : DescendantsOf(host))
            for (int d = 0; d < 64; ++d)
                EXPECT_NE(DescriptorTarget(pid, d), producerPipe) << mode << ": process " << pid << " descriptor " << d;
        ::close(out[0]);
        const auto ended = [](pid_t pid) {
            for (const auto from = std::chrono::steady_clock::now();
                 std::chrono::steady_clock::now() - from < std::chrono::seconds(20);) {
                if (::waitpid(pid, nullptr, WNOHANG) == pid)
                    return true;
                ::usleep(5000);
            }
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return false;
        };
        EXPECT_TRUE(ended(host)) << mode << ": velk-host goes on after its output's reader stopped";
        EXPECT_TRUE(ended(producer)) << mode << ": the producer's pipe is still held";
        EXPECT_EQ(OrphansLeftAfterTwoSeconds(), "") << mode;
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A render to a file whose summary cannot be printed (standard output closed
// or full) places its output and says so: the run succeeds with a warning.
// What is itself the output (--list-params) fails as before.
TEST(HostPluginCommands, APlacedOutputIsToldAsPlacedWhenItsSummaryCannotBePrinted)
{
    VelkTest::CTempFolder folder;
    WriteWav(folder / "in.wav", MakeInput(2, 30000));
    const std::string effect = VelkTest::TestVSTPath("VelkTestEffect");
    {
        { std::ofstream(folder / "keep.wav") << "old"; }
        VelkTest::SChildOptions options;
        options.standardOutputFile = "/dev/full";
        const VelkTest::SChildResult r = VelkTest::RunHost({"plugin", effect, folder / "keep.wav", folder / "in.wav"}, options);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("warning: the output was written, but its summary could not be printed: cannot write to "
                             "standard output: No space left on device"),
                  std::string::npos)
            << r.err;
        EXPECT_GT(std::filesystem::file_size(folder / "keep.wav"), 30000u * 8u);
    }
    {
        // Standard output closed (>&-).
        std::filesystem::remove(folder / "keep.wav");
        const std::string script = "exec " + VelkTest::HostPath() + " plugin " + effect + " " + (folder / "keep.wav") +
                                   " " + (folder / "in.wav") + " >&- 2>" + (folder / "err.txt");
        const int status = ::system(script.c_str());
        const std::string err = VelkTest::ReadWholeFile(folder / "err.txt");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
        EXPECT_NE(err.find("its summary could not be printed: cannot write to standard output: Bad file descriptor"),
                  std::string::npos)
            << err;
        EXPECT_TRUE(std::filesystem::exists(folder / "keep.wav"));
    }
    {
        // A reader that has gone (a broken pipe): the status is velk-host's,
        // not SIGPIPE's.
        // The reading end is closed before velk-host starts: a reader that
        // closed it later could take the summary before it went.
        std::filesystem::remove(folder / "keep.wav");
        VelkTest::SChildOptions options;
        options.standardOutputReaderGone = true;
        const VelkTest::SChildResult r = VelkTest::RunHost({"plugin", effect, folder / "keep.wav", folder / "in.wav"}, options);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("its summary could not be printed: cannot write to standard output: Broken pipe"),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(std::filesystem::exists(folder / "keep.wav"));
    }
    {
        VelkTest::SChildOptions options;
        options.standardOutputFile = "/dev/full";
        const VelkTest::SChildResult r = VelkTest::RunHost({"plugin", effect, "--list-params"}, options);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("cannot write to standard output: No space left on device"), std::string::npos) << r.err;
    }
}

// Stopped (SIGTSTP as Ctrl-Z sends it, SIGSTOP), velk-host stops the plug-in's
// process too; continued, both go on and the run completes.
TEST(HostPluginCommands, StoppingTheHostStopsThePluginsProcess)
{
    VelkTest::CTempFolder folder;
    WriteWav(folder / "in.wav", MakeInput(2, 150000));
    VelkTest::CScopedEnv hostile("VELK_TEST_HOSTILE", "slow");
    for (const int signalNumber : {SIGTSTP, SIGSTOP}) {
        std::filesystem::remove(folder / "out.wav");
        VelkTest::SChildOptions options;
        options.standardOutputFile = "/dev/null";
        VelkTest::CChild host({VelkTest::HostPath(), "plugin", HostilePlugin(), folder / "out.wav", folder / "in.wav"},
                              options);
        const pid_t run = RunWithOpenOutput(host.GetPid(), folder.Path(), {"in.wav"});
        ASSERT_NE(run, 0);
        ::kill(host.GetPid(), signalNumber);
        // A process group without a parent outside it (orphaned) takes no SIGTSTP.
        if (!BecomesStopped(host.GetPid(), true)) {
            EXPECT_EQ(signalNumber, SIGTSTP);
            continue;
        }
        EXPECT_TRUE(BecomesStopped(run, true)) << signalNumber << ": the plug-in's process renders on";
        ::kill(host.GetPid(), SIGCONT);
        EXPECT_TRUE(BecomesStopped(run, false)) << signalNumber << ": the plug-in's process stays stopped";
        const VelkTest::SChildResult r = host.Wait();
        EXPECT_EQ(r.exitCode, 0) << signalNumber << ": " << r.err;
        EXPECT_TRUE(std::filesystem::exists(folder / "out.wav")) << signalNumber;
    }
}

// Standard input of a format read front to back (WAV, AIFF, AU) is streamed:
// output comes while the pipe is still open. (StandardInputIsReadAsTheSameFile
// holds that the output is the same as from the file.)
TEST(HostPluginCommands, StandardInputIsStreamedWhereTheFormatAllows)
{
    VelkTest::CTempFolder folder;
    WriteWav(folder / "in.wav", MakeInput(2, 300000));
    const std::string sox = VelkTest::FindProgram("sox");
    ASSERT_FALSE(sox.empty()) << "sox is missing (scripts/install-deps.sh installs it)";
    for (const char* made : {"in.aiff", "in.au"})
        ASSERT_EQ(VelkTest::RunChild({sox, "-D", folder / "in.wav", folder / made}).exitCode, 0) << made;
    const std::string effect = VelkTest::TestVSTPath("VelkTestEffect");
    for (const char* name : {"in.wav", "in.aiff", "in.au"}) {
        const std::string bytes = VelkTest::ReadWholeFile(folder / name);
        std::filesystem::remove(folder / "s.wav");
        VelkTest::SChildOptions options;
        options.standardInputPipe = true;
        options.standardOutputFile = folder / "s.wav";
        VelkTest::CChild host({VelkTest::HostPath(), "plugin", effect, "-", "-"}, options);
        // Two thirds go in; the pipe stays open.
        const size_t first = bytes.size() * 2 / 3;
        for (size_t done = 0; done < first;) {
            const ssize_t n = ::write(host.GetInput(), bytes.data() + done, first - done);
            ASSERT_GT(n, 0);
            done += size_t(n);
        }
        bool came = false;
        for (const auto from = std::chrono::steady_clock::now();
             !came && std::chrono::steady_clock::now() - from < std::chrono::seconds(20);) {
            std::error_code error;
            came = std::filesystem::file_size(folder / "s.wav", error) > 300000;
            if (!came)
                ::usleep(10000);
        }
        EXPECT_TRUE(came) << name << ": no output while the input is open";
        for (size_t done = first; done < bytes.size();) {
            const ssize_t n = ::write(host.GetInput(), bytes.data() + done, bytes.size() - done);
            ASSERT_GT(n, 0);
            done += size_t(n);
        }
        host.CloseInput();
        const VelkTest::SChildResult r = host.Wait();
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
        EXPECT_EQ(ReadWav(folder / "s.wav").samples.size(), size_t(300000) * 2) << name;
    }
}

// A stream whose header gives a streaming writer's mark for an unknown length
// (here a data size of 0, which a file's reader takes for no audio) is read to
// the end of the stream, without a warning.
TEST(HostPluginCommands, AStreamWithALengthMarkIsReadToItsEnd)
{
    VelkTest::CTempFolder folder;
    WriteWav(folder / "in.wav", MakeInput(2, 30000));
    std::string bytes = VelkTest::ReadWholeFile(folder / "in.wav");
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    bytes.replace(data + 4, 4, std::string(4, '\0'));
    VelkTest::SChildOptions options;
    options.standardInputPipe = true;
    VelkTest::CChild host({VelkTest::HostPath(), "gain", "0", folder / "out.wav", "-"}, options);
    // An input refused from its header is not read on.
    void (*const previous)(int) = ::signal(SIGPIPE, SIG_IGN);
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(host.GetInput(), bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::signal(SIGPIPE, previous);
    const VelkTest::SChildResult r = host.Wait();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadWav(folder / "out.wav").samples.size(), size_t(30000) * 2);
}

// Every command's --help (and help's list of all) is wrapped to the width
// (80 columns here, as without a terminal): no line is longer, unless it is
// one word that cannot be broken.
TEST(HostPluginCommands, HelpIsWrappedToTheWidth)
{
    VelkTest::CScopedEnv columns("COLUMNS", "80");
    std::vector<std::vector<std::string>> asked = {{"help"}};
    for (const char* command :
         {"info", "gain", "chain", "plugins", "plugin", "controls", "vuiml", "model", "skin", "about", "gui", "help"})
        asked.push_back({command, "--help"});
    for (const auto& arguments : asked) {
        const VelkTest::SChildResult r = VelkTest::RunHost(arguments);
        EXPECT_EQ(r.exitCode, 0) << arguments[0];
        std::istringstream lines(r.out);
        size_t count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            const size_t text = line.find_first_not_of(' ');
            const bool oneWord = text == std::string::npos || line.find(' ', text) == std::string::npos;
            EXPECT_TRUE(line.size() <= 80 || oneWord) << arguments[0] << ": " << line.size() << " columns: " << line;
        }
        EXPECT_GT(count, 3u) << arguments[0];
    }
}
