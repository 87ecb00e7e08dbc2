// The product core per block against the same product-shaped chain driven
// directly behind its bypass manager (what the core wraps), in one run:
//   ns, base_ns, x_base  one core block against one directly driven block
// Scenarios: "steady" (no MIDI), "CC" (16 control changes per block, half of
// them mapped to Send Gain through the settings snapshot), "GUI edits" (a
// parameter written between blocks, as a skin or automation does).
#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/aggregate/ProductShapedChain.h"
#include "audio/dsp/bypass/CFilterBypassManager.h"
#include "audio/dsp/midi/CMIDIEvent.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "bench/BenchRatio.h"
#include "tests/dsp/DspChainTestSupport.h"
#include "tests/dsp/TestFilters.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

using namespace Velk::Audio::DSP;
using Velk::Audio::Plugin::CAudioPluginInternalsBase;

namespace {

void BM_PluginCore(benchmark::State& state)
{
    // The core reads the user's settings at start: none here.
    setenv("XDG_DATA_HOME", "/nonexistent/velk-bench/data", 1);
    setenv("XDG_DOCUMENTS_DIR", "/nonexistent/velk-bench/documents", 1);
    const int n = int(state.range(0));
    const int scenario = int(state.range(1));
    const int channels = 2;
    const double rate = 48000.0;

    auto* built = new CFilterChain(5);
    BuildProductShapedChain(*built, channels);
    CAudioPluginInternalsBase core(built, rate, n);
    auto& setting = *core.GetMIDIController().GetInputCCSettings().GetAt(1);
    setting.SetChannel(1);
    setting.SetNumber(7);
    setting.SetMin(-60.0);
    setting.SetMax(0.0);
    setting.SetMIDIEnabled(true);

    CFilterChain direct(5);
    BuildProductShapedChain(direct, channels);
    VelkTest::CCoreDriver driver(direct, rate, n);
    CFilterBypassManager bypass;
    bypass.SetFadeTime(10.0);
    bypass.Init(&direct, rate, n);

    DspChainTest::CBuffers in(channels, n, 0.25f), out(channels, n), out2(channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            in.at(c, i) = float((i * 7 + c) % 100) / 200.0f;
    std::vector<Velk::Audio::MIDI::CMIDIEvent> events;
    if (scenario == 1)
        for (int i = 0; i < 16; ++i)
            events.emplace_back(uint8_t(0xB0), uint8_t(i % 2 ? 7 : 8), uint8_t(i * 8), double(i * n / 16));
    const float* inputs[2] = {in.data[0].data(), in.data[1].data()};
    float* outputs[2] = {out.data[0].data(), out.data[1].data()};

    int64_t block = 0;
    auto work = [&] {
        if (scenario == 2)
            core.GetInputParam(1).SetValue((block % 2) ? -3.0 : -6.0);
        core.Process(inputs, outputs, n, events.empty() ? nullptr : events.data(), int(events.size()));
        benchmark::DoNotOptimize(out.data[0].data());
        ++block;
    };
    auto baseline = [&] {
        if (scenario == 2)
            driver.SetParam(1, (block % 2) ? -3.0 : -6.0);
        CProcessBlock b;
        b.inputs = &in.list;
        b.outputs = &out2.list;
        b.samplesCount = n;
        b.hostFlag = 1;
        b.variations = driver.Begin(n);
        bypass.Process(b);
        driver.End();
        direct.UpdateOutputParams();
        benchmark::DoNotOptimize(out2.data[0].data());
    };
    VelkBench::MeasureAgainst(state, work, baseline);
    state.SetLabel(scenario == 0 ? "steady" : scenario == 1 ? "CC" : "GUI edits");
}

BENCHMARK(BM_PluginCore)
    ->ArgsProduct({{64, 512}, {0, 1, 2}})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
