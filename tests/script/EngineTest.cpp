#include "ScriptTestSupport.h"

#include "script/engine/CASCommand.h"
#include "core/serialization/Base64.h"
#include "script/engine/CMersenneTwister.h"

#include <angelscript.h>

#include <memory>
#include <vector>

using namespace ScriptTest;
using Velk::AngelScriptEngine::CASCommand;
using Velk::AngelScriptEngine::CASEngine;
using Velk::AngelScriptEngine::CMersenneTwister;
using Velk::AngelScriptEngine::IASScript;

namespace {

class EngineTest : public CEngineFixture
{
};

// Compiler messages: one line each, the position only with a section.
TEST_F(EngineTest, CompilerMessagesAreFormattedAsOneLine)
{
    struct CCase
    {
        AngelScript::asEMsgType type;
        const char* section;
        const char* expected;
    };
    const CCase cases[] = {
        {AngelScript::asMSGTYPE_ERROR, "s", "Error: t in s(3:7)"},
        {AngelScript::asMSGTYPE_WARNING, "s", "Warning: t in s(3:7)"},
        {AngelScript::asMSGTYPE_INFORMATION, "s", "t in s(3:7)"},
        {AngelScript::asMSGTYPE_ERROR, nullptr, "Error: t"},
        {AngelScript::asMSGTYPE_ERROR, "", "Error: t in (3:7)"},
    };
    for (const CCase& c : cases) {
        log.Clear();
        AngelScript::asSMessageInfo info {c.section, 3, 7, c.type, "t"};
        engine.OnMessage(&info);
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0].text, c.expected);
        EXPECT_EQ(log.messages[0].type, int(c.type));
    }
    log.Clear();
    engine.OnMessage(nullptr);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].text, "Unknown Error");
    EXPECT_EQ(log.messages[0].type, 2);
}

TEST_F(EngineTest, CompileErrorsReachTheLogWithTheirSection)
{
    EXPECT_FALSE(engine.ExecuteScript("int x = ;", &log));
    EXPECT_TRUE(log.Contains("Error: ")) << log.All();
    EXPECT_TRUE(log.Contains(" in _LocalScript_(")) << log.All();
}

TEST_F(EngineTest, ScriptExceptionsAreLoggedWithTheirPosition)
{
    ASSERT_TRUE(engine.AddScriptCode("sec", "void f()\n{\n  throw(\"boom\");\n}\n", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    log.Clear();
    EXPECT_FALSE(engine.ExecuteScript("f();", &log));
    ASSERT_EQ(log.messages.size(), 1u) << log.All();
    EXPECT_EQ(log.messages[0].type, 0);
    EXPECT_EQ(log.messages[0].text.rfind("Exception: boom in sec(3:", 0), 0u) << log.All();
}

TEST_F(EngineTest, RequireLibraryRegistersEachLibraryOnce)
{
    const AngelScript::asUINT before = Engine()->GetGlobalPropertyCount();
    EXPECT_TRUE(engine.RequireLibrary("OpenGL"));
    const AngelScript::asUINT after = Engine()->GetGlobalPropertyCount();
    EXPECT_GT(after, before);
    EXPECT_TRUE(engine.RequireLibrary("OpenGL"));
    EXPECT_EQ(Engine()->GetGlobalPropertyCount(), after);
    EXPECT_TRUE(log.messages.empty()) << log.All();

    EXPECT_FALSE(engine.RequireLibrary("opengl"));
    EXPECT_FALSE(engine.RequireLibrary("Vk::Sound"));
    EXPECT_FALSE(engine.RequireLibrary(nullptr));

    // A new engine registers it again.
    ASSERT_TRUE(engine.Init(&log, true, false));
    EXPECT_FALSE(Exec("GLenum x = GL_ACCUM;"));
    log.Clear();
    EXPECT_TRUE(engine.RequireLibrary("OpenGL"));
    EXPECT_EQ(Eval<int>("return int(GL_ACCUM);"), 0x0100);
}

TEST_F(EngineTest, PrintGoesToTheLogOrToStandardOutput)
{
    EXPECT_TRUE(Exec("print(\"hello\");"));
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].type, 2);
    EXPECT_EQ(log.messages[0].text, "hello");

    CASEngine quiet;
    ASSERT_TRUE(quiet.Init(nullptr, true, false));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(quiet.ExecuteScript("print(\"\"); print(\"x\"); print(\"\");", nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "x");
}

TEST_F(EngineTest, InitAgainDiscardsTheEngineAndItsScripts)
{
    ASSERT_TRUE(engine.AddScriptCode("globals", "int counter = 4;", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log));
    EXPECT_EQ(Eval<int>("return counter;"), 4);
    std::unique_ptr<IASScript> script(engine.CompileScript("counter++;", &log, "cmd", 1));
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->Run(nullptr));

    ASSERT_TRUE(engine.Init(&log, true, false));
    log.Clear();
    EXPECT_FALSE(Exec("counter = 1;"));
    // A script of the discarded engine is inert.
    EXPECT_FALSE(script->Run(nullptr));
    script.reset();

    // So is one whose wrapper is gone.
    auto other = std::make_unique<CASEngine>();
    ASSERT_TRUE(other->Init(nullptr, true, false));
    std::unique_ptr<IASScript> orphan(other->CompileScript("int a = 1;", nullptr, nullptr, 0));
    ASSERT_TRUE(orphan);
    other.reset();
    EXPECT_FALSE(orphan->Run(nullptr));
}

TEST_F(EngineTest, ExpressionWrapping)
{
    struct CCase
    {
        const char* text;
        const char* wrapped;
    };
    const CCase cases[] = {
        {"1+2", "return any(1+2);"},
        {"1+2;", "return any(1+2);"},
        {"1+2;;", "return any(1+2;);"},
        {"return any(5);", "return any(5);"},
        {"", "return any();"},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(CASEngine::WrapExpression(c.text), c.wrapped) << c.text;
}

TEST_F(EngineTest, EvalAndCompileFromScripts)
{
    EXPECT_EQ(Eval<int>("int v = 0; eval(\"1+2\").retrieve(v); return v;"), 3);
    EXPECT_EQ(Eval<int>("int v = 0; eval(\"1+2;\").retrieve(v); return v;"), 3);
    EXPECT_EQ(Eval<int>("int v = 0; eval(\"return any(7);\").retrieve(v); return v;"), 7);
    EXPECT_TRUE(Eval<bool>("return eval(\"1+\") is null;"));

    EXPECT_EQ(Eval<int>("bytecode@ b = compileEval(\"2*3\"); int v = 0; eval(b).retrieve(v); return v;"), 6);
    // A compiled statement has no "any@" result.
    EXPECT_TRUE(Eval<bool>("bytecode@ b = compile(\"int a = 1;\"); return b !is null && eval(b) is null;"));
    EXPECT_TRUE(Eval<bool>("return compile(\"int a = ;\") is null;"));
    EXPECT_TRUE(Eval<bool>("bytecode@ b = compile(\"int a = 1;\"); return exec(b) && exec(b);"));
}

TEST_F(EngineTest, ExecNestsInTheRunningContext)
{
    ASSERT_TRUE(engine.AddScriptCode("globals", "int counter = 0;", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log));
    EXPECT_EQ(Eval<int>("int local = 5; bool ok = exec(\"counter += 1;\"); counter += 10;"
                        " return ok ? counter + local : -1;"),
              16);
    EXPECT_TRUE(Eval<bool>("return !exec(\"int a = ;\");"));
}

TEST_F(EngineTest, AnExceptionInsideEvalGivesNullAndIsLogged)
{
    log.Clear();
    EXPECT_TRUE(Eval<bool>("return eval(\"throw(\\\"inner\\\")\") is null;"));
    EXPECT_TRUE(log.Contains("Exception: inner")) << log.All();
}

TEST_F(EngineTest, SectionsWithOneNameKeepTheFirst)
{
    EXPECT_TRUE(engine.AddScriptCode("same", "int first = 1;", &log, 0));
    EXPECT_TRUE(engine.AddScriptCode("same", "int second = 2;", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log));
    EXPECT_EQ(Eval<int>("return first;"), 1);
    EXPECT_FALSE(Exec("int x = second;"));
}

TEST_F(EngineTest, LineOffsetsNumberTheSectionsLines)
{
    EXPECT_TRUE(engine.AddScriptCode("skin.xml#1", "void f() {\n int x = ; }", &log, 9));
    EXPECT_FALSE(engine.BuildScripts(&log));
    EXPECT_TRUE(log.Contains(" in skin.xml#1(11:")) << log.All();

    log.Clear();
    EXPECT_EQ(engine.CompileScript("int y = ;", &log, "actions", 20), nullptr);
    // The wrapping function's header takes the line before the script.
    EXPECT_TRUE(log.Contains(" in actions(21:")) << log.All();
}

TEST_F(EngineTest, EvaluateToStringHandsOverANewText)
{
    char* text = nullptr;
    ASSERT_TRUE(engine.EvaluateToString("return \"ab\" + \"c\";", text, &log));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abc");
    delete[] text;
    EXPECT_FALSE(engine.EvaluateToString("return 1;", text, nullptr));
    EXPECT_EQ(text, nullptr);
}

TEST_F(EngineTest, CompiledScriptsEvalOnlyTheirOwnResultType)
{
    std::unique_ptr<IASScript> expression(engine.CompileExpression("return 40 + 2;", AngelScript::asTYPEID_INT32, &log));
    ASSERT_TRUE(expression);
    int value = 0;
    EXPECT_TRUE(expression->Eval(&value, AngelScript::asTYPEID_INT32, nullptr));
    EXPECT_EQ(value, 42);
    double other = 0;
    EXPECT_FALSE(expression->Eval(&other, AngelScript::asTYPEID_DOUBLE, nullptr));
    EXPECT_EQ(other, 0);
}

TEST_F(EngineTest, CommandsRunTheirScript)
{
    ASSERT_TRUE(engine.AddScriptCode("globals", "int runs = 0;", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log));
    CASCommand command;
    command.Execute(); // nothing yet
    command.SetScript(engine.CompileScript("runs++;", &log, "cmd", 1), true);
    command.Execute();
    command.Execute();
    EXPECT_EQ(Eval<int>("return runs;"), 2);
    command.SetScript(nullptr, true);
    command.Execute();
    EXPECT_EQ(Eval<int>("return runs;"), 2);
}

TEST_F(EngineTest, RandStaysWithinItsBounds)
{
    EXPECT_TRUE(Eval<bool>("for (int i = 0; i < 1000; i++) { double r = rand(2, 3); if (r < 2 || r > 3) return false; }"
                           " double u = rand(); return u >= 0 && u <= 1;"));
}

TEST_F(EngineTest, RunawayRecursionEndsInAScriptException)
{
    ASSERT_TRUE(engine.AddScriptCode("rec", "int down(int n) { return down(n + 1) + 1; }", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log));
    log.Clear();
    EXPECT_FALSE(Exec("down(0);"));
    EXPECT_TRUE(log.Contains("Exception: Stack overflow")) << log.All();
}

TEST(MersenneTwister, ReferenceOutputs)
{
    CMersenneTwister seeded = CMersenneTwister::Unseeded();
    seeded.Seed(5489);
    CMersenneTwister unseeded = CMersenneTwister::Unseeded();
    EXPECT_EQ(seeded.Next(), 3499211612u);
    EXPECT_EQ(unseeded.Next(), 3499211612u);
    EXPECT_EQ(seeded.Next(), 581869302u);
    // The 10000th output of the reference generator seeded with 5489.
    CMersenneTwister reference = CMersenneTwister::Unseeded();
    uint32_t last = 0;
    for (int i = 0; i < 10000; ++i)
        last = reference.Next();
    EXPECT_EQ(last, 4123659995u);

    EXPECT_EQ(CMersenneTwister::ToUniform(4294967295u, 0, 1), 1.0);
    EXPECT_EQ(CMersenneTwister::ToUniform(4294967295u, 0, 5), 5.0);
    EXPECT_EQ(CMersenneTwister::ToUniform(0, 2, 5), 2.0);
}

// The decoder behind byte values in script dictionaries.
TEST(Base64Decoder, DecodesTheEncodersText)
{
    struct CCase
    {
        const char* text;
        std::vector<uint8_t> bytes;
        bool ok;
    };
    const CCase cases[] = {
        {"QUI=", {0x41, 0x42}, true},   {"QQ==", {0x41}, true}, {"QUJD", {0x41, 0x42, 0x43}, true},
        {"", {}, true},                 {"QUI", {}, false},     {"QU*=", {}, false},
        {"QUJD\xC3\xA9==", {}, false}, {"Q=JD", {}, false},
    };
    for (const CCase& c : cases) {
        unsigned size = 77;
        std::unique_ptr<uint8_t[]> bytes(Velk::Serialization::DecodeTextAsBytes(c.text, size));
        EXPECT_EQ(bytes != nullptr, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(std::vector<uint8_t>(bytes.get(), bytes.get() + size), c.bytes) << c.text;
        } else {
            EXPECT_EQ(size, 77u) << c.text;
        }
    }
    EXPECT_EQ(Velk::Serialization::DecodedTextSize("QUI=", 4), 2u);
    EXPECT_EQ(Velk::Serialization::DecodedTextSize("QUI", 3), 0u);
}

} // namespace
