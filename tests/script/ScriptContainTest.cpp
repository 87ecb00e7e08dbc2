// Content's script text reaches the script library contained: a text whose
// compile ends the process (a message formatted past the library's buffer,
// an assertion, a stack overflow) or runs for minutes is refused with one
// line, at load and from a running script, within a bound; the measurement
// sees the text the library parses; honest texts compile and run. A script
// thread that compiles in a loop holds neither the window's timer nor its
// close.

#include "ScriptTestSupport.h"

#include "core/events/ICommand.h"

#include "script/app/CASAppScriptEngine.h"
#include "script/engine/ScriptCompileTrial.h"
#include "script/engine/ScriptTextShape.h"
#include "tests/support/HostProcess.h"

#include <angelscript.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace ScriptTest;
using Velk::AngelScriptEngine::CASEngine;
using Velk::AngelScriptEngine::MeasureScriptText;
using Clock = std::chrono::steady_clock;

namespace {

std::string Repeat(const std::string& text, int count)
{
    std::string all;
    all.reserve(text.size() * size_t(count));
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}

// count items made by item(i), joined by separator.
std::string Join(int count, const std::function<std::string(int)>& item, const std::string& separator = ", ")
{
    std::string all;
    for (int i = 0; i < count; ++i)
        all += (i ? separator : "") + item(i);
    return all;
}

// Three letters, the first a capital: no keyword, 4 bytes with its comma.
std::string ShortName(int i)
{
    static const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    const int n = int(letters.size());
    return std::string(1, char('A' + i / (n * n) % 26)) + letters[size_t(i / n % n)] + letters[size_t(i % n)];
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A class whose name is 90 bytes: messages about functions of it grow fast.
const std::string kLongClass = "L" + std::string(89, 'x');

struct SHostile
{
    const char* name;
    // A section at load, and a body for exec / eval (empty: none).
    std::string section;
    std::string body;
    // What the one line says.
    const char* line;
};

std::vector<SHostile> HostileTexts()
{
    const std::string scoped = Join(12, [](int i) { return std::string(98, char('a' + i)) + "q"; }, "::");
    const std::string templates = Repeat("array<", 100) + "int" + Repeat(">", 100);
    const std::string hidden =
        "int x = " + Repeat(Repeat("(", 200) + "\n#if HIDDEN\n" + Repeat(")", 200) + "\n#endif\n", 25) + "1" +
        Repeat(")", 5000) + ";";
    return {
        {"210 parameters", "void f(" + Join(210, [](int i) { return "int a" + std::to_string(i); }) + ") {}", "",
         "arguments or parameters"},
        {"12-part name", "void f() { " + scoped + " x; }", scoped + " x;", "scoped parts"},
        {"300 arguments", "void g() {} void f() { g(" + Join(300, [](int) { return std::string("1"); }) + "); }",
         "print(" + Join(300, [](int) { return std::string("1"); }) + ");", "arguments or parameters"},
        {"hidden brackets", hidden, "", "nested deeper than 256 levels"},
        {"34,000 locals", "void f() { int " + Join(34000, ShortName, ",") + "; }",
         "int " + Join(16000, ShortName, ",") + ";", "declaring more than 1024 names"},
        {"17,000 locals in 17 statements", "void f() { " + Join(17, [](int s) {
             return "int " + Join(1000, [s](int i) { return ShortName(s * 1000 + i); }, ",") + ";";
         }, " ") + " }", "", "more than 8192 statements"},
        {"100-deep template", templates + " x;", templates + " x;", "template types nested more than 12 deep"},
    };
}

// A call that fails to compile has the library format a message of its
// candidates' types, here past its first buffer: the message is whole (the
// library faulted formatting it before, and the trial refused the text).
TEST(ScriptTextContain, AMessageOfLongNamesIsToldWhole)
{
    CRecordingLog log;
    CASEngine engine(&log);
    ASSERT_TRUE(engine.Init(&log, true, false));
    const std::string section = "class " + kLongClass + " {} void f(" + Join(12, [](int i) {
        return kLongClass + "@ a" + std::to_string(i);
    }) + ") {} void g() { f(1); }";
    EXPECT_FALSE(engine.AddScriptCode("long.as", section.c_str(), &log, 0) && engine.BuildScripts(&log));
    EXPECT_EQ(Occurrences(log.All(), ": not compiled"), 0u) << log.All().substr(0, 2000);
    EXPECT_NE(log.All().find("No matching signatures to 'f(const int)'"), std::string::npos) << log.All().substr(0, 2000);
    EXPECT_NE(log.All().find(kLongClass + "@ a11)"), std::string::npos) << log.All().substr(0, 2000);
}

// The measurement counts what the library parses, with the new shapes.
TEST(ScriptTextContain, TheMeasurementCountsTemplatesItemsScopesDeclarationsAndStatements)
{
    const Velk::AngelScriptEngine::SScriptTextLimits limits {256, 1024, 99, 32, 64, size_t(1) << 30};
    const struct
    {
        std::string text;
        size_t templates, items, scopeParts, declarations;
    } cases[] = {
        // A comma of a template counts as a name: the count errs high.
        {"array<array<dictionary<string, array<int>>>> x; bool b = a < c && d > e;", 4, 0, 1, 2},
        {"void f(int a, int b, int c) { g(1, h(2, 3)); Vk::Graphics::X y; int p, q, r; }", 0, 3, 3, 3},
        // An initializer list is no declaration of names; a "<" after a
        // bracket opens no template.
        {"int[] t = {1, 2, 3, 4, 5, 6}; bool b = (1) < 2;", 0, 0, 1, 0},
        {"int x = a::b::c::d::e;", 0, 0, 5, 0},
    };
    for (const auto& c : cases) {
        const auto shape = MeasureScriptText(c.text, limits);
        EXPECT_EQ(shape.templates, c.templates) << c.text;
        EXPECT_EQ(shape.items, c.items) << c.text;
        EXPECT_EQ(shape.scopeParts, c.scopeParts) << c.text;
        EXPECT_EQ(shape.declarations, c.declarations) << c.text;
    }
    // Statements and names of a function, those of its blocks counted.
    EXPECT_EQ(MeasureScriptText("void f() { int a, b; if (x) { y(); z(); } } void g() { w(); }", limits).statements,
              4u);
}

// The builder's "#if" pass, done first: what it hides is blanked, lines kept.
TEST(ScriptTextContain, HiddenCodeIsBlankedAsTheBuilderDoes)
{
    CASEngine engine;
    ASSERT_TRUE(engine.Init(nullptr, true, false));
    std::string text = "a(\n#if X\n)) \"#if\" #if Y\n b \n#endif\n c\n#endif\nd #endif \"#if Z\"";
    Velk::AngelScriptEngine::BlankHiddenCode(engine.GetEngine(), text);
    const auto blank = [](size_t n) { return std::string(n, ' ') + "\n"; };
    EXPECT_EQ(text, "a(\n" + blank(5) + blank(14) + blank(3) + blank(6) + blank(2) + blank(6) + "d #endif \"#if Z\"");
}

// How a trial's child ends, each told apart: a child that waits for a lock
// another thread held at the copy (as an allocator's lock may be) is no
// verdict on the text, and is seen as such well before the wall bound.
TEST(ScriptCompileTrial, EachEndOfTheChildIsToldApart)
{
    using Velk::AngelScriptEngine::CCompileTrial;
    using Velk::AngelScriptEngine::ETrialEnd;
    std::mutex held;
    std::mutex release;
    release.lock();
    // Holds "held" across the copies, as a thread of the process would.
    std::thread holder([&] {
        const std::lock_guard<std::mutex> hold(held);
        const std::lock_guard<std::mutex> wait(release);
    });
    while (held.try_lock())
        held.unlock();
    const struct
    {
        const char* name;
        std::function<void()> work;
        ETrialEnd end;
    } cases[] = {
        {"clean", [] {}, ETrialEnd::Clean},
        {"fault", [] { raise(SIGSEGV); }, ETrialEnd::Crashed},
        {"throws", [] { throw std::runtime_error("no"); }, ETrialEnd::Crashed},
        {"computes", [] { for (;;) asm volatile(""); }, ETrialEnd::TooSlow},
        {"lock held at the copy", [&held] { held.lock(); }, ETrialEnd::Stuck},
    };
    for (const auto& c : cases) {
        CCompileTrial trial;
        const auto start = Clock::now();
        ASSERT_TRUE(trial.Start(c.work)) << c.name;
        int64_t processor = 0;
        EXPECT_EQ(trial.Wait({}, processor), c.end) << c.name;
        // The wall bound is 10 s: the computing child ends at its 1 s of
        // processor time, the sleeping one soon after it sleeps.
        EXPECT_LT(SecondsSince(start), 8.0) << c.name;
    }
    release.unlock();
    holder.join();
    // A stop ends a child at once.
    CCompileTrial trial;
    ASSERT_TRUE(trial.Start([] { for (;;) asm volatile(""); }));
    int64_t processor = 0;
    EXPECT_EQ(trial.Wait([] { return true; }, processor), ETrialEnd::Stopped);
}

class ScriptContainTest : public CEngineFixture
{
protected:
    // A global string the running script gives to exec.
    std::string* Global(const char* name)
    {
        AngelScript::asIScriptModule* module = engine.GetModule();
        return static_cast<std::string*>(module->GetAddressOfGlobalVar(module->GetGlobalVarIndexByName(name)));
    }
};

// Each text of the findings at load (a section, built) and from a running
// script's exec: refused with one line, within a bound, and the engine goes
// on. Before, each ended the process (SIGSEGV, SIGABRT) or ran for minutes.
TEST_F(ScriptContainTest, HostileTextsAreRefusedWithOneLineAtLoadAndFromAScript)
{
    ASSERT_TRUE(engine.AddScriptCode("globals", "string text; int done = 0;", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    std::string* text = Global("text");
    ASSERT_NE(text, nullptr);
    for (const SHostile& hostile : HostileTexts()) {
        CRecordingLog own;
        CASEngine other(&own);
        ASSERT_TRUE(other.Init(&own, true, false));
        const auto start = Clock::now();
        EXPECT_FALSE(other.AddScriptCode("hostile.as", hostile.section.c_str(), &own, 0) && other.BuildScripts(&own))
            << hostile.name;
        EXPECT_LT(SecondsSince(start), 10.0) << hostile.name;
        EXPECT_EQ(Occurrences(own.All(), ": not compiled"), 1u) << hostile.name << "\n" << own.All().substr(0, 2000);
        EXPECT_NE(own.All().find(hostile.line), std::string::npos) << hostile.name << "\n" << own.All().substr(0, 2000);
        if (hostile.body.empty())
            continue;
        log.Clear();
        *text = hostile.body;
        const auto again = Clock::now();
        // Twice: the second answer is the kept verdict.
        EXPECT_TRUE(Exec("if (!exec(text) && !exec(text)) done++;")) << hostile.name << "\n" << log.All();
        EXPECT_LT(SecondsSince(again), 10.0) << hostile.name;
        EXPECT_EQ(Occurrences(log.All(), ": not compiled"), 2u) << hostile.name << "\n" << log.All().substr(0, 2000);
    }
    EXPECT_EQ(Eval<int>("return 1 + 1;"), 2);
}

// A skin's action scripts are tried together at its load; one hostile text
// among them is still refused alone, and the honest ones work.
TEST(ScriptContainLoad, ActionScriptsAreTriedTogetherAndAHostileOneAlone)
{
    CRecordingLog log;
    Velk::AppEngineAngelScript::CASAppScriptEngine app(&log);
    ASSERT_TRUE(app.Init(nullptr));
    ASSERT_TRUE(app.AddScriptCode("skin", "int total = 0; void g() {}", &log, 0));
    const std::string hostile = "g(" + Join(300, [](int) { return std::string("1"); }) + ");";
    for (const bool withHostile : {false, true}) {
        std::vector<std::unique_ptr<Velk::Core::ICommand>> commands;
        for (int i = 1; i <= 4; ++i)
            commands.emplace_back(app.CreateScriptCommand(("total += " + std::to_string(i) + ";").c_str(), "", "skin", i));
        if (withHostile)
            commands.emplace_back(app.CreateScriptCommand(hostile.c_str(), "", "skin", 9));
        log.Clear();
        EXPECT_EQ(app.BuildScripts(&log), !withHostile) << log.All();
        EXPECT_EQ(Occurrences(log.All(), ": not compiled"), withHostile ? 1u : 0u) << log.All();
        for (auto& command : commands)
            command->Execute();
        int total = 0;
        EXPECT_TRUE(app.GetEngine().EvaluateScript("return total;", &total, AngelScript::asTYPEID_INT32, &log));
        EXPECT_EQ(total, withHostile ? 20 : 10) << log.All();
    }
}

// Verdicts are kept for the process, by what the compile sees: the same
// text given to engines whose modules declare other things is tried for
// each. Here a call that fails to compile makes the library format a message
// of its arguments' types: short in one module, past its first buffer in
// the other; each compile tells its own message, whole.
TEST(ScriptContainLoad, VerdictsAreSharedOnlyByCompilesThatSeeTheSame)
{
    const std::string call = "f(" + Join(12, [](int) { return std::string("x"); }) + ");";
    const struct
    {
        const char* name;
        std::string type;
        bool refused;
    } cases[] = {
        {"short names", "C", false},
        {"the same again", "C", false},
        {"long names", kLongClass, false},
    };
    for (const auto& c : cases) {
        CRecordingLog log;
        CASEngine engine(&log);
        ASSERT_TRUE(engine.Init(&log, true, false));
        const std::string module = "class " + c.type + " {} " + c.type + " x; void f() {}";
        ASSERT_TRUE(engine.AddScriptCode("module.as", module.c_str(), &log, 0));
        ASSERT_TRUE(engine.BuildScripts(&log)) << c.name << "\n" << log.All();
        log.Clear();
        EXPECT_FALSE(engine.ExecuteScript(call.c_str(), &log)) << c.name;
        EXPECT_EQ(log.All().find("its trial compile ended abnormally") != std::string::npos, c.refused)
            << c.name << "\n" << log.All().substr(0, 2000);
        // The compile's own message, where it compiled here.
        EXPECT_EQ(log.All().find("No matching signatures to 'f(" + c.type + ", " + c.type) != std::string::npos, !c.refused)
            << c.name << "\n" << log.All().substr(0, 2000);
    }
}

// A chain of 20,000 files, each including the next: refused at the bound with
// one line (before: a stack overflow after about 7,300 files).
TEST_F(ScriptContainTest, AChainOfIncludesIsBounded)
{
    CTempFolder folder;
    constexpr int kFiles = 20000;
    for (int i = 0; i < kFiles; ++i)
        std::ofstream(folder.path / ("f" + std::to_string(i) + ".as"))
            << "#include \"f" << (i + 1) % kFiles << ".as\"\nint v" << i << " = " << i << ";\n";
    EXPECT_FALSE(engine.AddScriptFile((folder.path / "f0.as").c_str(), &log));
    EXPECT_EQ(Occurrences(log.All(), "Script files included inside one another more than 32 deep"), 1u)
        << log.All().substr(0, 2000);
}

// Honest scripts keep working: functions of 20 parameters, templates 3 deep,
// a few includes, hidden blocks, a long initializer list.
TEST_F(ScriptContainTest, HonestScriptsCompileAndRun)
{
    CTempFolder folder;
    std::ofstream(folder.path / "a.as") << "#include \"b.as\"\n#include \"c.as\"\nint A() { return B() + C(); }\n";
    std::ofstream(folder.path / "b.as") << "#include \"c.as\"\nint B() { return 2 * C(); }\n";
    std::ofstream(folder.path / "c.as") << "int C() { return 5; }\n";
    ASSERT_TRUE(engine.AddScriptFile((folder.path / "a.as").c_str(), &log)) << log.All();
    const std::string twenty = "int Sum(" + Join(20, [](int i) { return "int a" + std::to_string(i); }) +
                               ") { return " + Join(20, [](int i) { return "a" + std::to_string(i); }, " + ") + "; }";
    ASSERT_TRUE(engine.AddScriptCode("honest.as", (twenty + R"(
        array<array<dictionary@>> unused;
        array<array<array<int>>> Deep() { array<array<array<int>>> d = {{{1, 2}}, {{3}}}; return d; }
        int[] table = {)" + Join(2000, [](int i) { return std::to_string(i); }) + R"(};
        #if HIDDEN
        this does not parse (((
        #endif
        int All() { return Sum()" + Join(20, [](int) { return std::string("1"); }) +
                                                         ") + Deep()[1][0][0] + table[1999] + A(); }")
                                         .c_str(),
                                     &log, 0))
        << log.All();
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    EXPECT_EQ(Eval<int>("return All();"), 20 + 3 + 1999 + 15);
    EXPECT_EQ(Eval<int>("array<array<array<int>>> e = {{{4}}}; return e[0][0][0] + Sum(" +
                        Join(20, [](int) { return std::string("2"); }) + ");"),
              44);
}

// A script thread execs a 64 KiB text of 16,000 locals in a loop (or 4,000
// locals in statements the measurement lets pass, a compile of a few hundred
// ms) while the window's thread runs a 10 ms timer's script: no run of the
// timer waits for the thread's compiles, and the engine's end (the window's
// close) takes at most 2 s.
// Before: one gap of 279 s, closes of 162 s.
TEST(ScriptContainThreads, AThreadCompilingInALoopHoldsNeitherTheTimerNorTheClose)
{
    const std::string texts[] = {
        "int " + Join(16000, ShortName, ",") + ";",
        Join(4, [](int s) { return "int " + Join(1000, [s](int i) { return ShortName(s * 1000 + i); }, ",") + ";"; },
             "\n"),
    };
    ASSERT_LT(texts[0].size(), size_t(64) << 10);
    for (int round = 0; round < 6; ++round) {
        const std::string& slow = texts[round % 2];
        CRecordingLog log;
        auto app = std::make_unique<Velk::AppEngineAngelScript::CASAppScriptEngine>(&log);
        ASSERT_TRUE(app->Init(nullptr));
        CASEngine& engine = app->GetEngine();
        ASSERT_TRUE(engine.AddScriptCode("loop.as", R"(
            string text;
            int ticks = 0;
            int compiles = 0;
            void Loop() { while (true) { exec(text); compiles++; } }
            void Start() { Thread@ t = Thread::CreateThread(Loop); t.run(); }
        )", &log, 0));
        ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
        AngelScript::asIScriptModule* module = engine.GetModule();
        *static_cast<std::string*>(module->GetAddressOfGlobalVar(module->GetGlobalVarIndexByName("text"))) = slow;
        // The timer's own text is tried once before: what is measured below
        // is its wait for the thread.
        ASSERT_TRUE(engine.ExecuteScript("ticks++;", &log)) << log.All();
        ASSERT_TRUE(engine.ExecuteScript("Start();", &log)) << log.All();
        double longest = 0;
        const auto start = Clock::now();
        while (SecondsSince(start) < 1.0) {
            const auto tick = Clock::now();
            ASSERT_TRUE(engine.ExecuteScript("ticks++;", &log)) << log.All();
            longest = std::max(longest, SecondsSince(tick));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Well under 200 ms on a machine at rest; the bound leaves room for
        // one busy on every core (a compile held the timer for seconds each
        // before).
        EXPECT_LE(longest, 0.5) << "round " << round;
        const auto closing = Clock::now();
        app->Disconnect();
        app.reset();
        EXPECT_LE(SecondsSince(closing), 2.0) << "round " << round;
    }
}

// The skins of the report through the host: a SCRIPT of 210 parameters and
// a TIMER that evals a template 100 deep; neither ends by a signal (before:
// SIGSEGV at load; a parse that did not end in 120 s).
TEST(ScriptContainSkin, HostileScriptsOfASkinAreRefusedWithALine)
{
    VelkTest::CTemporaryFolder folder;
    const std::string params = "void f(" + Join(210, [](int i) { return "int a" + std::to_string(i); }) + ") {}";
    std::ofstream(folder / "params.xml") << "<SKIN width=\"60\" height=\"20\">\n  <SCRIPT script=\"" << params
                                         << "\"/>\n</SKIN>\n";
    std::ofstream(folder / "deep.as") << "string Deep() { string t; for (int i = 0; i < 100; i++) t += \"array<\";"
                                         " t += \"int\"; for (int i = 0; i < 100; i++) t += \">\"; return t + \" x;\"; }\n";
    std::ofstream(folder / "timer.xml")
        << "<MODEL>\n  <PARAM id=\"v\" max=\"10\" type=\"integer\"/>\n  <SCRIPT src=\"deep.as\"/>\n"
           "  <ACTION id=\"deep\" type=\"Script\" requires=\"v\" script=\"if (!exec(Deep())) v = 1;\"/>\n"
           "  <TIMER id=\"t\" refresh_time_ms=\"20\"/>\n  <ACTION_TRIGGER event_id=\"t.elapsed\" action_id=\"deep\"/>\n"
           "</MODEL>\n";
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string line;
        const char* value;
    } cases[] = {
        {"SCRIPT", {"skin", folder / "params.xml", folder / "o.png"}, 1,
         "Script call or declaration of more than 64 arguments or parameters", "skin failed"},
        {"TIMER eval", {"model", folder / "timer.xml", "--advance", "100", "--get", "v"}, 1,
         "Script template types nested more than 12 deep", "v = 1 "},
    };
    for (const auto& c : cases) {
        const auto start = Clock::now();
        const auto run = VelkTest::RunHost(c.arguments);
        const std::string all = run.out + run.err;
        EXPECT_EQ(run.signal, 0) << c.name;
        EXPECT_LT(SecondsSince(start), 30.0) << c.name;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << all.substr(0, 3000);
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << c.name << "\n" << run.err.substr(0, 3000);
        EXPECT_NE(all.find(c.line), std::string::npos) << c.name << "\n" << all.substr(0, 3000);
        EXPECT_NE(run.out.find(c.value), std::string::npos) << c.name << "\n" << run.out.substr(0, 3000);
    }
}

} // namespace
