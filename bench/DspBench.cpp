// Stream functions and a stereo gain → level → peak meter chain per block,
// each reported beside a plain memcpy of the same block ("x_memcpy": time per
// block divided by the memcpy time measured in the same run).
#include <benchmark/benchmark.h>

#include "audio/dsp/core/CFilterProperties.h"
#include "audio/dsp/core/CSlopeMetadata.h"
#include "audio/dsp/filters/CGain.h"
#include "audio/dsp/filters/CLevel.h"
#include "audio/dsp/filters/CPeakMeter.h"
#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/dsp/streams/CAudioStream.h"
#include "audio/dsp/streams/CAudioStreams.h"
#include "audio/dsp/streams/StreamFunctions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace Velk::Audio::DSP;
using namespace Velk::Audio::DSP::Filters;

namespace {

constexpr int kChannels = 2;

struct CBuffers
{
    std::vector<std::vector<float>> data;
    std::vector<CAudioStream> streams;
    CAudioStreams list;
    explicit CBuffers(int n)
        : data(kChannels, std::vector<float>(size_t(n)))
    {
        for (int c = 0; c < kChannels; ++c) {
            for (int i = 0; i < n; ++i)
                data[size_t(c)][size_t(i)] = 0.5f * float(std::sin(0.01 * i + c));
            streams.emplace_back(data[size_t(c)].data(), n);
        }
        list.Set(streams.data(), kChannels, false);
    }
};

// Nanoseconds of one memcpy of a stereo block of n floats per channel.
double MemcpyNanoseconds(int n)
{
    static std::map<int, double> cache;
    auto it = cache.find(n);
    if (it != cache.end())
        return it->second;
    std::vector<float> src(size_t(n * kChannels), 0.25f), dst(size_t(n * kChannels));
    const int reps = std::max(1000, 4000000 / n);
    double ns = 1e300;
    // The best of a few trials: the machine may be busy.
    for (int trial = 0; trial < 7; ++trial) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < reps; ++r) {
            std::memcpy(dst.data(), src.data(), dst.size() * sizeof(float));
            benchmark::ClobberMemory();
        }
        const auto t1 = std::chrono::steady_clock::now();
        ns = std::min(ns, std::chrono::duration<double, std::nano>(t1 - t0).count() / reps);
    }
    cache[n] = ns;
    return ns;
}

template <class TBody>
void Measure(benchmark::State& state, TBody body)
{
    const int n = int(state.range(0));
    const double baseline = MemcpyNanoseconds(n);
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    const double total = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    state.counters["x_memcpy"] = total / double(state.iterations()) / baseline;
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

void BM_Memcpy(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<float> src(size_t(n * kChannels), 0.25f), dst(size_t(n * kChannels));
    Measure(state, [&] { std::memcpy(dst.data(), src.data(), dst.size() * sizeof(float)); });
}

void BM_CopyStreams(benchmark::State& state)
{
    const int n = int(state.range(0));
    CBuffers a(n), b(n);
    Measure(state, [&] { CopyStreams(a.list, b.list, n); });
}

void BM_AddStreams(benchmark::State& state)
{
    const int n = int(state.range(0));
    CBuffers a(n), b(n);
    Measure(state, [&] { AddStreams(a.list, b.list, n); });
}

void BM_CrossfadeStreams(benchmark::State& state)
{
    const int n = int(state.range(0));
    CBuffers a(n), b(n), out(n);
    float p = 0.0f;
    float step = 1.0f / float(n);
    Measure(state, [&] {
        if (!CrossfadeStreams(a.list, b.list, out.list, n, p, step))
            step = -step;
    });
}

void BM_StreamsContentLength(benchmark::State& state)
{
    const int n = int(state.range(0));
    CBuffers a(n);
    Measure(state, [&] { benchmark::DoNotOptimize(GetStreamsContentLength(a.list, 1e-6f)); });
}

// One filter with its property pair, ramped every block like the plug-in core.
struct CDriven
{
    IFilter& filter;
    CFilterPropertiesVariations pair;
    CDynamicParamsValues rise, fall;
    CDriven(IFilter& f, int n)
        : filter(f)
    {
        CFilterInitConfig config;
        config.loadDefaults = true;
        config.blockSize = n;
        filter.Init(48000.0, config);
        InitForFilter(pair, filter, 1);
        ComputeSlopeLimits(filter, 48000.0, rise, fall);
        CommitChanges(pair, true);
    }
    void Run(const IConstAudioStreams* in, IAudioStreams* out, int n)
    {
        ResetDirty(pair.GetCurrentSet());
        ComputeRamps(pair, n, &rise, &fall);
        CProcessBlock block;
        block.inputs = in;
        block.outputs = out;
        block.samplesCount = n;
        block.variations = &pair;
        block.hostFlag = 1;
        filter.Process(block);
        CommitChanges(pair, true);
    }
};

void BM_GainLevelMeterChain(benchmark::State& state)
{
    const int n = int(state.range(0));
    CGainSettings settings;
    settings.channels = kChannels;
    settings.minimum = -20.0;
    settings.maximum = 20.0;
    CGain gain(settings);
    CLevel level(kChannels);
    CPeakMeter meter(kChannels, -60.0, 0.0, 0.0, true, true);
    CDriven g(gain, n), l(level, n), m(meter, n);
    CBuffers in(n), out(n);
    CAudioStreams none;
    int block = 0;
    Measure(state, [&] {
        // A parameter move every few blocks keeps the ramps busy.
        if ((++block & 7) == 0) {
            g.pair.GetPendingSet().SetParam(0, (block & 8) ? -6.0 : 0.0);
            l.pair.GetPendingSet().SetParam(0, (block & 16) ? 80.0 : 100.0);
        }
        g.Run(&in.list, &out.list, n);
        l.Run(&out.list, &out.list, n);
        m.Run(&out.list, &none, n);
        meter.UpdateOutputParams();
    });
}

// One filter of the chain on its own, its parameter moving every 8th block.
template <class TMake>
void RunSingle(benchmark::State& state, TMake make, double a, double b)
{
    const int n = int(state.range(0));
    auto filter = make();
    CDriven d(*filter, n);
    CBuffers in(n), out(n);
    CAudioStreams none;
    const bool meter = filter->GetProcessInfo().GetOutputs().GetCount() == 0;
    int block = 0;
    Measure(state, [&] {
        if ((++block & 7) == 0 && filter->GetParams().GetCount() > 0)
            d.pair.GetPendingSet().SetParam(0, (block & 8) ? a : b);
        d.Run(&in.list, meter ? static_cast<IAudioStreams*>(&none) : &out.list, n);
    });
}

void BM_Gain(benchmark::State& state)
{
    RunSingle(state, [] {
        CGainSettings s;
        s.channels = kChannels;
        return std::unique_ptr<IFilter>(new CGain(s));
    }, -6.0, 0.0);
}

void BM_Level(benchmark::State& state)
{
    RunSingle(state, [] { return std::unique_ptr<IFilter>(new CLevel(kChannels)); }, 80.0, 100.0);
}

void BM_PeakMeter(benchmark::State& state)
{
    RunSingle(state, [] { return std::unique_ptr<IFilter>(new CPeakMeter(kChannels, -60.0, 0.0, 0.0, true, false)); },
              400.0, 400.0);
}

#define DSP_SIZES RangeMultiplier(2)->Range(32, 4096)
BENCHMARK(BM_Memcpy)->DSP_SIZES;
BENCHMARK(BM_CopyStreams)->DSP_SIZES;
BENCHMARK(BM_AddStreams)->DSP_SIZES;
BENCHMARK(BM_CrossfadeStreams)->DSP_SIZES;
BENCHMARK(BM_StreamsContentLength)->DSP_SIZES;
BENCHMARK(BM_Gain)->DSP_SIZES;
BENCHMARK(BM_Level)->DSP_SIZES;
BENCHMARK(BM_PeakMeter)->DSP_SIZES;
BENCHMARK(BM_GainLevelMeterChain)->DSP_SIZES;

} // namespace

BENCHMARK_MAIN();
