// The compile trial of a new script text in a process with 3 GiB resident,
// while a thread writes a 64 MB buffer in a loop (as an audio thread does):
// the time of one load with a new text (tried by the helper first), against
// the same load whose verdict is kept (no trial), a load without scripts, and
// a copy of the process (what a trial that forks the host costs). The
// counter writer_stall_ms is the longest the writer waited between two of its
// 64 KiB writes during the benchmark; idle is the writer alone. Every
// benchmark but the copy runs 50 rounds of one pace (20 ms) each, so that each
// stall is the longest over the same exposure.
#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "script/engine/CASEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kResident = size_t(3) << 30;
constexpr size_t kWriterBuffer = size_t(64) << 20;
constexpr size_t kWriterChunk = size_t(64) << 10;
// Each load (and each idle round) takes one pace of wall time at least.
constexpr auto kPace = std::chrono::milliseconds(20);

// 3 GiB made resident once for the process (every page written).
void MakeResident()
{
    static void* block = [] {
        void* memory = mmap(nullptr, kResident, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return static_cast<void*>(nullptr);
        for (size_t at = 0; at < kResident; at += 4096)
            static_cast<char*>(memory)[at] = char(at >> 12);
        return memory;
    }();
    benchmark::DoNotOptimize(block);
}

// A thread writing its buffer over and over, timing the gaps between writes.
class CWriter
{
public:
    CWriter()
        : m_buffer(kWriterBuffer, 1)
        , m_thread([this] { Run(); })
    {
        while (!m_started.load())
            std::this_thread::yield();
    }
    ~CWriter()
    {
        m_stop = true;
        m_thread.join();
    }
    double LongestStallMs() const { return double(m_longest.load()) / 1e6; }

private:
    void Run()
    {
        auto last = Clock::now();
        m_started = true;
        for (unsigned pass = 0; !m_stop.load(std::memory_order_relaxed); ++pass) {
            for (size_t at = 0; at < kWriterBuffer && !m_stop.load(std::memory_order_relaxed); at += kWriterChunk) {
                std::memset(m_buffer.data() + at, int(pass), kWriterChunk);
                const auto now = Clock::now();
                const int64_t gap = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count();
                if (gap > m_longest.load(std::memory_order_relaxed))
                    m_longest.store(gap, std::memory_order_relaxed);
                last = now;
            }
        }
    }

    std::string m_buffer;
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_started {false};
    std::atomic<int64_t> m_longest {0};
    std::thread m_thread;
};

enum class ELoad
{
    // A script whose text no trial has seen.
    NewText,
    // The same script each time: its verdict is kept.
    KeptText,
    NoScript,
};

// A skin's script load: an engine, a section, a build, one run.
bool Load(ELoad kind, unsigned serial)
{
    Velk::AngelScriptEngine::CASEngine engine(nullptr);
    if (!engine.Init(nullptr, true, false))
        return false;
    if (kind == ELoad::NoScript)
        return true;
    const std::string number = kind == ELoad::NewText ? std::to_string(serial) : std::string("0");
    const std::string text = "int clicks" + number + " = 0;\nint Twice(int v) { return 2 * v + " + number +
                             "; }\nvoid Click() { clicks" + number + " = Twice(clicks" + number + " + 1); }\n";
    return engine.AddScriptCode("skin.as", text.c_str(), nullptr, 0) && engine.BuildScripts(nullptr)
           && engine.ExecuteScript("Click();", nullptr);
}

void RunLoads(benchmark::State& state, ELoad kind)
{
    MakeResident();
    static unsigned serial = unsigned(getpid()) * 100000u;
    // The helper is started once per process: not what is measured.
    Load(ELoad::NewText, ++serial);
    Load(kind, 0);
    CWriter writer;
    for (auto _ : state) {
        // One load each pace, as the idle writer sleeps one pace: the longest
        // stall is the longest over the same exposure to a busy machine, not
        // longer for a slower load. The time is the load's own.
        const auto start = Clock::now();
        if (!Load(kind, ++serial)) {
            state.SkipWithError("the script did not load");
            break;
        }
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        std::this_thread::sleep_until(start + kPace);
    }
    state.counters["writer_stall_ms"] = writer.LongestStallMs();
}

void BM_LoadNewScriptText(benchmark::State& state)
{
    RunLoads(state, ELoad::NewText);
}

void BM_LoadKeptScriptText(benchmark::State& state)
{
    RunLoads(state, ELoad::KeptText);
}

void BM_LoadNoScript(benchmark::State& state)
{
    RunLoads(state, ELoad::NoScript);
}

// What each trial cost when it forked the host: the copy alone.
void BM_CopyOfTheProcess(benchmark::State& state)
{
    MakeResident();
    CWriter writer;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0)
            _exit(0);
        int status = 0;
        waitpid(child, &status, 0);
    }
    state.counters["writer_stall_ms"] = writer.LongestStallMs();
}

// The writer alone: its stalls on a machine as busy as it is now.
void BM_WriterIdle(benchmark::State& state)
{
    MakeResident();
    CWriter writer;
    for (auto _ : state)
        std::this_thread::sleep_for(kPace);
    state.counters["writer_stall_ms"] = writer.LongestStallMs();
}

} // namespace

BENCHMARK(BM_WriterIdle)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_LoadNoScript)->Unit(benchmark::kMillisecond)->Iterations(50)->UseManualTime();
BENCHMARK(BM_LoadKeptScriptText)->Unit(benchmark::kMillisecond)->Iterations(50)->UseManualTime();
BENCHMARK(BM_LoadNewScriptText)->Unit(benchmark::kMillisecond)->Iterations(50)->UseManualTime();
BENCHMARK(BM_CopyOfTheProcess)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
