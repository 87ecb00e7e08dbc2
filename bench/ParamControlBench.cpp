// The model side of a knob drag against bare parameter writes, measured in
// the same run. Counter:
//   x_param_writes  CPU time of 1,000 drag steps through a param control
//                   (captured; each step maps a position to a value, writes
//                   it, and the parameter's change maps it back to the
//                   control's position, which raises its event) divided by
//                   1,000 SetValue calls of the same values on a parameter
//                   without listeners
#include "datamodel/capture/CCaptureParam.h"
#include "widgets/controls/CParamControl.h"
#include "bench/KnobDragSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

using namespace Velk::DataModel::Objects;
using Velk::DataModel::Controls::CParamControl;

namespace {

using namespace VelkBench;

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
    DescribeGain(probe);
    CParamControl mapping(&probe);
    std::vector<double> positions(kMoves), values(kMoves);
    for (int i = 0; i < kMoves; ++i) {
        positions[i] = 0.25 + DragTravel(i) / kPixelRange;
        values[i] = mapping.PositionToValue(positions[i]);
    }

    const double baseline = BareWritesSeconds(values);

    CCaptureParam param;
    DescribeGain(param);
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
