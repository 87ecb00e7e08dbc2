// The product-shaped filter chain behind its bypass manager, per block, in
// several scenarios. Counters:
//   load    CPU time of one block over the block's duration (1.0 = real time)
//   x_copy  CPU time of one block over one plain copy of the same block,
//           measured in the same run
// Each configuration reports mean, median, stddev and max over its repetitions.
#include "audio/dsp/bypass/CFilterBypassManager.h"
#include "audio/dsp/midi/CMIDIEvent.h"
#include "tests/dsp/DspChainTestSupport.h"
#include "tests/dsp/ProductChain.h"
#include "tests/dsp/TestFilters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

using namespace Velk::Audio::DSP;

namespace {

enum EScenario
{
    kSteady = 0,
    kAutomated,
    kSilent,
    kBypassedWithLatency,
    kHeavyMIDI,
};

const double kRates[] = {44100.0, 48000.0, 96000.0};

double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

class CEvents : public Velk::Audio::MIDI::IConstMIDIEvents
{
public:
    explicit CEvents(int count, int blockSize)
    {
        for (int i = 0; i < count; ++i)
            m_events.emplace_back(uint8_t(i % 2 ? 0x80 : 0x90), uint8_t(60 + i % 12), uint8_t(100),
                                  double(i * blockSize / std::max(count, 1)));
    }
    int32_t GetCount() const override { return int32_t(m_events.size()); }
    const Velk::Audio::MIDI::IConstMIDIEvent* GetAt(int32_t i) const override { return &m_events[size_t(i)]; }

private:
    std::vector<Velk::Audio::MIDI::CMIDIEvent> m_events;
};

// Seconds of one plain copy of every channel of a block.
double CopySeconds(DspChainTest::CBuffers& in, DspChainTest::CBuffers& out, int channels, int n)
{
    const int rounds = 2000;
    const double start = ThreadSeconds();
    for (int r = 0; r < rounds; ++r) {
        for (int c = 0; c < channels; ++c)
            std::memcpy(out.data[size_t(c)].data(), in.data[size_t(c)].data(), size_t(n) * sizeof(float));
        benchmark::ClobberMemory();
    }
    return (ThreadSeconds() - start) / rounds;
}

void BM_ProductChain(benchmark::State& state)
{
    const double rate = kRates[state.range(0)];
    const int n = int(state.range(1));
    const int channels = int(state.range(2));
    const auto scenario = EScenario(state.range(3));

    DspChainTest::CProductChain chain(channels);
    if (scenario == kBypassedWithLatency)
        chain.top.AddFilter(new DspChainTest::CDelayFilter(channels, channels, 256), true);
    VelkTest::CCoreDriver driver(chain.top, rate, n);
    CFilterBypassManager bypass;
    bypass.SetFadeTime(10.0);
    bypass.Init(&chain.top, rate, n);
    if (scenario == kBypassedWithLatency)
        bypass.SetBypass(true);

    DspChainTest::CBuffers in(channels, n, 0.25f), out(channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            in.at(c, i) = float((i * 7 + c) % 100) / 200.0f;
    CEvents midi(scenario == kHeavyMIDI ? 64 : 0, n);
    const int send = chain.FindParam("Send Gain");
    const double copy = CopySeconds(in, out, channels, n);

    int64_t block = 0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        if (scenario == kAutomated)
            driver.SetParam(send, (block % 2) ? -3.0 : -6.0);
        CProcessBlock b;
        b.inputs = &in.list;
        b.outputs = &out.list;
        b.samplesCount = n;
        b.variations = driver.Begin(n);
        b.midiInput = scenario == kHeavyMIDI ? &midi : nullptr;
        if (scenario == kSilent)
            bypass.ProcessSilentBlock(b);
        else
            bypass.Process(b);
        driver.End();
        benchmark::DoNotOptimize(out.data[0].data());
        ++block;
    }
    const double perBlock = (ThreadSeconds() - start) / double(std::max<int64_t>(block, 1));
    state.counters["load"] = perBlock / (double(n) / rate);
    state.counters["x_copy"] = copy > 0.0 ? perBlock / copy : 0.0;
    state.SetLabel(scenario == kSteady      ? "steady"
                   : scenario == kAutomated ? "automated"
                   : scenario == kSilent    ? "silent"
                   : scenario == kBypassedWithLatency ? "bypassed+latency"
                                                      : "heavy MIDI");
}

void Arguments(benchmark::internal::Benchmark* b)
{
    for (int64_t scenario = kSteady; scenario <= kHeavyMIDI; ++scenario)
        for (int64_t rate = 0; rate < 3; ++rate)
            for (int64_t block = 32; block <= 4096; block *= 2)
                for (int64_t channels : {2, 8})
                    b->Args({rate, block, channels, scenario});
}

} // namespace

// Repetitions give the median and the maximum of each counter over the runs.
BENCHMARK(BM_ProductChain)
    ->Apply(Arguments)
    ->ArgNames({"rate", "block", "ch", "scenario"})
    ->Repetitions(3)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
