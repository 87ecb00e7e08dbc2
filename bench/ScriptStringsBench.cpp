// A script's split of a text into many strings and its sort of them, against
// the same work in plain C++ (a split into a vector of strings by
// std::string_view::find, std::sort), measured in the same run. The counters
// x_base are the script's calls as multiples of their baselines.
// Below them, a script's == and find over small arrays (eight elements:
// values, handles to small arrays, strings, a script class with opEquals),
// each counted as a long call's steps, against the same loop calling
// length() on the arrays: x_base is one comparison as a multiple of a plain
// registered call.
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

class CScriptArrays
{
public:
    CScriptArrays()
    {
        m_engine.Init(nullptr, true, false);
        m_engine.AddScriptCode("bench", R"(
            array<int> ints = {1, 2, 3, 4, 5, 6, 7, 8};
            array<int> otherInts = {1, 2, 3, 4, 5, 6, 7, 8};
            array<array<int>@> handles;
            array<array<int>@> otherHandles;
            array<string> texts = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
            array<string> otherTexts = texts;
            class Item { int v; Item(int v) { this.v = v; } bool opEquals(const Item&in o) const { return v == o.v; } }
            array<Item@> items;
            void Make() {
                for (int i = 0; i < 8; i++) {
                    handles.insertLast(array<int> = {i, 1, 2, 3, 4, 5, 6, 7});
                    otherHandles.insertLast(array<int> = {i, 1, 2, 3, 4, 5, 6, 7});
                    items.insertLast(Item(i));
                }
            }
            int Plain(int n) { int r = 0; for (int i = 0; i < n; i++) if (ints.length() == otherInts.length()) r++; return r; }
            int EqualInts(int n) { int r = 0; for (int i = 0; i < n; i++) if (ints == otherInts) r++; return r; }
            int FindInt(int n) { int r = 0; for (int i = 0; i < n; i++) r += ints.find(8); return r; }
            int EqualHandles(int n) { int r = 0; for (int i = 0; i < n; i++) if (handles == otherHandles) r++; return r; }
            int FindHandle(int n) { int r = 0; for (int i = 0; i < n; i++) r += handles.find(otherHandles[7]); return r; }
            int EqualTexts(int n) { int r = 0; for (int i = 0; i < n; i++) if (texts == otherTexts) r++; return r; }
            int FindItem(int n) { Item probe(7); int r = 0; for (int i = 0; i < n; i++) r += items.find(probe); return r; }
        )", nullptr, 0);
        m_engine.BuildScripts(nullptr);
        m_context = m_engine.GetEngine()->CreateContext();
        Run("Make", 0);
    }
    ~CScriptArrays()
    {
        if (m_context)
            m_context->Release();
    }

    // The function's result for n rounds; -1 when it did not finish.
    int Run(const char* function, int n)
    {
        AngelScript::asIScriptFunction* f = m_engine.GetModule()->GetFunctionByName(function);
        if (!f || m_context->Prepare(f) < 0)
            return -1;
        if (f->GetParamCount() == 1)
            m_context->SetArgDWord(0, AngelScript::asDWORD(n));
        if (m_context->Execute() != AngelScript::asEXECUTION_FINISHED)
            return -1;
        return int(m_context->GetReturnDWord());
    }

private:
    Velk::AngelScriptEngine::CASEngine m_engine;
    AngelScript::asIScriptContext* m_context = nullptr;
};

constexpr int kRounds = 1000;

void Compare(benchmark::State& state, const char* function, int expected)
{
    CScriptArrays arrays;
    if (arrays.Run(function, kRounds) != expected || arrays.Run("Plain", kRounds) != kRounds) {
        state.SkipWithError("script failed");
        return;
    }
    VelkBench::MeasureAgainst(
        state, [&] { benchmark::DoNotOptimize(arrays.Run(function, kRounds)); },
        [&] { benchmark::DoNotOptimize(arrays.Run("Plain", kRounds)); });
}

BENCHMARK_CAPTURE(Compare, EqualInts, "EqualInts", kRounds)->Iterations(5);
BENCHMARK_CAPTURE(Compare, FindInt, "FindInt", 7 * kRounds)->Iterations(5);
BENCHMARK_CAPTURE(Compare, EqualHandles, "EqualHandles", kRounds)->Iterations(5);
BENCHMARK_CAPTURE(Compare, FindHandle, "FindHandle", 7 * kRounds)->Iterations(5);
BENCHMARK_CAPTURE(Compare, EqualTexts, "EqualTexts", kRounds)->Iterations(5);
BENCHMARK_CAPTURE(Compare, FindItem, "FindItem", 7 * kRounds)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
