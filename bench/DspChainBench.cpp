// The product-shaped filter chain behind its bypass manager, per block, in
// several scenarios, with the block's host flag as the plug-in core sets it while
// the host plays (1), so that the meters measure. Counters (see BenchRatio.h):
//   ns, base_ns, x_base  one block (with the core's commit around it) against one
//                        memcpy of every channel of the block, in alternating trials
//   load                 time of one block over the block's duration (1.0 = real time)
// Each configuration reports mean, median, stddev and max over its repetitions.
// BM_Meters runs the chain's three peak meters alone, BM_MeterFloor only the
// arithmetic they keep bit for bit: what the steady scenario's meter share can
// come down to. BM_MeterWork times the meters' share of the chain and one channel's
// floor side by side.
#include "audio/dsp/bypass/CFilterBypassManager.h"
#include "audio/dsp/filters/CPeakMeter.h"
#include "bench/BenchRatio.h"
#include "audio/dsp/midi/CMIDIEvent.h"
#include "tests/dsp/DspChainTestSupport.h"
#include "tests/dsp/ProductChain.h"
#include "tests/dsp/TestFilters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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
    kIdleMeters, // host flag 0: the meters skip their samples (the chain's fixed cost)
};

const double kRates[] = {44100.0, 48000.0, 96000.0};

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

// The input every benchmark here reads.
void FillInput(DspChainTest::CBuffers& in, int channels, int n)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            in.at(c, i) = float((i * 7 + c) % 100) / 200.0f;
}

// Times work against one memcpy of every channel of the block.
template <class W>
VelkBench::CRatio AgainstCopy(benchmark::State& state, const DspChainTest::CBuffers& in, int channels, int n, W work)
{
    DspChainTest::CBuffers copy(channels, n);
    auto baseline = [&] {
        for (int c = 0; c < channels; ++c)
            std::memcpy(copy.data[size_t(c)].data(), in.data[size_t(c)].data(), size_t(n) * sizeof(float));
    };
    return VelkBench::MeasureAgainst(state, work, baseline);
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
    FillInput(in, channels, n);
    CEvents midi(scenario == kHeavyMIDI ? 64 : 0, n);
    const int send = chain.FindParam("Send Gain");

    int64_t block = 0;
    auto work = [&] {
        if (scenario == kAutomated)
            driver.SetParam(send, (block % 2) ? -3.0 : -6.0);
        CProcessBlock b;
        b.inputs = &in.list;
        b.outputs = &out.list;
        b.samplesCount = n;
        b.hostFlag = scenario == kIdleMeters ? 0 : 1;
        b.variations = driver.Begin(n);
        b.midiInput = scenario == kHeavyMIDI ? &midi : nullptr;
        if (scenario == kSilent)
            bypass.ProcessSilentBlock(b);
        else
            bypass.Process(b);
        driver.End();
        benchmark::DoNotOptimize(out.data[0].data());
        ++block;
    };
    const VelkBench::CRatio r = AgainstCopy(state, in, channels, n, work);
    state.counters["load"] = r.ns * 1e-9 / (double(n) / rate);
    state.SetLabel(scenario == kSteady      ? "steady"
                   : scenario == kAutomated ? "automated"
                   : scenario == kSilent    ? "silent"
                   : scenario == kBypassedWithLatency ? "bypassed+latency"
                   : scenario == kHeavyMIDI           ? "heavy MIDI"
                                                      : "idle meters (host flag 0)");
}

// Both followers of two channels releasing over a block: only the arithmetic the
// meters keep bit for bit (sub, mul, add per sample per follower, in that order),
// the two channels' chains side by side.
// Out of line: inlined into the timing lambdas, GCC kept a level in memory, which put
// a store and a reload on every sample's chain and made the floor slower than the
// arithmetic it stands for.
template <int kChannels>
__attribute__((noinline)) void Release(double* peak, double* hold, const float* const* in, int n, double r, double hr)
{
    double p[kChannels], h[kChannels];
    for (int c = 0; c < kChannels; ++c) {
        p[c] = peak[c];
        h[c] = hold[c];
    }
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < kChannels; ++c) {
            const double x = std::fabs(double(in[c][i]));
            p[c] = (p[c] - x) * r + x;
            h[c] = (h[c] - p[c]) * hr + p[c];
        }
    for (int c = 0; c < kChannels; ++c) {
        peak[c] = p[c];
        hold[c] = h[c];
    }
}

// The meters' release per sample (their fall over 0.4 s) and the hold follower's.
struct CReleaseCoefficients
{
    double r, hr;
    explicit CReleaseCoefficients(double rate)
    {
        const double ln10 = 2.302585092994046;
        r = std::exp(-ln10 / (0.4 * rate));
        hr = std::exp(-ln10 * 15.0 * 0.05 / rate);
    }
};

// What the product chain's three stereo meters cost at the least with their
// arithmetic kept as it is: the floor of the steady scenario's meter share.
void BM_MeterFloor(benchmark::State& state)
{
    const double rate = kRates[state.range(0)];
    const int n = int(state.range(1));
    const int channels = int(state.range(2));
    DspChainTest::CBuffers in(channels, n);
    FillInput(in, channels, n);
    std::vector<const float*> samples;
    for (int c = 0; c < channels; ++c)
        samples.push_back(in.data[size_t(c)].data());
    const CReleaseCoefficients coefficients(rate);
    const double r = coefficients.r, hr = coefficients.hr;
    std::vector<double> peak(size_t(3 * channels), 0.5), hold(size_t(3 * channels), 0.5);
    auto work = [&] {
        for (int m = 0; m < 3; ++m) {
            int c = 0;
            for (; c + 2 <= channels; c += 2)
                Release<2>(&peak[size_t(m * channels + c)], &hold[size_t(m * channels + c)], &samples[size_t(c)],
                           n, r, hr);
            if (c < channels)
                Release<1>(&peak[size_t(m * channels + c)], &hold[size_t(m * channels + c)], &samples[size_t(c)],
                           n, r, hr);
        }
        benchmark::DoNotOptimize(peak.data());
        benchmark::DoNotOptimize(hold.data());
    };
    AgainstCopy(state, in, channels, n, work);
    state.SetLabel("3 meters' release arithmetic alone");
}

// One channel's release arithmetic alone: what all meters' channels measured side by
// side in one pass cost at the least, their chains being independent.
void BM_ChannelFloor(benchmark::State& state)
{
    const double rate = kRates[state.range(0)];
    const int n = int(state.range(1));
    const int channels = int(state.range(2));
    DspChainTest::CBuffers in(channels, n);
    FillInput(in, channels, n);
    const float* samples = in.data[0].data();
    const CReleaseCoefficients coefficients(rate);
    const double r = coefficients.r, hr = coefficients.hr;
    double peak = 0.5, hold = 0.5;
    auto work = [&] {
        Release<1>(&peak, &hold, &samples, n, r, hr);
        benchmark::DoNotOptimize(peak);
        benchmark::DoNotOptimize(hold);
    };
    AgainstCopy(state, in, channels, n, work);
    state.SetLabel("one channel's release arithmetic alone");
}

// The product chain's three meters alone, each run as the chain runs it (host flag 1),
// on their own or measuring together as in the chain, and idle (host flag 0: the
// meters' fixed cost, to subtract).
void BM_Meters(benchmark::State& state)
{
    const bool together = state.range(3) != 0;
    const int hostFlag = state.range(3) == 2 ? 0 : 1; // 2: together, idle (their fixed cost)
    const double rate = kRates[state.range(0)];
    const int n = int(state.range(1));
    const int channels = int(state.range(2));
    DspChainTest::CBuffers in(channels, n);
    FillInput(in, channels, n);
    DspChainTest::CBuffers none(0, 0);
    std::vector<std::unique_ptr<Filters::CPeakMeter>> meters;
    std::vector<std::unique_ptr<VelkTest::CCoreDriver>> drivers;
    for (int m = 0; m < 3; ++m) {
        meters.emplace_back(new Filters::CPeakMeter(channels, -60.0, 0.0, 0.0, true, true));
        drivers.emplace_back(new VelkTest::CCoreDriver(*meters.back(), rate, n));
    }
    if (together) {
        Filters::CPeakMeter* group[3] = {meters[0].get(), meters[1].get(), meters[2].get()};
        Filters::CPeakMeter::MeasureTogether(group, 3);
    }
    auto work = [&] {
        for (int m = 0; m < 3; ++m) {
            CProcessBlock b;
            b.inputs = &in.list;
            b.outputs = &none.list;
            b.samplesCount = n;
            b.hostFlag = hostFlag;
            b.variations = drivers[size_t(m)]->Begin(n);
            meters[size_t(m)]->Process(b);
            drivers[size_t(m)]->End();
        }
    };
    AgainstCopy(state, in, channels, n, work);
    state.SetLabel(!together ? "3 meters" : hostFlag ? "3 meters measuring together" : "3 meters together, idle");
}

// The product chain at one host flag, block after block, as BM_ProductChain runs it.
struct CChainRun
{
    DspChainTest::CProductChain chain;
    VelkTest::CCoreDriver driver;
    CFilterBypassManager bypass;
    DspChainTest::CBuffers in, out;
    int n;
    int hostFlag;

    CChainRun(double rate, int blockSize, int channels, int flag)
        : chain(channels), driver(chain.top, rate, blockSize), in(channels, blockSize, 0.25f),
          out(channels, blockSize), n(blockSize), hostFlag(flag)
    {
        bypass.SetFadeTime(10.0);
        bypass.Init(&chain.top, rate, n);
        FillInput(in, channels, n);
    }

    void Block()
    {
        CProcessBlock b;
        b.inputs = &in.list;
        b.outputs = &out.list;
        b.samplesCount = n;
        b.hostFlag = hostFlag;
        b.variations = driver.Begin(n);
        bypass.Process(b);
        driver.End();
        benchmark::DoNotOptimize(out.data[0].data());
    }
};

// The meters' share of the chain (steady minus idle meters, as BM_ProductChain's
// scenarios 0 and 5) against one channel's floor (as BM_ChannelFloor), the three timed
// in short trials one after the other so that each trio sees the same load. Counters
// are medians over the trios: steady_ns, idle_ns, floor_ns, meters_ns (of the trios'
// differences) and x_floor (of the trios' meters_ns / floor_ns).
void BM_MeterWork(benchmark::State& state)
{
    const double rate = kRates[state.range(0)];
    const int n = int(state.range(1));
    const int channels = int(state.range(2));
    CChainRun steady(rate, n, channels, 1), idle(rate, n, channels, 0);
    DspChainTest::CBuffers in(channels, n);
    FillInput(in, channels, n);
    const float* samples = in.data[0].data();
    const CReleaseCoefficients coefficients(rate);
    const double r = coefficients.r, hr = coefficients.hr;
    double peak = 0.5, hold = 0.5;
    auto work = [&] { steady.Block(); };
    auto base = [&] { idle.Block(); };
    auto floor = [&] {
        Release<1>(&peak, &hold, &samples, n, r, hr);
        benchmark::DoNotOptimize(peak);
        benchmark::DoNotOptimize(hold);
    };
    const int workCalls = VelkBench::CallsFor(work, 2e5);
    const int baseCalls = VelkBench::CallsFor(base, 2e5);
    const int floorCalls = VelkBench::CallsFor(floor, 2e5);
    std::vector<double> w, b, f, meters, ratio;
    for (auto _ : state) {
        w.push_back(VelkBench::TimeCalls(work, workCalls));
        b.push_back(VelkBench::TimeCalls(base, baseCalls));
        f.push_back(VelkBench::TimeCalls(floor, floorCalls));
        meters.push_back(w.back() - b.back());
        ratio.push_back(meters.back() / f.back());
    }
    state.counters["steady_ns"] = VelkBench::Median(w);
    state.counters["idle_ns"] = VelkBench::Median(b);
    state.counters["floor_ns"] = VelkBench::Median(f);
    state.counters["meters_ns"] = VelkBench::Median(meters);
    state.counters["x_floor"] = VelkBench::Median(ratio);
    state.SetLabel("3 meters in the chain / one channel's release arithmetic");
}

void Arguments(benchmark::internal::Benchmark* b)
{
    for (int64_t scenario = kSteady; scenario <= kIdleMeters; ++scenario)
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
    ->Iterations(9)
    ->Repetitions(3)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

void MeterArguments(benchmark::internal::Benchmark* b)
{
    for (int64_t block : {32, 64, 256, 1024})
        for (int64_t channels : {2, 8})
            b->Args({1, block, channels});
}

BENCHMARK(BM_MeterFloor)
    ->Apply(MeterArguments)
    ->ArgNames({"rate", "block", "ch"})
    ->Iterations(9)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ChannelFloor)
    ->Apply(MeterArguments)
    ->ArgNames({"rate", "block", "ch"})
    ->Iterations(9)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MeterWork)
    ->Args({0, 64, 2})
    ->Args({0, 64, 8})
    ->ArgNames({"rate", "block", "ch"})
    ->Iterations(201)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Meters)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int64_t together : {0, 1, 2})
            for (int64_t block : {32, 64, 256, 1024})
                for (int64_t channels : {2, 8})
                    b->Args({1, block, channels, together});
    })
    ->ArgNames({"rate", "block", "ch", "together"})
    ->Iterations(9)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
