// Script text nested deeper than the library's parser and compiler can
// recurse ends the process on a stack overflow: every text is measured before
// it is compiled and refused beyond the bound with one line, and compiled
// where the stack holds what passes. Honest scripts (a hundred levels) keep
// working on any thread.

#include "ScriptTestSupport.h"

#include "appengine/access/CRunBudget.h"
#include "appengine/access/ContentBudgets.h"
#include "script/engine/ScriptTextShape.h"
#include "tests/support/HostProcess.h"

#include <pthread.h>

#include <fstream>
#include <functional>
#include <string>

using namespace ScriptTest;
namespace AE = Velk::AppEngine;
using Velk::AngelScriptEngine::MeasureScriptText;

namespace {

std::string Repeat(const std::string& text, int count)
{
    std::string all;
    all.reserve(text.size() * size_t(count));
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}

// "((...1...))" of that many levels.
std::string Parens(int levels)
{
    return Repeat("(", levels) + "1" + Repeat(")", levels);
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

const char* const kNested = "Script text nested deeper than 256 levels";

TEST(ScriptTextShape, CountsBracketsAndStatementsNotStringsOrComments)
{
    const struct
    {
        std::string text;
        size_t nesting;
        size_t operators;
    } cases[] = {
        {"int x = " + Parens(300) + ";", 300, 1},
        {"void f() { if (a) if (b) while (c) for (;;) x = 1; }", 1 + 4 + 1, 1},
        // An "else if" chain nests one level per "if"; separate statements do not.
        {"void f() { if (a) {} else if (b) {} else if (c) { x(); } }", 1 + 3 + 1 + 1, 0},
        {"void f() { if (a) x(); if (b) y(); if (c) { z(); } }", 1 + 1 + 1 + 1, 0},
        // Brackets in strings, characters, heredocs and comments are text.
        {"string s = \"(((\\\"(((\"; int c = '('; string h = \"\"\"((\n((\"\"\"; // (((\n/* ((( */ int y = (1);", 1, 1},
        {"int x = a + b * c - d && e || f; Vk::Graphics::X y;", 0, 6},
        {"bool b = x is null or y and z;", 0, 4},
    };
    for (const auto& c : cases) {
        const auto shape = MeasureScriptText(c.text, {256, 1024, 99, 32, 64, size_t(1) << 30});
        EXPECT_EQ(shape.nesting, c.nesting) << c.text.substr(0, 120);
        EXPECT_EQ(shape.operators, c.operators) << c.text.substr(0, 120);
    }
    // Conditions count per statement, those in its brackets included.
    EXPECT_EQ(MeasureScriptText("void f() { x = a ? (b ? 1 : 2) : c ? 3 : 4; y = a ? 1 : 2; if (a ? b : c) {} }",
                                {256, 1024, 99, 32, 64, size_t(1) << 30})
                  .conditions,
              3u);
    // The line where the bound is passed.
    const auto shape = MeasureScriptText("int a;\n/* ( */\nint x = \"\"\"\n\"\"\" + " + Parens(300),
                                         {256, 1024, 99, 32, 64, size_t(1) << 30});
    EXPECT_EQ(shape.nestingLine, 4);
}

class ScriptNestingTest : public CEngineFixture
{
protected:
    // Runs code that must finish; its log is kept.
    void Run(const std::string& code)
    {
        log.Clear();
        EXPECT_TRUE(Exec(code)) << log.All();
    }
};

// Each way text reaches the compiler: 5,000 levels are refused with one line
// (before, the process died by SIGSEGV in the compiler), 100 levels compile
// and run.
TEST_F(ScriptNestingTest, EveryCompileRefusesDeepTextWithOneLineAndCompilesHonestText)
{
    ASSERT_TRUE(engine.AddScriptCode("globals", "int value = 0; string text; bytecode@ code;", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    CTempFolder folder;
    const struct
    {
        const char* name;
        std::function<bool(const std::string& expression)> compile;
    } paths[] = {
        {"section", [&](const std::string& e) {
             Velk::AngelScriptEngine::CASEngine other(&log);
             return other.Init(&log, true, false) && other.AddScriptCode("deep.as", ("int x = " + e + ";").c_str(), &log, 0)
                    && other.BuildScripts(&log);
         }},
        {"file", [&](const std::string& e) {
             Velk::AngelScriptEngine::CASEngine other(&log);
             std::ofstream(folder.path / "deep.as") << "int x = " << e << ";";
             return other.Init(&log, true, false) && other.AddScriptFile((folder.path / "deep.as").c_str(), &log)
                    && other.BuildScripts(&log);
         }},
        {"include", [&](const std::string& e) {
             Velk::AngelScriptEngine::CASEngine other(&log);
             std::ofstream(folder.path / "inner.as") << "int x = " << e << ";";
             std::ofstream(folder.path / "outer.as") << "#include \"inner.as\"\n";
             return other.Init(&log, true, false) && other.AddScriptFile((folder.path / "outer.as").c_str(), &log)
                    && other.BuildScripts(&log);
         }},
        {"action", [&](const std::string& e) {
             std::unique_ptr<Velk::AngelScriptEngine::IASScript> script(
                 engine.CompileScript(("value = " + e + ";").c_str(), &log, "action", 1));
             return script && script->Run(&log);
         }},
        {"exec", [&](const std::string& e) { return Exec("value = " + e + ";"); }},
        {"eval", [&](const std::string& e) {
             int result = 0;
             return engine.EvaluateScript(("return " + e + ";").c_str(), &result, AngelScript::asTYPEID_INT32, &log);
         }},
        {"script exec", [&](const std::string& e) { return Exec("text = \"" + e + "\"; if (!exec(\"value = \" + text + \";\")) value = -1;") && Eval<int>("return value;") == 1; }},
        {"script eval", [&](const std::string& e) { return Exec("text = \"" + e + "\"; any@ a = eval(text); if (a is null) value = -1;") && Eval<int>("return value;") != -1; }},
        {"script compile", [&](const std::string& e) { return Exec("text = \"" + e + "\"; @code = compile(\"value = \" + text + \";\"); if (code is null) value = -1; else exec(code);") && Eval<int>("return value;") == 1; }},
        {"script compileEval", [&](const std::string& e) { return Exec("text = \"" + e + "\"; @code = compileEval(text); if (code is null) value = -1;") && Eval<int>("return value;") != -1; }},
    };
    for (const auto& path : paths) {
        log.Clear();
        ASSERT_TRUE(Exec("value = 0;"));
        EXPECT_FALSE(path.compile(Parens(5000))) << path.name;
        EXPECT_EQ(Occurrences(log.All(), kNested), 1u) << path.name << "\n" << log.All().substr(0, 2000);
        log.Clear();
        ASSERT_TRUE(Exec("value = 0;"));
        EXPECT_TRUE(path.compile(Parens(100))) << path.name << "\n" << log.All().substr(0, 2000);
    }
}

// The line names the script and its line: the section's for a section, where
// the running script asked for an eval (with the line of the text it gave).
TEST_F(ScriptNestingTest, TheLineNamesTheScriptAndItsLine)
{
    EXPECT_FALSE(engine.AddScriptCode("deep.as", ("int a;\nint b;\nint x = " + Parens(300) + ";").c_str(), &log, 10));
    EXPECT_NE(log.All().find(std::string(kNested) + " (brackets and statements inside one another): not compiled in deep.as(13:0)"),
              std::string::npos)
        << log.All();
    ASSERT_TRUE(engine.AddScriptCode("caller.as", "bool Ask(const string &in t) {\n  return eval(t) !is null;\n}", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    log.Clear();
    EXPECT_FALSE(Eval<bool>("return Ask(\"1 +\\n\\n" + Parens(300) + "\");"));
    EXPECT_NE(log.All().find(std::string(kNested) +
                             " (brackets and statements inside one another) at line 3 of the text: not compiled in "
                             "caller.as(2:"),
              std::string::npos)
        << log.All();
}

// The library stops the process on a class named with 100 bytes (an
// assertion), and ends on a fault when it formats a message about a function
// whose name passes about 1,000 bytes (a long name, or lambdas inside one
// another, each named after the one around it); 300 conditions in a
// statement take it seconds (the cube of their number). Refused with a line,
// while a name of 99 bytes works.
TEST_F(ScriptNestingTest, TextsTheLibraryCannotTakeAreRefused)
{
    const std::string longest(99, 'n');
    EXPECT_TRUE(engine.AddScriptCode("names.as", ("class " + longest + " { int v; } int Get() { " + longest +
                                                  " x; x.v = 7; return x.v; }").c_str(),
                                     &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    EXPECT_EQ(Eval<int>("return Get();"), 7);
    for (const std::string& text : {"class " + std::string(100, 'c') + " { int v; } void f() { " + std::string(100, 'c') + " x; }",
                                    "void " + std::string(5000, 'f') + "() {}",
                                    "funcdef void F(); void f() { F@ x = " + Repeat("function() { F@ y = ", 100) + "null" +
                                        Repeat("; }", 100) + "; }",
                                    "int f(int y) { return " + Repeat("y > 0 ? y : ", 300) + "0; }"}) {
        log.Clear();
        EXPECT_FALSE(engine.AddScriptCode("long.as", text.c_str(), &log, 0));
        EXPECT_EQ(Occurrences(log.All(), "Script name or number longer than 99 bytes: not compiled in long.as(1:0)") +
                      Occurrences(log.All(), "Script lambdas nested more than 32 deep: not compiled in long.as(1:0)") +
                      Occurrences(log.All(), "Script statement of more than 64 conditions (?:): not compiled in long.as(1:0)"),
                  1u)
            << log.All();
    }
    EXPECT_TRUE(engine.BuildScripts(&log)) << log.All();
}

// A TIMER's script and a script thread double a string of brackets to
// 131,072 levels and eval it (before: SIGSEGV within a second). Refused
// with a line, and so is 5,000 levels in a short text.
TEST_F(ScriptNestingTest, EvalOfDeepTextFromAScriptOrItsThreadIsRefused)
{
    ASSERT_TRUE(engine.AddScriptCode("deep.as", R"as(
        string Deep(int levels) {
            string open = "(", close = ")";
            while (int(open.length()) < levels) { open += open; close += close; }
            return open.substr(0, levels) + "1" + close.substr(0, levels);
        }
        int refused = 0;
        void Try(int levels) {
            if (eval(Deep(levels)) is null) refused++;
        }
        void OnThread() { Try(131072); Try(5000); }
    )as", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    EXPECT_EQ(Eval<int>("Try(131072); Try(5000); return refused;"), 2);
    EXPECT_EQ(Occurrences(log.All(), "bytes given to exec, eval or compile, more than 65536"), 1u) << log.All();
    EXPECT_EQ(Occurrences(log.All(), kNested), 1u) << log.All();
    log.Clear();
    EXPECT_EQ(Eval<int>("refused = 0; Thread@ t = Thread::CreateThread(OnThread); t.run(); t.wait(20000); "
                        "return refused;"),
              2);
    ASSERT_TRUE(Exec("int flush = 0;"));
    EXPECT_EQ(Occurrences(log.All(), kNested), 1u) << log.All();
}

// A thread with a small stack (a host's may have 256 KiB) compiles text at
// the bound: the compile runs on a thread whose stack holds it, its messages
// reach the log, and the module's globals are set up on the calling thread.
TEST_F(ScriptNestingTest, AThreadWithASmallStackCompilesTextAtTheBound)
{
    // Calls inside calls take the most stack of any bracket.
    const std::string calls = Repeat("g(", 250) + "1" + Repeat(")", 250);
    struct SWork
    {
        std::function<void()> run;
    } work {[&] {
        EXPECT_TRUE(engine.AddScriptCode("calls.as", ("int g(int v) { return v + 1; } int x = " + calls + ";").c_str(),
                                         &log, 0));
        EXPECT_TRUE(engine.BuildScripts(&log)) << log.All();
        int x = 0;
        EXPECT_TRUE(engine.EvaluateScript(("return " + calls + " + x;").c_str(), &x, AngelScript::asTYPEID_INT32, &log));
        EXPECT_EQ(x, 2 * 251);
        // An error found on the compile thread is told here.
        EXPECT_FALSE(Exec("int y = " + Repeat("g(", 250) + "nothing" + Repeat(")", 250) + ";"));
        EXPECT_NE(log.All().find("'nothing'"), std::string::npos) << log.All();
    }};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, size_t(256) << 10);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes,
                             [](void* w) -> void* {
                                 static_cast<SWork*>(w)->run();
                                 return nullptr;
                             },
                             &work),
              0);
    pthread_attr_destroy(&attributes);
    pthread_join(thread, nullptr);
}

// A timer's run that evals texts that compile slowly (a function of 2,000
// locals) in a loop stops once its budget is spent: each eval asks first.
// Before, the loop ran 64 lines between two looks at the budget.
TEST_F(ScriptNestingTest, EvalsInASpentRunStop)
{
    std::string slow;
    for (int i = 0; i < 2000; ++i)
        slow += "int v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    ASSERT_LT(slow.size(), AE::ContentBudgets::kMaxScriptEvalBytes);
    ASSERT_TRUE(engine.AddScriptCode("slow.as", "int evals = 0; string text;", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    // The text goes in through the global, not through a compiled literal.
    AngelScript::asIScriptModule* module = engine.GetModule();
    auto* text = static_cast<std::string*>(module->GetAddressOfGlobalVar(module->GetGlobalVarIndexByName("text")));
    ASSERT_NE(text, nullptr);
    *text = slow;
    AE::CRunBudget::SLimits limits = AE::CRunBudget::DefaultLimits();
    limits.perTurn = 20;
    limits.computingPerCut = 5;
    AE::CRunBudget budget(limits);
    {
        const AE::CRunBudget::CRun run(budget, 0);
        log.Clear();
        EXPECT_FALSE(Exec("for (int k = 0; k < 60; k++) { evals++; exec(text); }"));
    }
    const int evals = Eval<int>("return evals;");
    EXPECT_GE(evals, 1);
    EXPECT_LE(evals, 10) << log.All();
    EXPECT_NE(log.All().find("Timers and triggers"), std::string::npos) << log.All();
}

// The skins of the report through the host: a SCRIPT of 5,000 levels fails
// its load with the line, a TIMER and a script thread that eval 131,072
// levels are refused with a line; none ends by a signal (before: SIGSEGV
// in each). A script of 100 levels works.
TEST(ScriptNestingSkin, DeepScriptsOfASkinAreRefusedWithALine)
{
    VelkTest::CTemporaryFolder folder;
    const auto file = [&](const std::string& name, const std::string& root, const std::string& body) {
        std::ofstream(folder / name) << "<" << root << (root == "SKIN" ? " width=\"60\" height=\"20\"" : "")
                                     << ">\n  <PARAM id=\"v\" max=\"100000\" type=\"integer\"/>\n"
                                     << body << "\n</" << root << ">\n";
        return folder / name;
    };
    std::ofstream(folder / "deep.as") << R"as(
string Deep(int levels) {
  string open = "(", close = ")";
  while (int(open.length()) < levels) { open += open; close += close; }
  return open.substr(0, levels) + "1" + close.substr(0, levels);
}
int levels = 131072;
void OnThread() { eval(Deep(levels)); }
void Start() { Thread@ t = Thread::CreateThread(OnThread); t.run(); t.wait(20000); }
)as";
    const auto timer = [](const std::string& script) {
        return "<SCRIPT src=\"deep.as\"/>\n  <ACTION id=\"deep\" type=\"Script\" requires=\"v\" script=\"" + script +
               "\"/>\n  <TIMER id=\"t\" refresh_time_ms=\"20\"/>\n  <ACTION_TRIGGER event_id=\"t.elapsed\" action_id=\"deep\"/>";
    };
    // The timer's own eval, then a script thread's.
    const std::string eval = "if (eval(Deep(levels)) is null) v = 1; Start();";
    const std::string refused = "bytes given to exec, eval or compile, more than 65536: not compiled in ";
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::vector<std::string> lines;
        const char* value;
    } cases[] = {
        {"deep SCRIPT", {"skin", file("deep.xml", "SKIN", "<SCRIPT script=\"int x = " + Parens(5000) + ";\"/>"), folder / "o.png"}, 1, {std::string(kNested) + " (brackets and statements inside one another): not compiled in " + folder / "deep.xml"}, "skin failed"},
        {"TIMER and thread eval", {"model", file("timer.xml", "MODEL", timer(eval)), "--advance", "100", "--get", "v"}, 1, {refused + folder / "timer.xml(", refused + folder / "deep.as(8:"}, "v = 1 "},
        {"honest", {"skin", file("honest.xml", "SKIN", "<SCRIPT script=\"int x = " + Parens(100) + ";\"/>\n  <ACTION id=\"a\" type=\"Script\" requires=\"v\" script=\"v = x + " + Parens(100) + ";\"/>"), folder / "h.png", "--exec", "a", "--get", "v"}, 0, {}, "v = 2 "},
    };
    for (const auto& c : cases) {
        const auto run = VelkTest::RunHost(c.arguments);
        const std::string all = run.out + run.err;
        EXPECT_EQ(run.signal, 0) << c.name;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << all.substr(0, 3000);
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << c.name << "\n" << run.err.substr(0, 3000);
        for (const std::string& line : c.lines)
            EXPECT_NE(all.find(line), std::string::npos) << c.name << ": " << line << "\n" << all.substr(0, 3000);
        EXPECT_NE(run.out.find(c.value), std::string::npos) << c.name << "\n" << run.out.substr(0, 3000);
    }
}

} // namespace
