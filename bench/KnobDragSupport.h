#pragma once

// What the knob-drag benchmarks share: the thread's CPU clock, the dragged
// parameter, the drag's path and its baseline of bare parameter writes.
#include "bench/BenchClock.h"
#include "datamodel/capture/CCaptureParam.h"

#include <algorithm>
#include <vector>

namespace VelkBench {

inline constexpr int kMoves = 1000;
inline constexpr double kPixelRange = 60.0;

// A gain from -60 to 12 with its default at 0.
inline void DescribeGain(Velk::DataModel::Objects::CCaptureParam& param)
{
    Velk::DataModel::Objects::CParamInfo& info = param.GetWritableInfo();
    info.SetMin(-60);
    info.SetMax(12);
    info.SetDefault(0);
}

// Pixels travelled up at a move: one per move up to 30, then down again.
inline int DragTravel(int move)
{
    return (move / 30) % 2 ? 30 - move % 30 : move % 30;
}

// The best of 50 runs of the values written to a parameter without listeners.
inline double BareWritesSeconds(const std::vector<double>& values)
{
    Velk::DataModel::Objects::CCaptureParam bare;
    DescribeGain(bare);
    double best = 0.0;
    for (int round = 0; round < 50; ++round) {
        const double start = ThreadSeconds();
        for (double v : values)
            bare.SetValue(v);
        const double seconds = ThreadSeconds() - start;
        best = round == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

} // namespace VelkBench
