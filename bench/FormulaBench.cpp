// Evaluation of parsed formulas beside the same expressions compiled as C++ and
// evaluated by muparser (Debian libmuparser-dev, linked into this program only),
// on the same inputs in the same run; then parsing, with its heap use.
//
// After the usual Google Benchmark output a table gives, per expression, the time
// of one evaluation (the median over repetitions when there are several) and the
// ratios "x_cpp" (formula / the expression compiled inline into the loop),
// "x_cpp_call" (formula / the expression compiled as a function called through a
// pointer) and "x_muparser" (formula / muparser).
// Making a formula (parse, make, first evaluation) reports its time against
// muparser's SetExpr + first Eval ("make" table).
// Parsing reports its time against muparser's, and the bytes and blocks that one
// parse allocates (counted by this program's own malloc family).
// Formulas run as machine code where it can be made; VELK_FORMULA_JIT=0 in the
// environment measures the interpreter that runs elsewhere. A formula is compiled
// after VELK_FORMULA_JIT_AFTER evaluations (64 by default; 0 compiles when made).
#include <benchmark/benchmark.h>

#include <muParser.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "math/formula/FormulaBuilders.h"

// Heap use, counted while g_counting is set. The executable's malloc family wins
// over the C library's for every library in the process, the ANTLR runtime too.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<bool> g_counting{false};
std::atomic<size_t> g_blocks{0};
std::atomic<size_t> g_bytes{0};

void Count(size_t bytes)
{
    if (g_counting.load(std::memory_order_relaxed)) {
        g_blocks.fetch_add(1, std::memory_order_relaxed);
        g_bytes.fetch_add(bytes, std::memory_order_relaxed);
    }
}
} // namespace

extern "C" {
void* malloc(size_t size)
{
    Count(size);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    Count(count * size);
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size)
{
    Count(size);
    return __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }
}

namespace {

struct CExpression
{
    const char* name;
    const char* formula;   // our language
    const char* muparser;  // the same in muparser's
    double (*cpp)(double x, double y);
    bool twoVariables;
    bool arithmetic;  // + - * / only
};

constexpr CExpression kExpressions[] = {
    {"poly2", "x*x + 2*x + 1", "x*x + 2*x + 1", [](double x, double) { return x * x + 2 * x + 1; }, false, true},
    {"horner", "((2*x - 3)*x + 4)*x - 5", "((2*x - 3)*x + 4)*x - 5",
     [](double x, double) { return ((2 * x - 3) * x + 4) * x - 5; }, false, true},
    {"nested", "((x + 1) * (x - 2)) / ((x + 3) * (x - 4) + 10)", "((x + 1) * (x - 2)) / ((x + 3) * (x - 4) + 10)",
     [](double x, double) { return ((x + 1) * (x - 2)) / ((x + 3) * (x - 4) + 10); }, false, true},
    {"chain", "x + 1 - x * 2 + 3 / (x + 1) - 4 * x + 5 - x / 7", "x + 1 - x * 2 + 3 / (x + 1) - 4 * x + 5 - x / 7",
     [](double x, double) { return x + 1 - x * 2 + 3 / (x + 1) - 4 * x + 5 - x / 7; }, false, true},
    {"two_vars", "x * y + x / (y + 1) - y", "x * y + x / (y + 1) - y",
     [](double x, double y) { return x * y + x / (y + 1) - y; }, true, true},
    {"logic", "(x > 0.25 && x < 0.75) || x == 0.5", "(x > 0.25 && x < 0.75) || x == 0.5",
     [](double x, double) { return (x > 0.25 && x < 0.75) || x == 0.5 ? 1.0 : 0.0; }, false, false},
    {"if", "if(x > 0.5, x * 2, 1 - x)", "x > 0.5 ? x * 2 : 1 - x",
     [](double x, double) { return x > 0.5 ? x * 2 : 1 - x; }, false, false},
    {"minmax", "min(max(x * 3 - 1, 0), 1) + abs(x - 0.5)", "min(max(x * 3 - 1, 0), 1) + abs(x - 0.5)",
     [](double x, double) { return std::min(std::max(x * 3 - 1, 0.0), 1.0) + std::fabs(x - 0.5); }, false, false},
    {"pow", "x^2.5 - 2^x + 1", "x^2.5 - 2^x + 1",
     [](double x, double) { return std::pow(x, 2.5) - std::pow(2.0, x) + 1; }, false, false},
    {"sqrt", "sqrt(x*x + 1) - 1", "sqrt(x*x + 1) - 1", [](double x, double) { return std::sqrt(x * x + 1) - 1; },
     false, false},
    {"trig", "sin(x) * cos(x) + tan(x / 4)", "sin(x) * cos(x) + tan(x / 4)",
     [](double x, double) { return std::sin(x) * std::cos(x) + std::tan(x / 4); }, false, false},
    {"exp_log", "exp(-x) * log(x + 1)", "exp(-x) * ln(x + 1)",
     [](double x, double) { return std::exp(-x) * std::log(x + 1); }, false, false},
    {"dB", "20 * log(x) / log(10)", "20 * ln(x) / ln(10)",
     [](double x, double) { return 20 * std::log(x) / std::log(10.0); }, false, false},
    {"gain", "10^(x / 20)", "10^(x / 20)", [](double x, double) { return std::pow(10.0, x / 20); }, false, false},
    // Outside the set: muparser computes small integer powers by multiplying, a
    // different result from pow's, which formulas keep bit for bit.
    {"pow_int", "3*x^3 - 2*x^2 + x - 1", "3*x^3 - 2*x^2 + x - 1",
     [](double x, double) { return 3 * std::pow(x, 3.0) - 2 * std::pow(x, 2.0) + x - 1; }, false, false},
    // The floor of any curve: one call through the interface.
    {"identity", "x", "x", [](double x, double) { return x; }, false, false},
};

constexpr size_t kInputCount = 1024;

const std::vector<double>& Inputs()
{
    static const std::vector<double> inputs = [] {
        std::mt19937 random(7u);
        std::uniform_real_distribution<double> values(0.05, 1.05);
        std::vector<double> v(kInputCount);
        for (double& x : v)
            x = values(random);
        return v;
    }();
    return inputs;
}

template <class F>
void Loop(benchmark::State& state, F evaluate)
{
    const double* xs = Inputs().data();
    size_t i = 0;
    for (auto _ : state) {
        const double x = xs[i % kInputCount];
        const double y = xs[(i + 7) % kInputCount];
        benchmark::DoNotOptimize(evaluate(x, y));
        ++i;
    }
}

void Formula(benchmark::State& state, const CExpression& e)
{
    if (e.twoVariables) {
        std::unique_ptr<Velk::Math::TIParametrizedFunction<Velk::Math::IBinaryFunction>> f(
            BuildParametrizedBinaryFunctionFormula(e.formula));
        if (!f)
            return state.SkipWithError("formula did not build");
        const Velk::Math::IBinaryFunction* surface = f->GetFunction();
        Loop(state, [surface](double x, double y) { return surface->Evaluate(x, y); });
    } else {
        std::unique_ptr<Velk::Math::IFunction> f(BuildFunctionFormula(e.formula, "x"));
        if (!f)
            return state.SkipWithError("formula did not build");
        const Velk::Math::IFunction* curve = f.get();
        Loop(state, [curve](double x, double) { return curve->Evaluate(x); });
    }
}

// The expression compiled inline into the loop.
template <size_t I>
void Cpp(benchmark::State& state)
{
    Loop(state, [](double x, double y) { return kExpressions[I].cpp(x, y); });
}

template <size_t... I>
void RegisterCpp(std::index_sequence<I...>)
{
    (benchmark::RegisterBenchmark(("cpp/" + std::string(kExpressions[I].name)).c_str(), Cpp<I>), ...);
}

// The expression compiled as a function and called through a pointer, as a curve is.
void CppCall(benchmark::State& state, const CExpression& e)
{
    double (*cpp)(double, double) = e.cpp;
    benchmark::DoNotOptimize(cpp);
    Loop(state, [cpp](double x, double y) { return cpp(x, y); });
}

void MuParser(benchmark::State& state, const CExpression& e)
{
    double x = 0.0;
    double y = 0.0;
    mu::Parser parser;
    try {
        parser.DefineVar("x", &x);
        parser.DefineVar("y", &y);
        parser.SetExpr(e.muparser);
        parser.Eval();
    } catch (const mu::Parser::exception_type& error) {
        return state.SkipWithError(error.GetMsg().c_str());
    }
    Loop(state, [&](double xv, double yv) {
        x = xv;
        y = yv;
        return parser.Eval();
    });
}

// The three agree on every input (muparser up to its own rounding).
void CheckResults()
{
    for (const CExpression& e : kExpressions) {
        std::unique_ptr<Velk::Math::IFunction> f(e.twoVariables ? nullptr : BuildFunctionFormula(e.formula, "x"));
        std::unique_ptr<Velk::Math::TIParametrizedFunction<Velk::Math::IBinaryFunction>> s(
            e.twoVariables ? BuildParametrizedBinaryFunctionFormula(e.formula) : nullptr);
        double x = 0.0;
        double y = 0.0;
        mu::Parser parser;
        parser.DefineVar("x", &x);
        parser.DefineVar("y", &y);
        parser.SetExpr(e.muparser);
        for (size_t i = 0; i < kInputCount; i += 37) {
            x = Inputs()[i];
            y = Inputs()[(i + 7) % kInputCount];
            const double ours = f ? f->Evaluate(x) : s->GetFunction()->Evaluate(x, y);
            const double cpp = e.cpp(x, y);
            const double mu = parser.Eval();
            if (std::fabs(ours - cpp) > 1e-12 * std::max(1.0, std::fabs(cpp)) ||
                std::fabs(ours - mu) > 1e-9 * std::max(1.0, std::fabs(mu)))
                std::fprintf(stderr, "%s differs at %g: %.17g, C++ %.17g, muparser %.17g\n", e.name, x, ours, cpp, mu);
        }
    }
}

// Parsing: a formula of n terms, timed and with its heap use.
std::string Terms(int n)
{
    std::string text = "x";
    for (int i = 1; i < n; ++i)
        text += i % 3 == 0 ? " * 0.5" : i % 3 == 1 ? " + sin(x)" : " - 2";
    return text;
}

void ParseFormula(benchmark::State& state)
{
    const std::string text = Terms(static_cast<int>(state.range(0)));
    g_blocks = 0;
    g_bytes = 0;
    g_counting = true;
    delete BuildFunctionFormula(text.c_str(), "x");
    g_counting = false;
    state.counters["bytes"] = static_cast<double>(g_bytes.load());
    state.counters["blocks"] = static_cast<double>(g_blocks.load());
    for (auto _ : state) {
        std::unique_ptr<Velk::Math::IFunction> f(BuildFunctionFormula(text.c_str(), "x"));
        benchmark::DoNotOptimize(f.get());
    }
}

void ParseMuParser(benchmark::State& state)
{
    std::string text = Terms(static_cast<int>(state.range(0)));
    double x = 0.5;
    for (auto _ : state) {
        mu::Parser parser;
        parser.DefineVar("x", &x);
        parser.SetExpr(text);
        benchmark::DoNotOptimize(parser.Eval());
    }
}

// Building a formula as a skin does for a one-shot value (parse, make, one
// evaluation), against muparser's SetExpr + first Eval on a parser made once.
struct COneShot
{
    const char* name;
    const char* formula;
    const char* muparser;
};

constexpr COneShot kOneShots[] = {
    {"skin_scale", "x * 100 - 50", "x * 100 - 50"},
    {"skin_clamp", "min(1, max(0, (x - 0.2) / 0.6))", "min(1, max(0, (x - 0.2) / 0.6))"},
    {"skin_db", "20 * log(x + 0.001) / log(10)", "20 * ln(x + 0.001) / ln(10)"},
};

void MakeFormula(benchmark::State& state, std::string formula, bool twoVariables)
{
    const double* xs = Inputs().data();
    size_t i = 0;
    for (auto _ : state) {
        const double x = xs[i++ % kInputCount];
        if (twoVariables) {
            std::unique_ptr<Velk::Math::TIParametrizedFunction<Velk::Math::IBinaryFunction>> f(
                BuildParametrizedBinaryFunctionFormula(formula.c_str()));
            benchmark::DoNotOptimize(f->GetFunction()->Evaluate(x, 0.5));
        } else {
            std::unique_ptr<Velk::Math::IFunction> f(BuildFunctionFormula(formula.c_str(), "x"));
            benchmark::DoNotOptimize(f->Evaluate(x));
        }
    }
}

void MakeMuParser(benchmark::State& state, std::string formula)
{
    double x = 0.0;
    double y = 0.5;
    mu::Parser parser;
    parser.DefineVar("x", &x);
    parser.DefineVar("y", &y);
    const double* xs = Inputs().data();
    size_t i = 0;
    for (auto _ : state) {
        x = xs[i++ % kInputCount];
        parser.SetExpr(formula);
        benchmark::DoNotOptimize(parser.Eval());
    }
}

// Collects the time of each run (the median when repeated) and prints the ratios.
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
                m_times[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                    run.GetAdjustedCPUTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-10s %8s %8s %8s %8s %7s %10s %11s\n", "expression", "formula", "C++", "C++ call", "muparser",
                    "x_cpp", "x_cpp_call", "x_muparser");
        for (const CExpression& e : kExpressions) {
            const std::string name(e.name);
            const double ours = Time("formula/" + name);
            const double cpp = Time("cpp/" + name);
            const double call = Time("cpp_call/" + name);
            const double mu = Time("muparser/" + name);
            std::printf("%-10s %8.2f %8.2f %8.2f %8.2f %7.2f %10.2f %11.2f%s\n", e.name, ours, cpp, call, mu, ours / cpp,
                        ours / call, ours / mu, e.arithmetic ? "  (arithmetic)" : "");
        }
        std::printf("(ns per evaluation)\n");
        std::printf("\n%-10s %12s %12s %11s\n", "make", "formula ns", "muparser ns", "x_muparser");
        auto makeRow = [&](const std::string& name) {
            const double ours = Time("make/formula/" + name);
            const double mu = Time("make/muparser/" + name);
            std::printf("%-10s %12.0f %12.0f %11.2f\n", name.c_str(), ours, mu, ours / mu);
        };
        for (const CExpression& e : kExpressions)
            makeRow(e.name);
        for (const COneShot& e : kOneShots)
            makeRow(e.name);
        std::printf("(parse + make + first evaluation, against SetExpr + first Eval)\n");
        std::printf("\n%-10s %12s %12s %11s\n", "parse", "formula ns", "muparser ns", "x_muparser");
        for (const char* n : {"1", "10", "100", "1000"}) {
            const double ours = Time(std::string("parse/formula/") + n);
            const double mu = Time(std::string("parse/muparser/") + n);
            std::printf("%-10s %12.0f %12.0f %11.2f\n", (std::string(n) + " terms").c_str(), ours, mu, ours / mu);
        }
    }

private:
    double Time(const std::string& name) const
    {
        const auto it = m_times.find(name);
        return it == m_times.end() ? std::nan("") : it->second;
    }

    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    CheckResults();
    for (const CExpression& e : kExpressions) {
        const std::string name(e.name);
        benchmark::RegisterBenchmark(("formula/" + name).c_str(), Formula, e);
        benchmark::RegisterBenchmark(("cpp_call/" + name).c_str(), CppCall, e);
        benchmark::RegisterBenchmark(("muparser/" + name).c_str(), MuParser, e);
    }
    RegisterCpp(std::make_index_sequence<std::size(kExpressions)>());
    for (const CExpression& e : kExpressions) {
        benchmark::RegisterBenchmark(("make/formula/" + std::string(e.name)).c_str(), MakeFormula,
                                     std::string(e.formula), e.twoVariables);
        benchmark::RegisterBenchmark(("make/muparser/" + std::string(e.name)).c_str(), MakeMuParser,
                                     std::string(e.muparser));
    }
    for (const COneShot& e : kOneShots) {
        benchmark::RegisterBenchmark(("make/formula/" + std::string(e.name)).c_str(), MakeFormula,
                                     std::string(e.formula), false);
        benchmark::RegisterBenchmark(("make/muparser/" + std::string(e.name)).c_str(), MakeMuParser,
                                     std::string(e.muparser));
    }
    benchmark::RegisterBenchmark("parse/formula", ParseFormula)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);
    benchmark::RegisterBenchmark("parse/muparser", ParseMuParser)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
