// Hosting overhead per block: a hosted test plug-in's Process (VST2 and VST3,
// with and without MIDI and a transport) against calling the VST2 test
// plug-in's processReplacing directly on the same buffers ("x_direct": time
// per block divided by the direct call's time, measured in the same run).
// And `velk-host plugin` writing its output to standard output, through the
// host process, against writing it to a file ("x_base": the stream's time
// divided by the file's).
#include <benchmark/benchmark.h>

#include "bench/BenchRatio.h"

#include "audio/dsp/core/ITransportInfo.h"
#include "audio/dsp/midi/CBufferMIDITarget.h"
#include "audio/dsp/streams/CAudioStream.h"
#include "audio/dsp/streams/CAudioStreams.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "audio/pluginhost/vst3/VST3Host.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Velk::Audio;

namespace {

constexpr int kChannels = 2;

std::string PluginPath(const char* relative)
{
    return std::string(VELK_TEST_PLUGIN_DIR) + "/" + relative;
}

struct CBuffers
{
    std::vector<std::vector<float>> data;
    std::vector<DSP::CAudioStream> streams;
    DSP::CAudioStreams list;
    std::vector<float*> pointers;
    explicit CBuffers(int n) : data(kChannels, std::vector<float>(size_t(n)))
    {
        for (int c = 0; c < kChannels; ++c) {
            for (int i = 0; i < n; ++i)
                data[size_t(c)][size_t(i)] = 0.5f * float(std::sin(0.01 * i + c));
            streams.emplace_back(data[size_t(c)].data(), n);
            pointers.push_back(data[size_t(c)].data());
        }
        list.Set(streams.data(), kChannels, false);
    }
};

std::unique_ptr<VSTHost::CVSTPluginAdapter> LoadEffect()
{
    return std::unique_ptr<VSTHost::CVSTPluginAdapter>(
        VSTHost::LoadVSTPlugin(PluginPath("vst/VelkTestEffect.so").c_str(), 0));
}

void Initialize(Plugin::IAudioProcessor& p, int n)
{
    Plugin::CProcessorSetup setup;
    setup.maxBlockSize = n;
    setup.inputsCount = kChannels;
    setup.outputsCount = kChannels;
    p.Initialize(48000.0, setup);
}

// Nanoseconds of one direct processReplacing call of the VST2 test effect.
double DirectNanoseconds(int n)
{
    static std::map<int, double> cache;
    auto it = cache.find(n);
    if (it != cache.end())
        return it->second;
    auto plugin = LoadEffect();
    Initialize(*plugin->GetProcessor(), n);
    AEffect* effect = plugin->GetEffect();
    CBuffers in(n), out(n);
    const int reps = std::max(1000, 2000000 / n);
    double ns = 1e300;
    for (int trial = 0; trial < 7; ++trial) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < reps; ++r) {
            effect->processReplacing(effect, in.pointers.data(), out.pointers.data(), n);
            benchmark::ClobberMemory();
        }
        ns = std::min(ns, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / reps);
    }
    cache[n] = ns;
    return ns;
}

template <class TBody>
void Measure(benchmark::State& state, TBody body)
{
    const int n = int(state.range(0));
    const double baseline = DirectNanoseconds(n);
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    const double total = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    state.counters["x_direct"] = total / double(state.iterations()) / baseline;
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

void BM_DirectVST2(benchmark::State& state)
{
    const int n = int(state.range(0));
    auto plugin = LoadEffect();
    Initialize(*plugin->GetProcessor(), n);
    AEffect* effect = plugin->GetEffect();
    CBuffers in(n), out(n);
    Measure(state, [&] { effect->processReplacing(effect, in.pointers.data(), out.pointers.data(), n); });
}

void RunHosted(benchmark::State& state, Plugin::IAudioPlugin& plugin, bool withMIDIAndTransport)
{
    const int n = int(state.range(0));
    Plugin::IAudioProcessor& p = *plugin.GetProcessor();
    Initialize(p, n);
    CBuffers in(n), out(n);
    MIDI::CBufferMIDITarget midi(8), received(1024);
    midi.ReceiveEvent(MIDI::CMIDIEvent(0x90, 60, 100, 1.0));
    DSP::CTransportInfo transport;
    transport.playing = true;
    Plugin::CProcessBlock block;
    block.inputs = &in.list;
    block.outputs = &out.list;
    block.samplesCount = n;
    if (withMIDIAndTransport) {
        block.midiInput = &midi.GetEvents();
        block.midiOutput = &received;
        block.transport = &transport;
    }
    Measure(state, [&] {
        received.Clear();
        p.Process(block);
    });
}

void BM_HostedVST2(benchmark::State& state)
{
    auto plugin = LoadEffect();
    RunHosted(state, *plugin, false);
}

void BM_HostedVST2WithMIDIAndTransport(benchmark::State& state)
{
    auto plugin = LoadEffect();
    RunHosted(state, *plugin, true);
}

void BM_HostedVST3(benchmark::State& state)
{
    VST3Host::CVST3ClassId id;
    VST3Host::CVST3ClassId::FromString("56454C4B5445535447414E3150524F43", id);
    std::unique_ptr<Plugin::IAudioPlugin> plugin(
        VST3Host::LoadVST3Plugin(PluginPath("vst3/VelkTestVST3Effect.vst3").c_str(), id));
    if (!plugin) {
        state.SkipWithError("the VST3 test effect did not load");
        return;
    }
    RunHosted(state, *plugin, false);
}

// A stereo float WAV file of `frames` frames.
bool WriteFloatWav(const std::string& path, uint32_t frames)
{
    const uint32_t bytes = frames * kChannels * 4;
    std::vector<char> file(44 + size_t(bytes));
    const auto put = [&](size_t at, uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            file[at + size_t(i)] = char(v >> (8 * i));
    };
    std::memcpy(file.data(), "RIFF", 4);
    put(4, 36 + bytes, 4);
    std::memcpy(file.data() + 8, "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 3, 2); // IEEE float
    put(22, kChannels, 2);
    put(24, 48000, 4);
    put(28, 48000 * kChannels * 4, 4);
    put(32, kChannels * 4, 2);
    put(34, 32, 2);
    std::memcpy(file.data() + 36, "data", 4);
    put(40, bytes, 4);
    for (uint32_t i = 0; i < frames * kChannels; ++i) {
        const float v = 0.5f * float(std::sin(0.01 * double(i / kChannels)));
        std::memcpy(file.data() + 44 + 4 * size_t(i), &v, 4);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && written;
}

// Runs velk-host with `arguments`; its standard output read to the end (as a
// reader of "-" would) and dropped; with `piped`, that file is written into its
// standard input through a pipe by a process of its own. Whether it succeeded.
bool RunHost(const std::vector<std::string>& arguments, const std::string& piped = std::string())
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    int in[2] = {-1, -1};
    pid_t feeder = -1;
    if (!piped.empty()) {
        if (pipe(in) != 0)
            return false;
        feeder = fork();
        if (feeder == 0) {
            close(in[0]);
            close(out[0]);
            close(out[1]);
            const int file = open(piped.c_str(), O_RDONLY);
            static char chunk[1 << 16];
            ssize_t n;
            while (file >= 0 && (n = read(file, chunk, sizeof chunk)) > 0)
                for (ssize_t done = 0; done < n;) {
                    const ssize_t w = write(in[1], chunk + done, size_t(n - done));
                    if (w <= 0)
                        _exit(1);
                    done += w;
                }
            _exit(0);
        }
        close(in[1]);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(VELK_HOST));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (in[0] >= 0)
            dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        const int none = open("/dev/null", O_WRONLY);
        dup2(none, STDERR_FILENO);
        close(out[0]);
        execv(VELK_HOST, argv.data());
        _exit(127);
    }
    close(out[1]);
    if (in[0] >= 0)
        close(in[0]);
    static char buffer[1 << 16];
    while (read(out[0], buffer, sizeof buffer) > 0) {
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    int fed = 0;
    if (feeder > 0)
        waitpid(feeder, &fed, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && (feeder < 0 || (WIFEXITED(fed) && WEXITSTATUS(fed) == 0));
}

// 60 s of stereo audio through the test effect: to "-" (a pipe read to its
// end) against to a file.
void BM_PluginStreamAgainstFile(benchmark::State& state)
{
    char folder[] = "/tmp/velk-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string in = std::string(folder) + "/in.wav", out = std::string(folder) + "/out.wav";
    const std::string effect = PluginPath("vst/VelkTestEffect.so");
    bool ok = WriteFloatWav(in, 48000 * 60);
    const auto stream = [&] { ok = RunHost({"plugin", effect, "-", in}) && ok; };
    const auto file = [&] { ok = RunHost({"plugin", effect, out, in}) && ok; };
    VelkBench::MeasureAgainst(state, stream, file);
    if (!ok)
        state.SkipWithError("velk-host failed");
    unlink(in.c_str());
    unlink(out.c_str());
    rmdir(folder);
}

// 60 s of stereo audio through the test effect into a file: from standard
// input (a pipe, streamed) against from the file.
void BM_PluginPipeInputAgainstFile(benchmark::State& state)
{
    char folder[] = "/tmp/velk-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string in = std::string(folder) + "/in.wav", out = std::string(folder) + "/out.wav";
    const std::string effect = PluginPath("vst/VelkTestEffect.so");
    bool ok = WriteFloatWav(in, 48000 * 60);
    const auto piped = [&] { ok = RunHost({"plugin", effect, out, "-"}, in) && ok; };
    const auto file = [&] { ok = RunHost({"plugin", effect, out, in}) && ok; };
    VelkBench::MeasureAgainst(state, piped, file);
    if (!ok)
        state.SkipWithError("velk-host failed");
    unlink(in.c_str());
    unlink(out.c_str());
    rmdir(folder);
}

// A WAV stream whose header carries sox's mark for an unknown length
// (0x7FFFF000 data bytes) and the given millions of 16-bit stereo frames
// behind it (550: 2.2 GB, 1100: 4.4 GB), through `gain 0` from one pipe to
// another: every frame comes out, the mark cuts nothing.
void BM_MarkedStreamReadToItsEnd(benchmark::State& state)
{
    const uint64_t frames = uint64_t(state.range(0)) * 1000000u;
    uint64_t out = 0;
    for (auto _ : state) {
        int in[2], result[2];
        if (pipe(in) != 0 || pipe(result) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t feeder = fork();
        if (feeder == 0) {
            close(in[0]);
            close(result[0]);
            close(result[1]);
            unsigned char header[44] = {'R', 'I', 'F', 'F', 0x24, 0xF0, 0xFF, 0x7F, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                        16, 0, 0, 0, 1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0, 0xEE, 2, 0, 4, 0, 16, 0,
                                        'd', 'a', 't', 'a', 0x00, 0xF0, 0xFF, 0x7F};
            static int16_t chunk[1 << 18];
            for (size_t i = 0; i < std::size(chunk); ++i)
                chunk[i] = int16_t(i * 37);
            bool ok = write(in[1], header, sizeof header) == ssize_t(sizeof header);
            for (uint64_t left = frames * 4; ok && left > 0;) {
                const size_t n = size_t(std::min<uint64_t>(left, sizeof chunk));
                ok = write(in[1], chunk, n) == ssize_t(n);
                left -= n;
            }
            _exit(ok ? 0 : 1);
        }
        close(in[1]);
        const pid_t host = fork();
        if (host == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(result[1], STDOUT_FILENO);
            const int none = open("/dev/null", O_WRONLY);
            dup2(none, STDERR_FILENO);
            close(result[0]);
            execl(VELK_HOST, VELK_HOST, "gain", "0", "-", "-", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(result[1]);
        // The output's bytes after its header: 8 a frame.
        static char buffer[1 << 16];
        uint64_t total = 0, dataAt = 0;
        for (ssize_t n; (n = read(result[0], buffer, sizeof buffer)) > 0; total += uint64_t(n))
            if (total == 0)
                for (ssize_t i = 12; i + 8 <= n && dataAt == 0; ++i)
                    if (std::memcmp(buffer + i, "data", 4) == 0)
                        dataAt = uint64_t(i) + 8;
        close(result[0]);
        int status = 0, fed = 0;
        waitpid(host, &status, 0);
        waitpid(feeder, &fed, 0);
        out = (total - dataAt) / 8;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !WIFEXITED(fed) || WEXITSTATUS(fed) != 0)
            state.SkipWithError("velk-host or the feeder failed");
    }
    state.counters["frames"] = double(out);
    if (out != frames)
        state.SkipWithError("the output lacks frames");
}

} // namespace

BENCHMARK(BM_PluginStreamAgainstFile)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PluginPipeInputAgainstFile)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkedStreamReadToItsEnd)->Arg(550)->Arg(1100)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DirectVST2)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_HostedVST2)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_HostedVST2WithMIDIAndTransport)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_HostedVST3)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK_MAIN();
