// The model side of a knob drag against bare parameter writes, measured in
// the same run. Counter:
//   x_param_writes  CPU time of 1,000 drag steps through a param control
//                   (captured; each step maps a position to a value, writes
//                   it, and the parameter's change maps it back to the
//                   control's position, which raises its event) divided by
//                   1,000 SetValue calls of the same values on a parameter
//                   without listeners
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/widgets/controls/CParamControl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

using namespace Velk::DataModel::Objects;
using Velk::DataModel::Controls::CParamControl;

namespace {

constexpr int kMoves = 1000;
constexpr double kPixelRange = 60.0;

double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void Describe(CCaptureParam& param)
{
    CParamInfo& info = param.GetWritableInfo();
    info.SetMin(-60);
    info.SetMax(12);
    info.SetDefault(0);
}

class CCounter : public Velk::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

void BM_KnobDragRoundTrip(benchmark::State& state)
{
    // A drag up and down by one pixel per move, as positions and as values.
    CCaptureParam probe;
    Describe(probe);
    CParamControl mapping(&probe);
    std::vector<double> positions(kMoves), values(kMoves);
    for (int i = 0; i < kMoves; ++i) {
        positions[i] = 0.25 + ((i / 30) % 2 ? 30 - i % 30 : i % 30) / kPixelRange;
        values[i] = mapping.PositionToValue(positions[i]);
    }

    CCaptureParam bare;
    Describe(bare);
    double baseline = 0.0;
    for (int round = 0; round < 50; ++round) {
        const double start = ThreadSeconds();
        for (double v : values)
            bare.SetValue(v);
        const double seconds = ThreadSeconds() - start;
        baseline = round == 0 ? seconds : std::min(baseline, seconds);
    }

    CCaptureParam param;
    Describe(param);
    CParamControl control(&param);
    CCounter redraws;
    control.GetPositionChangedEvent().AddListener(&redraws);
    int64_t runs = 0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        control.BeginCapture();
        for (double p : positions)
            control.SetPosition(p);
        control.EndCapture();
        ++runs;
    }
    const double each = (ThreadSeconds() - start) / double(std::max<int64_t>(runs, 1));
    control.GetPositionChangedEvent().RemoveListener(&redraws);
    benchmark::DoNotOptimize(redraws.count);
    state.counters["x_param_writes"] = baseline > 0.0 ? each / baseline : 0.0;
}
BENCHMARK(BM_KnobDragRoundTrip);

} // namespace

BENCHMARK_MAIN();
