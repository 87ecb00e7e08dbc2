// Process start-up, side by side in alternating trials: an empty C++ program, one
// that only loads libvelk.so (its dependencies and static set-up included), and
// `velk-host --help` and `velk-host info`. Per program, the median over the trials of
//   wall_ms  spawn to exit, wall clock
//   cpu_ms   the child's user + system time (what a shared machine disturbs least)
// and "over_empty" counters: the same minus the empty program's (the goal: 30 ms).
//
// BM_TestStartup does the same for the dev build's test executables (sanitizers on;
// the folder is VELK_DEV_BUILD_DIR, else build/dev beside the sources): each runs
// `--gtest_list_tests`, which starts the process and runs no test, beside an empty
// GoogleTest program built with the same flags, with ctest's sanitizer options.
// Counters per suite: cpu_ms, wall_ms and x_empty (CPU over the empty program's);
// "ctest_startup_cpu_s" sums start-up CPU x test count over the suites: what ctest
// pays for start-up alone, since it starts one process per test.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// Runs a program with its output thrown away (or written to outputFile); false when
// it did not exit with 0.
bool Run(const std::vector<std::string>& arguments, CTimes& times, char** environment = environ,
         const char* outputFile = "/dev/null")
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environment);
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

std::string DevBuildDir()
{
    const char* dir = std::getenv("VELK_DEV_BUILD_DIR");
    return dir && *dir ? dir : VELK_SOURCE_DIR "/build/dev";
}

// The environment of the test preset's runs: ours with its sanitizer options.
std::vector<std::string> TestEnvironment()
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("ASAN_OPTIONS=", 0) != 0 && entry.rfind("UBSAN_OPTIONS=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1");
    env.push_back("UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1");
    return env;
}

// The number of tests a suite lists (its `--gtest_list_tests` output: a test is an
// indented line).
int CountListedTests(const std::string& listing)
{
    FILE* f = std::fopen(listing.c_str(), "r");
    if (!f)
        return 0;
    int count = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, f))
        count += line[0] == ' ' ? 1 : 0;
    std::fclose(f);
    return count;
}

void BM_TestStartup(benchmark::State& state)
{
    const std::string testDir = DevBuildDir() + "/tests";
    const char* const suites[] = {"test_core", "test_math", "test_datamodel", "test_dsp",
                                  "test_plugin", "test_graphics", "test_gui", "test_widgets",
                                  "test_appengine", "test_script", "test_pluginhost"};
    std::vector<std::string> names = {"empty"};
    std::vector<std::vector<std::string>> programs = {
        {testDir + "/velk-empty-test-program", "--gtest_list_tests"}};
    for (const char* suite : suites) {
        if (!std::filesystem::exists(testDir + "/" + suite))
            continue;
        names.push_back(suite);
        programs.push_back({testDir + "/" + suite, "--gtest_list_tests"});
    }
    std::vector<std::string> envStrings = TestEnvironment();
    std::vector<char*> env;
    for (std::string& e : envStrings)
        env.push_back(e.data());
    env.push_back(nullptr);

    std::vector<int> testCounts(programs.size(), 0);
    const std::string listing = (std::filesystem::temp_directory_path() / "velk-startup-list.txt").string();
    for (size_t p = 0; p < programs.size(); ++p) {
        CTimes times;
        if (!Run(programs[p], times, env.data(), listing.c_str()))
            return state.SkipWithError(("failed: " + programs[p][0]).c_str());
        testCounts[p] = CountListedTests(listing);
    }
    std::filesystem::remove(listing);

    std::vector<std::vector<double>> wall(programs.size()), cpu(programs.size());
    for (auto _ : state) {
        for (size_t p = 0; p < programs.size(); ++p) {
            CTimes times;
            if (!Run(programs[p], times, env.data()))
                return state.SkipWithError(("failed: " + programs[p][0]).c_str());
            wall[p].push_back(times.wallMs);
            cpu[p].push_back(times.cpuMs);
        }
    }
    const double emptyCpu = VelkBench::Median(cpu[0]);
    double ctestCpuMs = 0.0;
    for (size_t p = 0; p < programs.size(); ++p) {
        const double c = VelkBench::Median(cpu[p]);
        state.counters[names[p] + "_cpu_ms"] = c;
        state.counters[names[p] + "_wall_ms"] = VelkBench::Median(wall[p]);
        if (p > 0) {
            state.counters[names[p] + "_x_empty"] = c / emptyCpu;
            state.counters[names[p] + "_tests"] = testCounts[p];
            ctestCpuMs += c * testCounts[p];
        }
    }
    state.counters["ctest_startup_cpu_s"] = ctestCpuMs / 1000.0;
}

} // namespace

BENCHMARK(BM_Startup)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TestStartup)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
