// Building a model file against reading the same file in one run (see
// BenchRatio.h for the counters):
//   BuildVsPreprocess  a generated MODEL of 2,000 PARAMs, 2,000 PARAM_LINKs
//                      and 200 FORMULA_PARAMs, built as velk-host builds it
//                      (the pre-parse pass, the parse, the build; the models
//                      are destroyed outside the timing), against the skin
//                      parser reading the same file with no element handler
//   Scaling            that build against the build of a tenth of it
//                      ("x_base" near 10 is linear)
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/model/CSkinModel.h"
#include "appengine/parser/CSkinParser.h"
#include "bench/BenchClock.h"
#include "bench/BenchRatio.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A model file in its own folder: `params` parameters, as many links (each
// from one of the first half to one of the second half, so that no link
// feeds another) and a formula per ten parameters.
class CGeneratedModel
{
public:
    explicit CGeneratedModel(int params)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velk-model-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
        const int half = params / 2;
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MODEL id=\"bench\">\n";
        for (int i = 0; i < params; ++i)
            text += "  <PARAM id=\"p" + std::to_string(i) + "\" min=\"0\" max=\"10\" default=\"1\" unit=\"dB\"/>\n";
        for (int i = 0; i < params; ++i)
            text += "  <PARAM_LINK from=\"p" + std::to_string(i % half) + "\" to=\"p" +
                    std::to_string(half + (i * 7) % half) + "\"/>\n";
        for (int i = 0; i < params / 10; ++i)
            text += "  <FORMULA_PARAM id=\"f" + std::to_string(i) + "\" formula=\"p" + std::to_string(i) + "*2+p" +
                    std::to_string(i + 1) + "\" max=\"100\"/>\n";
        text += "</MODEL>\n";
        std::ofstream(m_folder + "/model.xml") << text;
    }
    ~CGeneratedModel()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string File() const { return m_folder + "/model.xml"; }

private:
    std::string m_folder;
};

// Everything in the file is in use, as the parameters of a product's model
// are (the links and formulas name every one).
bool Build(const std::string& file)
{
    Velk::AppEngine::CSkinParser parser(nullptr);
    Velk::AppEngine::CSkinModel model(nullptr, nullptr);
    Velk::AppEngine::CSkinModelFactory factory(nullptr, &parser, &model);
    return factory.ParseModelFile(file.c_str(), true);
}

// A built model with what built it.
struct SBuilt
{
    explicit SBuilt(const std::string& file)
        : parser(nullptr)
        , model(nullptr, nullptr)
    {
        Velk::AppEngine::CSkinModelFactory factory(nullptr, &parser, &model);
        built = factory.ParseModelFile(file.c_str(), true);
    }
    Velk::AppEngine::CSkinParser parser;
    Velk::AppEngine::CSkinModel model;
    bool built = false;
};

bool Preprocess(Velk::AppEngine::CSkinParser& parser, const std::string& file)
{
    return parser.ParseFile(file.c_str());
}

void BuildVsPreprocess(benchmark::State& state)
{
    const CGeneratedModel model(2000);
    const std::string file = model.File();
    Velk::AppEngine::CSkinParser parser(nullptr);
    parser.ReportUnknownTags = false;
    parser.SetRootElement("MODEL");
    if (!SBuilt(file).built)
        state.SkipWithError("the generated model does not build");
    constexpr int kBuilds = 4;
    auto preprocess = [&] { Preprocess(parser, file); };
    const int baseCalls = VelkBench::CallsFor(preprocess, 2e7);
    std::vector<double> work, base;
    for (auto _ : state) {
        base.push_back(VelkBench::TimeCalls(preprocess, baseCalls));
        std::vector<std::unique_ptr<SBuilt>> built;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBuilds; ++i)
            built.push_back(std::make_unique<SBuilt>(file));
        const auto t1 = std::chrono::steady_clock::now();
        work.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / kBuilds);
    }
    const double ns = VelkBench::Median(work);
    const double baseNs = VelkBench::Median(base);
    state.counters["ns"] = ns;
    state.counters["base_ns"] = baseNs;
    state.counters["x_base"] = baseNs > 0 ? ns / baseNs : 0.0;
    state.counters["elements"] = 2000 + 2000 + 200;
}

void Scaling(benchmark::State& state)
{
    const CGeneratedModel small(200);
    const CGeneratedModel large(2000);
    const std::string smallFile = small.File();
    const std::string largeFile = large.File();
    VelkBench::MeasureAgainst(state, [&] { Build(largeFile); }, [&] { Build(smallFile); });
    // The same on the thread's CPU clock, which a loaded machine disturbs less.
    std::vector<double> largeCpu, smallCpu;
    for (int trial = 0; trial < 9; ++trial) {
        smallCpu.push_back(VelkBench::SecondsPerRun(5, [&] { Build(smallFile); }));
        largeCpu.push_back(VelkBench::SecondsPerRun(1, [&] { Build(largeFile); }));
    }
    state.counters["cpu_x_base"] = VelkBench::Median(largeCpu) / VelkBench::Median(smallCpu);
}

} // namespace

BENCHMARK(BuildVsPreprocess)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(Scaling)->Iterations(9)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
