// `velk-host plugin` against a peer LV2 host on the same plug-in, in
// alternating trials so that both see the same machine load: zam-plugins'
// ZaMaximX2 (stereo in, stereo out) as VST3 and as VST2 for velk-host, its LV2
// build for the peer, `lv2file` (Debian package lv2file, needed by this
// benchmark only: it skips with a message when the peer is absent; lilv's
// lv2apply cannot run these plug-ins, which need the host's options feature).
// Per benchmark, the medians over the trials of the child's user + system
// time (what a shared machine disturbs least):
//   cpu_ms       velk-host
//   peer_cpu_ms  the peer
//   x_peer       cpu_ms / peer_cpu_ms (the goal: at most 1.2 on the 0.1 s
//                input, no more than the peer's on the 60 s one)
// and the best trial of each (what the program costs when nothing disturbs
// it): best_cpu_ms, peer_best_cpu_ms and x_peer_best, their ratio.
// BM_Startup runs a 0.1 s input (start-up and loading the plug-in), BM_Minute
// a 60 s one; BM_Minute also gives per_s_ms and peer_per_s_ms, the cost of one
// second of audio (its time less the 0.1 s run's, over the 59.9 s between).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kPeer = "/usr/bin/lv2file";
constexpr const char* kPeerURI = "urn:zamaudio:ZaMaximX2";
constexpr const char* kVST3 = "/usr/lib/vst3/ZaMaximX2.vst3";
constexpr const char* kVST2 = "/usr/lib/vst/ZaMaximX2-vst.so";

// The user + system seconds of a program run to its end with its output
// thrown away; negative when it did not exit with 0.
double RunCpuSeconds(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return -1.0;
    int status = 0;
    rusage usage = {};
    // The child's own time and that of the processes it waited for (velk-host
    // runs the plug-in in a child of its own, which it reaps).
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A 48 kHz stereo 16-bit WAV file of a 440 Hz tone at -12 dB, `seconds` long.
void WriteTone(const std::string& path, double seconds)
{
    const uint32_t rate = 48000, frames = uint32_t(std::lround(seconds * rate));
    const uint32_t bytes = frames * 4;
    std::vector<char> data(44 + size_t(bytes));
    const auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&data[at], &v, 4); };
    const auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&data[at], &v, 2); };
    std::memcpy(&data[0], "RIFF", 4);
    put32(4, 36 + bytes);
    std::memcpy(&data[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, rate);
    put32(28, rate * 4);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(&data[36], "data", 4);
    put32(40, bytes);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto v = int16_t(std::lround(8192.0 * std::sin(2.0 * M_PI * 440.0 * i / rate)));
        std::memcpy(&data[44 + size_t(i) * 4], &v, 2);
        std::memcpy(&data[46 + size_t(i) * 4], &v, 2);
    }
    std::ofstream(path, std::ios::binary).write(data.data(), std::streamsize(data.size()));
}

// Where the inputs and outputs go, made once and removed at exit.
const fs::path& Folder()
{
    static const struct SFolder
    {
        fs::path path;
        SFolder()
        {
            char name[] = "/tmp/velk-peer-bench-XXXXXX";
            path = mkdtemp(name) ? fs::path(name) : fs::path();
            if (!path.empty()) {
                WriteTone((path / "short.wav").string(), 0.1);
                WriteTone((path / "minute.wav").string(), 60.0);
            }
        }
        ~SFolder()
        {
            std::error_code error;
            if (!path.empty())
                fs::remove_all(path, error);
        }
    } s_folder;
    return s_folder.path;
}

// Why the benchmark cannot run here, or "".
std::string Missing()
{
    if (access(kPeer, X_OK) != 0)
        return std::string("the peer LV2 host ") + kPeer + " is not installed (Debian package lv2file)";
    if (!fs::exists(kVST3) || !fs::exists(kVST2) || !fs::exists("/usr/lib/lv2/ZaMaximX2.lv2"))
        return "zam-plugins' ZaMaximX2 is not installed in its VST3, VST2 and LV2 builds";
    if (Folder().empty())
        return "no temporary folder";
    return std::string();
}

struct SRun
{
    double cpu = 0.0, peerCpu = 0.0;
};

// Alternating trials of velk-host on `module` and the peer on the same input.
SRun Measure(benchmark::State& state, const char* module, const char* input)
{
    SRun run;
    if (const std::string missing = Missing(); !missing.empty()) {
        state.SkipWithError(("skipped: " + missing).c_str());
        return run;
    }
    const std::string in = (Folder() / input).string();
    const std::string out = (Folder() / "out.wav").string();
    const std::string peerOut = (Folder() / "peer.wav").string();
    std::vector<double> ours, peer;
    for (auto _ : state) {
        const double p = RunCpuSeconds({kPeer, "-i", in, "-o", peerOut, kPeerURI});
        const double v = RunCpuSeconds({VELK_HOST, "plugin", module, out, in, "--quiet"});
        if (p < 0 || v < 0) {
            state.SkipWithError(p < 0 ? "the peer failed" : "velk-host plugin failed");
            return run;
        }
        state.SetIterationTime(v);
        ours.push_back(v);
        peer.push_back(p);
    }
    run.cpu = VelkBench::Median(ours);
    run.peerCpu = VelkBench::Median(peer);
    state.counters["cpu_ms"] = run.cpu * 1e3;
    state.counters["peer_cpu_ms"] = run.peerCpu * 1e3;
    state.counters["x_peer"] = run.peerCpu > 0 ? run.cpu / run.peerCpu : 0.0;
    const double best = *std::min_element(ours.begin(), ours.end());
    const double peerBest = *std::min_element(peer.begin(), peer.end());
    state.counters["best_cpu_ms"] = best * 1e3;
    state.counters["peer_best_cpu_ms"] = peerBest * 1e3;
    state.counters["x_peer_best"] = peerBest > 0 ? best / peerBest : 0.0;
    std::printf("%s %s: velk-host %.1f ms, peer %.1f ms of processor time: %.2fx (best %.1f ms, %.1f ms: %.2fx)\n",
                module, input, run.cpu * 1e3, run.peerCpu * 1e3, run.peerCpu > 0 ? run.cpu / run.peerCpu : 0.0,
                best * 1e3, peerBest * 1e3, peerBest > 0 ? best / peerBest : 0.0);
    return run;
}

// The 0.1 s runs, by module, for the per-second cost of the minute's.
SRun s_startup[2];

void BM_Startup(benchmark::State& state)
{
    const int which = int(state.range(0));
    s_startup[which] = Measure(state, which == 0 ? kVST3 : kVST2, "short.wav");
}
BENCHMARK(BM_Startup)->Arg(0)->Arg(1)->ArgName("vst2")->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_Minute(benchmark::State& state)
{
    const int which = int(state.range(0));
    const SRun run = Measure(state, which == 0 ? kVST3 : kVST2, "minute.wav");
    const SRun& start = s_startup[which];
    if (run.cpu > 0 && start.cpu > 0) {
        state.counters["per_s_ms"] = (run.cpu - start.cpu) * 1e3 / 59.9;
        state.counters["peer_per_s_ms"] = (run.peerCpu - start.peerCpu) * 1e3 / 59.9;
    }
}
BENCHMARK(BM_Minute)->Arg(0)->Arg(1)->ArgName("vst2")->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
