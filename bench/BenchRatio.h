#pragma once

// Times a piece of work against its plain baseline in alternating trials of
// one benchmark run, so that both see the same machine load. Each iteration of
// the benchmark's loop is one trial of each; the counters are medians:
//   ns        nanoseconds of one call of the work
//   base_ns   nanoseconds of one call of the baseline
//   x_base    ns / base_ns: the work as a multiple of its baseline
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace VelkBench {

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// Nanoseconds per call of f over `calls` calls.
template <class F>
double TimeCalls(F& f, int calls)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
        f();
        benchmark::ClobberMemory();
    }
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / calls;
}

// Calls per trial so that one trial of f takes about `targetNs`.
template <class F>
int CallsFor(F& f, double targetNs)
{
    f(); // warm caches and first-use allocations
    const double once = std::max(TimeCalls(f, 3), 1.0);
    return std::max(1, int(targetNs / once));
}

struct CRatio
{
    double ns = 0.0;
    double baseNs = 0.0;
    double Ratio() const { return baseNs > 0.0 ? ns / baseNs : 0.0; }
};

// One trial of work and of baseline per loop iteration; sets the counters and
// returns the medians. prefix names the counters when a benchmark reports
// more than one pair.
template <class W, class B>
CRatio MeasureAgainst(benchmark::State& state, W work, B baseline, const std::string& prefix = "")
{
    const int workCalls = CallsFor(work, 2e6);
    const int baseCalls = CallsFor(baseline, 2e6);
    std::vector<double> w, b;
    for (auto _ : state) {
        b.push_back(TimeCalls(baseline, baseCalls));
        w.push_back(TimeCalls(work, workCalls));
    }
    CRatio r {Median(w), Median(b)};
    state.counters[prefix + "ns"] = r.ns;
    state.counters[prefix + "base_ns"] = r.baseNs;
    state.counters[prefix + "x_base"] = r.Ratio();
    return r;
}

} // namespace VelkBench
