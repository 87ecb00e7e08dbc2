// Evaluation of a parsed formula tree against the same expression compiled as
// plain C++, per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "math/formula/FormulaBuilders.h"

namespace {

constexpr const char* kFormula = "if(x > 0.5, x^2, -x) + sin(x) * 0.5 - 3 * x / (1 + abs(x))";

double Plain(double x)
{
    const double branch = x > 0.5 ? std::pow(x, 2.0) : -x;
    return branch + std::sin(x) * 0.5 - 3.0 * x / (1.0 + std::fabs(x));
}

void BM_FormulaTree(benchmark::State& state)
{
    std::unique_ptr<Velk::Math::IFunction> f(BuildFunctionFormula(kFormula, "x"));
    if (!f) {
        state.SkipWithError("formula did not build");
        return;
    }
    double x = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f->Evaluate(x));
        x += 0.001;
        if (x > 1.0)
            x = 0.0;
    }
}
BENCHMARK(BM_FormulaTree);

void BM_PlainCpp(benchmark::State& state)
{
    double x = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Plain(x));
        x += 0.001;
        if (x > 1.0)
            x = 0.0;
    }
}
BENCHMARK(BM_PlainCpp);

void BM_FormulaParseAndBuild(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<Velk::Math::IFunction> f(BuildFunctionFormula(kFormula, "x"));
        benchmark::DoNotOptimize(f.get());
    }
}
BENCHMARK(BM_FormulaParseAndBuild);

} // namespace

BENCHMARK_MAIN();
