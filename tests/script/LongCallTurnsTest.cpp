// Calls that can be long (split, the sorts of strings, join) on a script
// thread hand the engine over as they go and count in their window's account
// as they go: the skin's thread gets the engine many times during one call,
// and a window whose account is spent stops the thread inside the call. The
// counts here are of turns taken, not of time.

#include "ScriptTestSupport.h"

#include "appengine/access/CRunBudget.h"
#include "appengine/access/CSkinAuthority.h"
#include "script/engine/CScriptExecutionLock.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>

using namespace ScriptTest;
namespace AE = Velk::AppEngine;

namespace {

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// phase tells where the thread is: 1 in the split, 2 in the sort, 3 in the
// join, 4 done. The text has 2^15 * 8 + 1 parts.
const char* const kWork = R"(
    int phase = 0;
    bool sorted = false;
    uint count = 0;
    uint joined = 0;
    string text;
    Thread@ worker;
    bool WorkerRuns() { return worker !is null && worker.isRunning(); }
    void Make() {
        text = "kiwi,apple,fig,banana,cherry,date,elder,grape,";
        for (int i = 0; i < 12; i++) text += text;
        text += "aa";
    }
    array<string> words;
    bool WordsInOrder() {
        for (uint i = 1; i < words.length(); i++) if (words[i - 1] > words[i]) return false;
        return true;
    }
    void SortWords() {
        phase = 2;
        words.sortAsc();
        phase = 3;
    }
    void Work() {
        phase = 1;
        array<string>@ parts = text.split(",");
        phase = 2;
        parts.sortAsc();
        phase = 3;
        string all = join(parts, ";");
        phase = 4;
        bool ok = true;
        for (uint i = 1; i < parts.length() && ok; i++) ok = parts[i - 1] <= parts[i];
        sorted = ok;
        count = parts.length();
        joined = all.length();
        phase = 5;
    }
)";

// A window's engine: its authority with a run budget.
class CWindowEngine
{
public:
    explicit CWindowEngine(const AE::CRunBudget::SLimits& limits, const char* script = kWork)
        : budget(std::make_shared<AE::CRunBudget>(limits))
    {
        authority->SetRunBudget(budget);
        const AE::CSkinAuthorityScope scope(authority);
        engine = std::make_unique<Velk::AngelScriptEngine::CASEngine>(&log);
        EXPECT_TRUE(engine->Init(&log, true, false));
        EXPECT_TRUE(engine->AddScriptCode("work", script, &log, 0));
        EXPECT_TRUE(engine->BuildScripts(&log)) << log.All();
    }

    // The phase as the skin's thread reads it, with the engine taken as the
    // skin's thread takes it.
    int Phase()
    {
        AngelScript::asIScriptModule* module = engine->GetModule();
        const Velk::AngelScriptEngine::CScriptExecutionLock::CHold hold(&engine->GetExecutionLock());
        return *static_cast<int*>(module->GetAddressOfGlobalVar(AngelScript::asUINT(module->GetGlobalVarIndexByName("phase"))));
    }

    // Whether the thread runs, asked by a function of the module (no new
    // text to compile), with the engine taken as the skin's thread takes it.
    bool WorkerRuns()
    {
        const Velk::AngelScriptEngine::CScriptExecutionLock::CHold hold(&engine->GetExecutionLock());
        AngelScript::asIScriptEngine* e = engine->GetEngine();
        AngelScript::asIScriptContext* context = e->RequestContext();
        bool runs = context->Prepare(engine->GetModule()->GetFunctionByName("WorkerRuns")) >= 0 &&
                    context->Execute() == AngelScript::asEXECUTION_FINISHED && context->GetReturnByte() != 0;
        e->ReturnContext(context);
        return runs;
    }

    // How many times the skin's thread got the engine in each phase, until
    // the thread ended (or a generous bound passed).
    std::map<int, int> WatchPhases()
    {
        std::map<int, int> seen;
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (int look = 1; std::chrono::steady_clock::now() < bound; ++look) {
            const int phase = Phase();
            ++seen[phase];
            if (phase >= 5 || (look % 16 == 0 && !WorkerRuns()))
                break;
        }
        return seen;
    }

    CRecordingLog log;
    const std::shared_ptr<AE::CSkinAuthority> authority = std::make_shared<AE::CSkinAuthority>();
    const std::shared_ptr<AE::CRunBudget> budget;
    std::unique_ptr<Velk::AngelScriptEngine::CASEngine> engine;
};

// Before, the split was one call that never handed the engine over: the
// skin's thread got it at most at the lines around it.
TEST(LongCallTurns, TheSkinsThreadGetsTheEngineManyTimesDuringOneSplitSortAndJoin)
{
    CWindowEngine window(AE::CRunBudget::DefaultLimits());
    ASSERT_TRUE(window.engine->ExecuteScript("Make(); @worker = Thread::CreateThread(Work); worker.run();", &window.log))
        << window.log.All();
    const std::map<int, int> seen = window.WatchPhases();
    EXPECT_GE(seen.count(1) ? seen.at(1) : 0, 8);
    EXPECT_GE(seen.count(2) ? seen.at(2) : 0, 8);
    int sorted = 0;
    ASSERT_TRUE(window.engine->EvaluateScript("return worker.wait(10000) == 1 && sorted && count == 32769 && "
                                              "joined == text.length() ? 1 : 0;",
                                              &sorted, AngelScript::asTYPEID_INT32, &window.log))
        << window.log.All();
    EXPECT_EQ(sorted, 1) << window.log.All();
}

// A window whose processor time is nearly spent: the thread is stopped inside
// the sort, with one line, and the array stays as it was. Before, the sort
// ran to its end and the thread was stopped at the line after it.
TEST(LongCallTurns, AWindowWhoseAccountIsSpentStopsTheThreadInsideTheCall)
{
    AE::CRunBudget::SLimits limits = AE::CRunBudget::DefaultLimits();
    limits.windowPerTurn = 1;
    CWindowEngine window(limits);
    ASSERT_TRUE(window.engine->ExecuteScript("Make(); words = text.split(\",\"); @worker = Thread::CreateThread(SortWords); "
                                             "worker.run();",
                                             &window.log))
        << window.log.All();
    window.WatchPhases();
    int phase = 0;
    ASSERT_TRUE(window.engine->EvaluateScript("worker.wait(10000); return WordsInOrder() ? -phase : phase;", &phase,
                                              AngelScript::asTYPEID_INT32, &window.log));
    EXPECT_EQ(phase, 2) << window.log.All();
    ASSERT_TRUE(window.engine->ExecuteScript("int x = 1;", &window.log));
    EXPECT_EQ(Occurrences(window.log.All(), "Script thread 'SortWords' was stopped: this window's threads"), 1u)
        << window.log.All();
}

// Comparisons of arrays: find over handles to large arrays, and == of three
// levels each too short to count by itself (the comparisons nested in an
// element's count in the outer call). Before, each was one call that never
// handed the engine over.
const char* const kCompare = R"(
    int phase = 0;
    Thread@ worker;
    bool WorkerRuns() { return worker !is null && worker.isRunning(); }
    array<int>@ Ints(uint n, int last) { array<int> a(n, 7); a[n - 1] = last; return a; }
    array<array<int>@>@ Handles(uint n, array<int>@ to) { array<array<int>@> a(n, to); return a; }
    void Find() {
        array<array<int>@>@ aa = Handles(128, Ints(262144, 7));
        array<int>@ probe = Ints(262144, 8);
        phase = 1;
        int found = aa.find(probe);
        phase = found == -1 ? 5 : 6;
    }
    void Nested() {
        array<array<array<int>@>@> a(160, Handles(160, Ints(1000, 7)));
        array<array<array<int>@>@> b(160, Handles(160, Ints(1000, 7)));
        phase = 1;
        bool same = a == b;
        phase = same ? 5 : 6;
    }
)";

TEST(LongCallTurns, TheSkinsThreadGetsTheEngineDuringLongComparisonsAndASpentAccountStopsThem)
{
    for (const char* function : {"Find", "Nested"}) {
        SCOPED_TRACE(function);
        {
            CWindowEngine window(AE::CRunBudget::DefaultLimits(), kCompare);
            ASSERT_TRUE(window.engine->ExecuteScript(
                (std::string("@worker = Thread::CreateThread(") + function + "); worker.run();").c_str(), &window.log))
                << window.log.All();
            const std::map<int, int> seen = window.WatchPhases();
            EXPECT_GE(seen.count(1) ? seen.at(1) : 0, 8);
            EXPECT_EQ(window.Phase(), 5) << window.log.All();
        }
        AE::CRunBudget::SLimits limits = AE::CRunBudget::DefaultLimits();
        limits.windowPerTurn = 1;
        CWindowEngine window(limits, kCompare);
        ASSERT_TRUE(window.engine->ExecuteScript(
            (std::string("@worker = Thread::CreateThread(") + function + "); worker.run();").c_str(), &window.log))
            << window.log.All();
        window.WatchPhases();
        int phase = 0;
        ASSERT_TRUE(window.engine->EvaluateScript("worker.wait(10000); return phase;", &phase,
                                                  AngelScript::asTYPEID_INT32, &window.log));
        EXPECT_EQ(phase, 1) << window.log.All();
        ASSERT_TRUE(window.engine->ExecuteScript("int x = 1;", &window.log));
        EXPECT_EQ(Occurrences(window.log.All(), std::string("Script thread '") + function +
                                                    "' was stopped: this window's threads"),
                  1u)
            << window.log.All();
    }
}

// The string sort orders by bytes (as unsigned) whatever the strings share:
// prefixes longer than eight bytes, embedded zero bytes, bytes past 127,
// empty strings; equal strings keep their order (they are copies, told
// apart by nothing but order, so the check is the order itself).
class LongCallSorts : public CEngineFixture
{
};

TEST_F(LongCallSorts, StringsSortByTheirBytes)
{
    ASSERT_TRUE(engine.AddScriptCode("sorts", R"(
        array<string> Make() {
            array<string> pieces = {"", "a", "ab", "abcdefgh", "abcdefghi", "abcdefgh\x00", "abcdefg",
                                    "\xC3\xB6", "\x7F", "zz", "abcdefghij", "abcdefghia", "b", "\x01"};
            array<string> all;
            uint seed = 17;
            for (int i = 0; i < 1500; i++) {
                seed = seed * 1103515245 + 12345;
                string s = pieces[(seed >> 8) % pieces.length()];
                seed = seed * 1103515245 + 12345;
                s += pieces[(seed >> 8) % pieces.length()];
                all.insertLast(s);
            }
            return all;
        }
        bool InOrder(const array<string>& a, bool ascending) {
            for (uint i = 1; i < a.length(); i++) {
                if (ascending ? a[i - 1] > a[i] : a[i - 1] < a[i]) return false;
            }
            return true;
        }
        bool Same(array<string> a, array<string> b) {
            a.sortAsc(); b.sortAsc();
            if (a.length() != b.length()) return false;
            for (uint i = 0; i < a.length(); i++) if (a[i] != b[i]) return false;
            return true;
        })", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    EXPECT_TRUE(Eval<bool>("array<string> a = Make(); a.sortAsc(); return InOrder(a, true) && Same(a, Make());"));
    EXPECT_TRUE(Eval<bool>("array<string> a = Make(); a.sortDesc(); return InOrder(a, false) && Same(a, Make());"));
    EXPECT_TRUE(Eval<bool>("array<string> a = Make(); a.sortAsc(100, 1000); array<string> b = Make(); "
                           "for (uint i = 0; i < 100; i++) if (a[i] != b[i]) return false; "
                           "for (uint i = 1100; i < b.length(); i++) if (a[i] != b[i]) return false; "
                           "a.removeRange(1100, a.length() - 1100); a.removeRange(0, 100); return InOrder(a, true);"));
}

} // namespace
