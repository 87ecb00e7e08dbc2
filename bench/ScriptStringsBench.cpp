// A script's split of a text into many strings and its sort of them, against
// the same work in plain C++ (a split into a vector of strings by
// std::string_view::find, std::sort), measured in the same run. The counters
// x_base are the script's calls as multiples of their baselines.
#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "script/engine/CASEngine.h"

#include <angelscript.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// count words of 1 to 12 letters, each followed by a comma but the last.
std::string MakeWords(size_t count)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(1, 12);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string text;
    text.reserve(count * 8);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        for (int n = length(random); n > 0; --n)
            text += char(letter(random));
    }
    return text;
}

std::vector<std::string> SplitPlain(const std::string& text)
{
    std::vector<std::string> parts;
    const std::string_view whole(text);
    size_t from = 0;
    for (size_t at = whole.find(','); at != std::string_view::npos; at = whole.find(',', from)) {
        parts.emplace_back(whole.substr(from, at - from));
        from = at + 1;
    }
    parts.emplace_back(whole.substr(from));
    return parts;
}

// An engine whose script splits "input" and sorts the parts.
class CScriptWords
{
public:
    explicit CScriptWords(size_t count)
        : input(MakeWords(count))
    {
        m_engine.Init(nullptr, true, false);
        asEngine()->RegisterGlobalProperty("string input", &input);
        m_engine.AddScriptCode("bench", R"(
            uint parts = 0;
            void Split() { array<string>@ a = input.split(","); parts = a.length(); }
            void SplitSort() { array<string>@ a = input.split(","); a.sortAsc(); parts = a.length(); }
        )", nullptr, 0);
        m_engine.BuildScripts(nullptr);
        m_context = asEngine()->CreateContext();
    }
    ~CScriptWords()
    {
        if (m_context)
            m_context->Release();
    }

    bool Run(const char* function)
    {
        AngelScript::asIScriptFunction* f = m_engine.GetModule()->GetFunctionByName(function);
        return f && m_context->Prepare(f) >= 0 && m_context->Execute() == AngelScript::asEXECUTION_FINISHED;
    }
    AngelScript::asIScriptEngine* asEngine() const { return m_engine.GetEngine(); }

    std::string input;

private:
    Velk::AngelScriptEngine::CASEngine m_engine;
    AngelScript::asIScriptContext* m_context = nullptr;
};

void BM_ScriptSplit(benchmark::State& state)
{
    CScriptWords words(size_t(state.range(0)));
    if (!words.Run("Split")) {
        state.SkipWithError("script failed");
        return;
    }
    VelkBench::MeasureAgainst(
        state, [&] { words.Run("Split"); },
        [&] {
            auto parts = SplitPlain(words.input);
            benchmark::DoNotOptimize(parts.data());
        });
}
BENCHMARK(BM_ScriptSplit)->Arg(1 << 20)->Arg(5200000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The split and the sort together against the same in C++: the sort's share
// is the difference from the split above.
void BM_ScriptSplitSortAsc(benchmark::State& state)
{
    CScriptWords words(size_t(state.range(0)));
    if (!words.Run("SplitSort")) {
        state.SkipWithError("script failed");
        return;
    }
    VelkBench::MeasureAgainst(
        state, [&] { words.Run("SplitSort"); },
        [&] {
            auto parts = SplitPlain(words.input);
            std::sort(parts.begin(), parts.end());
            benchmark::DoNotOptimize(parts.data());
        });
}
BENCHMARK(BM_ScriptSplitSortAsc)->Arg(1 << 20)->Arg(5200000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
