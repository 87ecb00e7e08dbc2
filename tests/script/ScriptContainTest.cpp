// Content's script text reaches the script library contained: a text whose
// compile ends the process (a message formatted past the library's buffer,
// an assertion, a stack overflow) or runs for minutes is refused with one
// line, at load and from a running script, within a bound; the measurement
// sees the text the library parses; honest texts compile and run. A script
// thread that compiles in a loop holds neither the window's timer nor its
// close.

#include "ScriptTestSupport.h"

#include "core/events/ICommand.h"

#include "appengine/skinwidget/CGUISkinWidget.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "script/app/CASAppScriptEngine.h"
#include "script/engine/ScriptCompileTrial.h"
#include "script/engine/ScriptTextShape.h"
#include "appengine/access/ContentBudgets.h"
#include "tests/support/BuildSpeed.h"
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

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The trial helper's test hooks (in a build with tests), named by the
// environment this process gives the helpers it starts: a text holding kHook +
// "Fault", "Abort", "Memory" or "Spin" ends its compile as a fault, an
// assertion, memory running out or a runaway compile would; while kWaitFile
// exists, the next request takes it away and waits.
const std::string kHook = "velkTrialHook";
const std::string kWaitFile = "/tmp/velk-trial-wait-" + std::to_string(getpid());
const bool kHooksSet = (Velk::AngelScriptEngine::SetTrialHelperTestEnvironment(
                            {"VELK_SCRIPT_CHECK_TEST=" + kHook, "VELK_SCRIPT_CHECK_TEST_WAIT=" + kWaitFile}),
                        true);

using Velk::AngelScriptEngine::ETrialEnd;
using Velk::AngelScriptEngine::STrialRequest;

// A request for one text against a plain engine's configuration.
STrialRequest PlainRequest(const std::string& code)
{
    static const std::shared_ptr<const std::string> config = [] {
        CRecordingLog log;
        CASEngine engine(&log);
        EXPECT_TRUE(engine.Init(&log, true, false));
        return Velk::AngelScriptEngine::WrittenConfig(
            engine.GetEngine(), Velk::AngelScriptEngine::InternTrialText("plain engine of the trial tests"));
    }();
    STrialRequest request;
    request.engine = Velk::AngelScriptEngine::InternTrialText(*config);
    request.config = config;
    request.functions.push_back({"trial", "void _LocalScript_() {\n" + code + "\n;}", 1, 0});
    return request;
}

// Kills every running helper from outside, as a user or a supervisor may.
void KillHelpers()
{
    for (const pid_t helper : Velk::AngelScriptEngine::TrialHelperIds())
        kill(helper, SIGKILL);
}

// Runs work while a thread kills the helper once the request under way has
// taken the wait file (it is then in the helper's hands, asleep).
void KillHelperDuringRequest(const std::function<void()>& work)
{
    std::ofstream(kWaitFile) << "wait";
    std::thread killer([] {
        const auto start = Clock::now();
        while (access(kWaitFile.c_str(), F_OK) == 0 && SecondsSince(start) < 20)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        KillHelpers();
    });
    work();
    killer.join();
    unlink(kWaitFile.c_str());
}

// How a helper's request ends, each told apart by the helper's own word: the
// compile's own errors are no fault; a fault, an assertion, memory beyond
// the helper's limit end it as the text's; a runaway compile ends at its
// processor time; a stop gives up at once; a helper killed from outside says
// nothing of the text, and the next request has a helper again.
TEST(ScriptCompileTrial, EachEndOfTheHelperIsToldApart)
{
    ASSERT_TRUE(kHooksSet);
    const struct
    {
        const char* name;
        std::string code;
        ETrialEnd end;
    } cases[] = {
        {"clean", "int x = 1;", ETrialEnd::Clean},
        {"does not compile", "int x = ;", ETrialEnd::Clean},
        {"fault", "int " + kHook + "Fault = 1;", ETrialEnd::Crashed},
        {"assertion", "int " + kHook + "Abort = 1;", ETrialEnd::Crashed},
        {"memory", "int " + kHook + "Memory = 1;", ETrialEnd::Crashed},
        {"computes", "int " + kHook + "Spin = 1;", ETrialEnd::TooSlow},
        {"clean after them", "int y = 1;", ETrialEnd::Clean},
    };
    for (const auto& c : cases) {
        const auto start = Clock::now();
        int64_t processor = 0;
        int64_t user = 0;
        std::string messages;
        EXPECT_EQ(Velk::AngelScriptEngine::RunTrialRequest(PlainRequest(c.code), {}, processor, user, &messages),
                  c.end)
            << c.name << "\n" << messages;
        // The helper ends a runaway compile at its 1 s of processor time.
        EXPECT_LT(SecondsSince(start), 8.0 * VelkTest::kBuildSlowdown) << c.name;
        if (c.end == ETrialEnd::TooSlow) {
            EXPECT_GE(processor, int64_t(900) * 1000 * 1000) << c.name;
        }
        if (std::string(c.name) == "does not compile") {
            EXPECT_NE(messages.find("Expected expression value"), std::string::npos) << messages;
        }
    }
    // A stop gives up at once.
    const auto stopping = Clock::now();
    int64_t processor = 0;
    int64_t user = 0;
    EXPECT_EQ(Velk::AngelScriptEngine::RunTrialRequest(PlainRequest("int " + kHook + "Spin = 1;"),
                                                       [] { return true; }, processor, user),
              ETrialEnd::Stopped);
    EXPECT_LT(SecondsSince(stopping), 0.5);
    // Killed from outside in the middle of a request: no verdict.
    ETrialEnd killed = ETrialEnd::Clean;
    KillHelperDuringRequest(
        [&] { killed = Velk::AngelScriptEngine::RunTrialRequest(PlainRequest("int z = 1;"), {}, processor, user); });
    EXPECT_EQ(killed, ETrialEnd::Stuck);
    EXPECT_EQ(Velk::AngelScriptEngine::RunTrialRequest(PlainRequest("int z = 1;"), {}, processor, user),
              ETrialEnd::Clean);
}

// A window may try a bounded number of new texts a second, on a clock the
// caller gives; each window on its own; an engine of no window has no bound.
TEST(ScriptCompileTrial, NewTextsAreBoundedPerWindowAndSecond)
{
    using Velk::AngelScriptEngine::TakeTrialTurn;
    constexpr int kMax = Velk::AppEngine::ContentBudgets::kMaxScriptTrialsPerSecond;
    const auto window = std::make_shared<int>(1);
    const auto other = std::make_shared<int>(2);
    const int64_t second = 1000000000;
    const int64_t t0 = 5 * second;
    for (int i = 0; i < kMax; ++i)
        EXPECT_TRUE(TakeTrialTurn(window, t0 + i)) << i;
    EXPECT_FALSE(TakeTrialTurn(window, t0 + second - 1));
    EXPECT_TRUE(TakeTrialTurn(other, t0 + 10));
    EXPECT_TRUE(TakeTrialTurn(nullptr, t0 + 10));
    EXPECT_TRUE(TakeTrialTurn(window, t0 + second));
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

// A helper killed from outside, between requests or in the middle of one, is
// started again and the text tried again: the script runs. A text that ends
// the helper is refused with one line, and the next text has a helper again.
TEST_F(ScriptContainTest, AKilledHelperIsStartedAgainAndATextThatEndsItIsRefused)
{
    ASSERT_TRUE(kHooksSet);
    EXPECT_EQ(Eval<int>("return 1;"), 1);
    KillHelpers();
    EXPECT_EQ(Eval<int>("return 2;"), 2) << log.All();
    int value = 0;
    KillHelperDuringRequest([&] { value = Eval<int>("return 3;"); });
    EXPECT_EQ(value, 3) << log.All();
    EXPECT_EQ(log.All().find("not compiled"), std::string::npos) << log.All();
    for (const char* end : {"Fault", "Abort"}) {
        log.Clear();
        const std::string text = "int " + kHook + end + " = 1;";
        // Twice: the second answer is the kept verdict.
        EXPECT_FALSE(Exec(text)) << end;
        EXPECT_FALSE(Exec(text)) << end;
        EXPECT_EQ(Occurrences(log.All(), "its trial compile ended abnormally"), 2u) << end << "\n" << log.All();
        EXPECT_EQ(Occurrences(log.All(), ": not compiled"), 2u) << end << "\n" << log.All();
    }
    EXPECT_EQ(Eval<int>("return 4;"), 4) << log.All();
}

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
        EXPECT_LT(SecondsSince(start), 10.0 * VelkTest::kBuildSlowdown) << hostile.name;
        EXPECT_EQ(Occurrences(own.All(), ": not compiled"), 1u) << hostile.name << "\n" << own.All().substr(0, 2000);
        EXPECT_NE(own.All().find(hostile.line), std::string::npos) << hostile.name << "\n" << own.All().substr(0, 2000);
        if (hostile.body.empty())
            continue;
        log.Clear();
        *text = hostile.body;
        const auto again = Clock::now();
        // Twice: the second answer is the kept verdict.
        EXPECT_TRUE(Exec("if (!exec(text) && !exec(text)) done++;")) << hostile.name << "\n" << log.All();
        EXPECT_LT(SecondsSince(again), 10.0 * VelkTest::kBuildSlowdown) << hostile.name;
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
// close) takes at most the window's 200 ms.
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
        // The window's bound: a tick and the close each wait at most for one
        // compile a script thread may run (150 ms). Both took longer while each
        // trial copied the whole process under the process's compile lock.
        EXPECT_LE(longest, 0.2 * VelkTest::kBuildSlowdown) << "round " << round;
        const auto closing = Clock::now();
        app->Disconnect();
        app.reset();
        EXPECT_LE(SecondsSince(closing), 1.0 * VelkTest::kBuildSlowdown) << "round " << round;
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
        EXPECT_LT(SecondsSince(start), 30.0 * VelkTest::kBuildSlowdown) << c.name;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << all.substr(0, 3000);
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << c.name << "\n" << run.err.substr(0, 3000);
        EXPECT_NE(all.find(c.line), std::string::npos) << c.name << "\n" << all.substr(0, 3000);
        EXPECT_NE(run.out.find(c.value), std::string::npos) << c.name << "\n" << run.out.substr(0, 3000);
    }
}

// A host's handler that reaps every child, as some hosts have.
void ReapEveryChild(int)
{
    const int saved = errno;
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    errno = saved;
}

// In a process of its own: SIGCHLD as mode says, then a scripted skin loaded
// twice (its helper killed from outside in between, so that a helper's end
// meets the host's handling too). Ends the process: 0 when both loads
// worked with no script refused.
[[noreturn]] void LoadScriptedSkinWith(const std::string& mode, const std::string& path)
{
    if (mode == "ignored") {
        signal(SIGCHLD, SIG_IGN);
    } else if (mode == "reaped") {
        struct sigaction action {};
        action.sa_handler = &ReapEveryChild;
        action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
        sigaction(SIGCHLD, &action, nullptr);
    }
    bool clean = true;
    for (int round = 0; round < 2 && clean; ++round) {
        Velk::GUI::CFrameWindow frame;
        {
            Velk::AppEngine::CGUISkinWidget widget;
            widget.GetSkinHost().SetShowMessages(false);
            clean = frame.Create(nullptr) && widget.Create(frame.GetHandle()) &&
                    widget.PreParseSkin(path.c_str()) != nullptr && widget.LoadSkin(path.c_str(), 1.0);
            for (const auto& [type, text] : widget.GetLastLoadMessages()) {
                std::fprintf(stderr, "%d %s\n", int(type), text.c_str());
                clean = clean && text.find("not compiled") == std::string::npos &&
                        text.find("Error") == std::string::npos;
            }
            Velk::Platform::Test::PumpMessages();
        }
        frame.DestroySystemObject();
        // The skin's scripts went through a helper.
        clean = clean && !Velk::AngelScriptEngine::TrialHelperIds().empty();
        KillHelpers();
    }
    std::fflush(stderr);
    std::_Exit(clean ? 0 : 1);
}

// A scripted skin loads the same in a host that ignores SIGCHLD and in one
// whose handler reaps every child with waitpid(-1): the trial's verdict is
// the helper's word on its socket, never an exit status (before, every text
// was "ended abnormally" there and the skin failed). Each host is a process
// of its own, so that this one's signals stay as they were.
TEST(ScriptContainSkin, AScriptedSkinLoadsTheSameWhateverTheHostDoesWithChildren)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    VelkTest::CTemporaryFolder folder;
    const std::string path = folder / "scripted.xml";
    std::ofstream(path) << "<SKIN width=\"60\" height=\"20\">\n"
                           "  <SCRIPT script=\"int clicks = 0; int Twice(int v) { return 2 * v; }\"/>\n"
                           "  <ACTION id=\"count\" type=\"Script\" script=\"clicks = Twice(clicks + 1);\"/>\n"
                           "  <TEXT text=\"s\" width=\"60\" height=\"20\"/>\n"
                           "</SKIN>\n";
    for (const char* mode : {"default", "ignored", "reaped"})
        EXPECT_EXIT(LoadScriptedSkinWith(mode, path), ::testing::ExitedWithCode(0), "") << mode;
}

} // namespace
