// Process start-up, side by side in alternating trials: an empty C++ program, one
// that only loads libvelk.so (its dependencies and static set-up included), and
// `velk-host --help` and `velk-host info`. Per program, the median over the trials of
//   wall_ms  spawn to exit, wall clock
//   cpu_ms   the child's user + system time (what a shared machine disturbs least)
// and "over_empty" counters: the same minus the empty program's (the goal: 30 ms).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"

extern char** environ;

namespace {

struct CTimes
{
    double wallMs = 0.0;
    double cpuMs = 0.0;
};

// Runs a program with its output thrown away; false when it did not exit with 0.
bool Run(const std::vector<std::string>& arguments, CTimes& times)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return false;
    times.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    times.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                  (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Startup(benchmark::State& state)
{
    const std::vector<std::vector<std::string>> programs = {
        {VELK_EMPTY_PROGRAM}, {VELK_LOAD_PROGRAM}, {VELK_HOST, "--help"}, {VELK_HOST, "info"}};
    const char* const names[] = {"empty", "load", "help", "info"};
    std::vector<std::vector<double>> wall(programs.size()), cpu(programs.size());
    for (auto _ : state) {
        for (size_t p = 0; p < programs.size(); ++p) {
            CTimes times;
            if (!Run(programs[p], times))
                return state.SkipWithError(("failed: " + programs[p][0]).c_str());
            wall[p].push_back(times.wallMs);
            cpu[p].push_back(times.cpuMs);
        }
    }
    const double emptyWall = VelkBench::Median(wall[0]);
    const double emptyCpu = VelkBench::Median(cpu[0]);
    for (size_t p = 0; p < programs.size(); ++p) {
        const double w = VelkBench::Median(wall[p]);
        const double c = VelkBench::Median(cpu[p]);
        state.counters[std::string(names[p]) + "_wall_ms"] = w;
        state.counters[std::string(names[p]) + "_cpu_ms"] = c;
        if (p > 0) {
            state.counters[std::string(names[p]) + "_over_empty_wall_ms"] = w - emptyWall;
            state.counters[std::string(names[p]) + "_over_empty_cpu_ms"] = c - emptyCpu;
        }
    }
}

} // namespace

BENCHMARK(BM_Startup)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
