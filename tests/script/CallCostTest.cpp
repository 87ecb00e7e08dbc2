// What one call of a registered function may cost: the string searches,
// split and the array sorts stay about linear in their inputs (with the
// results they had), a script thread in a heavy call does not hold the
// skin's thread, and the end of an engine does not wait without bound for a
// script thread still in a call.

#include "ScriptTestSupport.h"

#include "appengine/access/CRunBudget.h"
#include "script/app/CASAppScriptEngine.h"
#include "script/engine/LinearSearch.h"
#include "tests/support/BuildSpeed.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace ScriptTest;
namespace LS = Velk::AngelScriptEngine::LinearSearch;

namespace {

using Clock = std::chrono::steady_clock;

double ProcessorSeconds()
{
    return double(Velk::AppEngine::CRunBudget::GetThreadProcessorTime()) / 1e9;
}

// Every search against the standard library's, over short texts of few
// letters (where patterns overlap themselves), whole and cut patterns, and
// starts before, inside and past the text.
TEST(LinearSearch, AgreesWithTheStandardLibrary)
{
    std::mt19937 random(91);
    for (int round = 0; round < 200000; ++round) {
        const int letters = 1 + int(random() % 3);
        std::string text(random() % 18, ' ');
        std::string pattern(random() % 6, ' ');
        for (char& c : text)
            c = char('a' + random() % letters);
        for (char& c : pattern)
            c = char('a' + random() % letters);
        if (round % 4 == 0 && !text.empty()) {
            const size_t at = random() % text.size();
            pattern = text.substr(at, random() % (text.size() - at + 1));
        }
        const size_t from = round % 7 == 0 ? std::string::npos : random() % 22;
        const std::string where = "'" + text + "' '" + pattern + "' from " + std::to_string(from);
        ASSERT_EQ(LS::Find(text, pattern, from), text.find(pattern, from)) << where;
        ASSERT_EQ(LS::FindLast(text, pattern, from), text.rfind(pattern, from)) << where;
        ASSERT_EQ(LS::FindFirstOf(text, pattern, from), text.find_first_of(pattern, from)) << where;
        ASSERT_EQ(LS::FindLastOf(text, pattern, from), text.find_last_of(pattern, from)) << where;
        ASSERT_EQ(LS::FindFirstNotOf(text, pattern, from), text.find_first_not_of(pattern, from)) << where;
        ASSERT_EQ(LS::FindLastNotOf(text, pattern, from), text.find_last_not_of(pattern, from)) << where;
    }
}

class StringCallCost : public CEngineFixture
{
protected:
    // Runs a short script every 10 ms, as a timer of the skin does, until
    // finished answers true (or a minute passed): the longest that one tick
    // waited for the engine, its look included, in seconds.
    double LongestTick(const std::string& finished)
    {
        auto longest = Clock::duration::zero();
        const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
        for (bool done = false; !done && Clock::now() < end;) {
            const Clock::time_point before = Clock::now();
            EXPECT_TRUE(Exec("ticks++;")) << log.All();
            done = Eval<bool>(finished);
            longest = std::max(longest, Clock::now() - before);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::chrono::duration<double>(longest).count();
    }
};

// The script's methods give what the add-on gave (std::string's results,
// -1 for none), empty patterns and starts past the end included.
TEST_F(StringCallCost, SearchesGiveTheResultsTheyHad)
{
    struct SCase
    {
        std::string text;
        std::string pattern;
        long start;
    };
    const SCase cases[] = {
        {"hello world", "o", 0},  {"hello world", "o", 5},    {"hello world", "o", -1},  {"hello world", "", 0},
        {"hello world", "", 11},  {"hello world", "", 12},    {"hello world", "", -1},   {"", "", 0},
        {"", "a", 0},             {"abcabcab", "abcab", 0},   {"abcabcab", "abcab", 3},  {"abcabcab", "cab", 100},
        {"aaaa", "aa", 1},        {"aaaa", "aa", 2},          {"aaaa", "b", 0},          {"xyz", "zyx", 1},
        {"a,b;c", ",;", 0},       {"a,b;c", ",;", 4},         {"a,b;c", "abc", 2},       {"mississippi", "issip", 0},
    };
    const struct
    {
        const char* method;
        bool last;
    } methods[] = {{"findFirst", false},  {"findFirstOf", false}, {"findFirstNotOf", false},
                   {"findLast", true},    {"findLastOf", true},   {"findLastNotOf", true}};
    for (const SCase& c : cases) {
        for (const auto& m : methods) {
            if (!m.last && c.start < 0)
                continue;
            const std::string code = "return \"" + c.text + "\"." + m.method + "(\"" + c.pattern + "\", " +
                                     std::to_string(c.start) + ");";
            const size_t start = c.start < 0 ? std::string::npos : size_t(c.start);
            size_t expected = std::string::npos;
            const std::string name = m.method;
            if (name == "findFirst")
                expected = c.text.find(c.pattern, start);
            else if (name == "findFirstOf")
                expected = c.text.find_first_of(c.pattern, start);
            else if (name == "findFirstNotOf")
                expected = c.text.find_first_not_of(c.pattern, start);
            else if (name == "findLast")
                expected = c.text.rfind(c.pattern, start);
            else if (name == "findLastOf")
                expected = c.text.find_last_of(c.pattern, start);
            else
                expected = c.text.find_last_not_of(c.pattern, start);
            EXPECT_EQ(Eval<int>(code), int(expected)) << code;
        }
    }
    // The defaults, and an honest search in a megabyte of text.
    EXPECT_EQ(Eval<int>("return \"abcabc\".findFirst(\"c\") * 10 + \"abcabc\".findLast(\"c\");"), 25);
    EXPECT_EQ(Eval<std::string>(R"(
        string text;
        for (int i = 0; i < 45000; i++) text += "line " + i + " of a long log\n";
        return text.findFirst("line 44999 ") + "," + text.findLast("line 1 ") + "," + text.findFirst("nothing") + ","
             + text.findFirstOf("9") + "," + text.findLastNotOf("\n") + "," + text.length();)"),
              "1113865,21,-1,194,1113888,1113890");
    // parseFloat reads the "C" conventions whatever the process's locale.
    EXPECT_EQ(Eval<std::string>("uint n = 0; double v = parseFloat(\"-3.25e2xyz\", n); return \"\" + v + \",\" + n;"),
              "-325,7");
    // split as before; an empty delimiter gives the whole text.
    EXPECT_EQ(Eval<std::string>(R"(
        return join("A|B||D".split("|"), "/") + " " + join("".split(","), "/") + " " + join("aaa".split("aa"), "/")
             + " " + join("abc".split(""), "/") + " " + "a<>b<>".split("<>").length();)"),
              "A/B//D  /a abc 3");
}

// A half-megabyte pattern of 'a' then 'b' in a megabyte of 'a': 7 s of
// processor time before, for each of the searches and split.
TEST_F(StringCallCost, SearchesForASelfOverlappingPatternAreLinear)
{
    ASSERT_TRUE(engine.AddScriptCode("texts", R"(
        string h, n, r;
        void Make() {
            h = "a"; for (int i = 0; i < 20; i++) h += h;
            string half = "a"; for (int i = 0; i < 19; i++) half += half;
            n = half + "b";
            r = "b" + half;
        })", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    ASSERT_TRUE(Exec("Make();")) << log.All();
    const double start = ProcessorSeconds();
    EXPECT_EQ(Eval<int>("return h.findFirst(n);"), -1);
    EXPECT_EQ(Eval<int>("return h.findLast(r);"), -1);
    EXPECT_EQ(Eval<int>("return h.split(n).length();"), 1);
    EXPECT_EQ(Eval<int>("return (h + n).findFirst(n) + (r + h).findLast(r);"), (1 << 20) + 0);
    // Half a second is asked of a release build; this one takes a third of that.
    EXPECT_LT(ProcessorSeconds() - start, 1.0 * VelkTest::kBuildSlowdown);
}

// A script thread searching so while the skin's thread runs a script every
// 10 ms (as a timer does): the skin's thread waited almost 6 s between runs
// before (a fifth of a second is asked; five times that is allowed here).
TEST_F(StringCallCost, AScriptThreadInAHeavySearchDoesNotHoldTheSkinsThread)
{
    ASSERT_TRUE(engine.AddScriptCode("search", R"(
        int found = 0;
        int ticks = 0;
        void Search() {
            string h = "a"; for (int i = 0; i < 20; i++) h += h;
            string n = "a"; for (int i = 0; i < 19; i++) n += n;
            n += "b";
            for (int i = 0; i < 8; i++) found += h.findFirst(n);
        })", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    ASSERT_TRUE(Exec("Thread@ t = Thread::CreateThread(Search); t.run(); ticks = 0;")) << log.All();
    EXPECT_LT(LongestTick("return found == -8;"), 1.0);
    EXPECT_EQ(Eval<int>("return found;"), -8) << log.All();
}

// A script thread that loads a dear picture (an SVG of 1,400 squares over a
// radial gradient) lets the skin's thread run meanwhile: it held the engine
// through the whole load before.
class PictureCallCost : public StringCallCost
{
protected:
    CTempUserFolders folders;
};

TEST_F(PictureCallCost, AScriptThreadLoadingADearPictureDoesNotHoldTheSkinsThread)
{
    ASSERT_TRUE(engine.RequireLibrary("Vk::Graphics"));
    const std::string path = (folders.productData / "dear.svg").string();
    {
        std::ofstream svg(path);
        svg << R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000"><defs>)svg"
            << R"svg(<radialGradient id="r" cx="500" cy="500" r="700" gradientUnits="userSpaceOnUse">)svg"
            << R"svg(<stop offset="0" stop-color="#f00"/><stop offset="1" stop-color="#00f"/></radialGradient></defs>)svg";
        for (int i = 0; i < 1400; ++i)
            svg << R"svg(<rect width="1000" height="1000" fill="url(#r)" fill-opacity="0.5"/>)svg";
        svg << "</svg>";
    }
    const std::string code = "int loaded = 0; int ticks = 0; void Load() { Vk::Graphics::Bitmap@ b ="
                             " Vk::Graphics::LoadImageFile(\"" + path + "\"); loaded = b is null ? -1 : 1; }";
    ASSERT_TRUE(engine.AddScriptCode("load", code.c_str(), &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(Exec("Thread@ t = Thread::CreateThread(Load); t.run();")) << log.All();
    const double longest = LongestTick("return loaded != 0;");
    const double load = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(Eval<int>("return loaded;"), 1) << log.All();
    // The load takes most of a second here; the skin's thread waited for all of it before.
    EXPECT_LT(3 * longest, load);
}

class ArraySortCost : public CEngineFixture
{
};

// The sorts order as they did: values by their value (descending keeps
// equal values in their order), strings as strings, a range only, a
// script's order stably.
TEST_F(ArraySortCost, SortsGiveTheOrderTheyGave)
{
    ASSERT_TRUE(engine.AddScriptCode("sorts", R"(
        enum Colour { Red = 3, Green = -2, Blue = 7 }
        string Text(array<int>@ a) { string s; for (uint i = 0; i < a.length(); i++) s += (i > 0 ? "," : "") + a[i]; return s; }
        string Text(array<double>@ a) { string s; for (uint i = 0; i < a.length(); i++) s += (i > 0 ? "," : "") + a[i]; return s; }
        bool ByLastDigit(const int &in a, const int &in b) { return a % 10 < b % 10; }
        bool ByLength(const string &in a, const string &in b) { return a.length() < b.length(); }
    )", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    const struct
    {
        std::string code;
        std::string expected;
    } cases[] = {
        {"array<int> a = {5, -3, 2, 2, 9, -100, 0}; a.sortAsc(); return Text(a);", "-100,-3,0,2,2,5,9"},
        {"array<int> a = {5, -3, 2, 2, 9, -100, 0}; a.sortDesc(); return Text(a);", "9,5,2,2,0,-3,-100"},
        {"array<int> a = {5, 4, 3, 2, 1}; a.sortAsc(1, 3); return Text(a);", "5,2,3,4,1"},
        {"array<int> a = {5, 4, 3, 2, 1}; a.sortDesc(0, 1); a.sortAsc(4, 1); return Text(a);", "5,4,3,2,1"},
        {R"(array<uint8> b = {200, 3, 255, 0}; b.sortAsc(); return "" + b[0] + "," + b[1] + "," + b[2] + "," + b[3];)",
         "0,3,200,255"},
        {R"(array<int16> b = {-200, 3, 32767, -32768}; b.sortDesc(); return "" + b[0] + "," + b[1] + "," + b[2] + "," + b[3];)",
         "32767,3,-200,-32768"},
        {R"(array<uint> b = {4000000000, 3, 2147483648}; b.sortAsc(); return "" + b[0] + "," + b[1] + "," + b[2];)",
         "3,2147483648,4000000000"},
        {R"(array<int64> b = {4294967296, -1, 1, -4294967296}; b.sortAsc(); return "" + b[0] + "," + b[1] + "," + b[2] + "," + b[3];)",
         "-4294967296,-1,1,4294967296"},
        {"array<double> d = {2.5, -0.5, 1e300, -1e300, 0}; d.sortAsc(); return Text(d);", "-1e+300,-0.5,0,2.5,1e+300"},
        {R"(array<float> f = {2.5f, -0.5f, 0}; f.sortDesc(); return "" + f[0] + "," + f[1] + "," + f[2];)",
         "2.5,0,-0.5"},
        {R"(array<bool> b = {true, false, true, false}; b.sortAsc(); return "" + b[0] + b[1] + b[2] + b[3];)",
         "falsefalsetruetrue"},
        {R"(array<Colour> c = {Blue, Red, Green}; c.sortAsc(); return "" + c[0] + "," + c[1] + "," + c[2];)",
         "-2,3,7"},
        {R"(array<string> s = {"pear", "apple", "fig", "apple", ""}; s.sortAsc(); return join(s, "/");)",
         "/apple/apple/fig/pear"},
        {R"(array<string> s = {"pear", "apple", "fig"}; s.sortDesc(); return join(s, "/");)", "pear/fig/apple"},
        {"array<int> a = {21, 12, 31, 2, 11}; a.sort(ByLastDigit); return Text(a);", "21,31,11,12,2"},
        {"array<int> a = {21, 12, 31, 2, 11}; a.sort(ByLastDigit, 1, 3); return Text(a);", "21,31,12,2,11"},
        {R"(array<string> s = {"ccc", "a", "bb", "b", "aa"}; s.sort(ByLength); return join(s, "/");)",
         "a/b/bb/aa/ccc"},
        {"array<int> a = {1, 2}; a.sortAsc(2, 5); return Text(a);", ""},
    };
    for (const auto& c : cases) {
        std::string result;
        engine.EvaluateScript(c.code.c_str(), &result, engine.GetStringTypeId(), &log);
        EXPECT_EQ(result, c.expected) << c.code << "\n" << log.All();
    }
    EXPECT_TRUE(log.Contains("Index out of bounds")) << log.All();
}

// Sorts that took n * n steps: 200,000 values in reverse (20 billion steps
// before), and a script's order of 4,000 values (8 million calls before).
TEST_F(ArraySortCost, SortsOfManyElementsStayBounded)
{
    ASSERT_TRUE(engine.AddScriptCode("sorts", R"(
        int calls = 0;
        bool Less(const int &in a, const int &in b) { calls++; return a < b; }
        bool Sorted(array<int>@ a) { for (uint i = 1; i < a.length(); i++) if (a[i - 1] > a[i]) return false; return true; }
    )", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    const double start = ProcessorSeconds();
    EXPECT_TRUE(Eval<bool>("array<int> a(200000); for (uint i = 0; i < a.length(); i++) a[i] = -int(i);"
                           " a.sortAsc(); return Sorted(a) && a[0] == -199999;"))
        << log.All();
    EXPECT_TRUE(Eval<bool>("array<int> a(4000); for (uint i = 0; i < a.length(); i++) a[i] = 4000 - int(i);"
                           " a.sort(Less); return Sorted(a);"))
        << log.All();
    EXPECT_LT(Eval<int>("return calls;"), 4000 * 12 * 2);
    EXPECT_LT(ProcessorSeconds() - start, 5.0);
}

// A script thread in a call that never looks at its stop (here one that
// waits up to 20 s): the end of its engine waited for it; now it is left to
// end by itself with the engine, which it shuts down as it ends.
std::atomic<bool> g_release {false};
std::atomic<int> g_blocked {0};
std::atomic<bool> g_engineGone {false};

void BlockLong()
{
    ++g_blocked;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
    while (!g_release && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void EngineGone(AngelScript::asIScriptEngine*)
{
    g_engineGone = true;
}

// Starts a script thread of engine in BlockLong, ends it by resetting owner
// (the window's part) and checks that the end did not wait for it and that
// the thread shut the engine down once its call returned.
template <class TOwner>
void ExpectTheEndNotToWait(std::unique_ptr<TOwner>& owner, Velk::AngelScriptEngine::CASEngine& engine)
{
    g_release = false;
    g_blocked = 0;
    g_engineGone = false;
    CRecordingLog log;
    AngelScript::asIScriptEngine* e = engine.GetEngine();
    ASSERT_GE(e->RegisterGlobalFunction("void BlockLong()", AngelScript::asFUNCTION(BlockLong),
                                        AngelScript::asCALL_CDECL),
              0);
    e->SetUserData(&g_engineGone, 0x7E57);
    e->SetEngineUserDataCleanupCallback(&EngineGone, 0x7E57);
    ASSERT_TRUE(engine.AddScriptCode("block", "Thread@ t; int after = 0; void Block() { BlockLong(); after++; }"
                                              " void Start() { @t = Thread::CreateThread(Block); t.run(); }",
                                     &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    ASSERT_TRUE(engine.ExecuteScript("Start();", &log)) << log.All();
    for (int i = 0; i < 2500 && g_blocked == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(g_blocked.load(), 1);

    const Clock::time_point before = Clock::now();
    owner.reset();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - before).count(), 5.0);
    EXPECT_FALSE(g_engineGone.load());

    // The call ends: the thread stops there and shuts the engine down.
    g_release = true;
    for (int i = 0; i < 2500 && !g_engineGone; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(g_engineGone.load());
}

TEST(ScriptEngineDeletion, DoesNotWaitForAThreadInALongCall)
{
    CRecordingLog log;
    auto engine = std::make_unique<Velk::AngelScriptEngine::CASEngine>(&log);
    ASSERT_TRUE(engine->Init(&log, true, false));
    ExpectTheEndNotToWait(engine, *engine);
}

// The same through the skin's script engine, which disconnects the skin's
// objects (under the engine's lock) as it goes.
TEST(ScriptEngineDeletion, TheSkinsEngineDoesNotWaitForAThreadInALongCall)
{
    CRecordingLog log;
    auto skin = std::make_unique<Velk::AppEngineAngelScript::CASAppScriptEngine>(&log);
    ASSERT_TRUE(skin->Init(nullptr));
    ExpectTheEndNotToWait(skin, skin->GetEngine());
}

} // namespace
