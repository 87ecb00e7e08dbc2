// The same libraries registered through the generic calling convention, as
// on a library built without native calls.

#include "ScriptTestSupport.h"

#include "script/engine/ASCallingConvention.h"

using namespace ScriptTest;

namespace {

class GenericCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Velk::AngelScriptEngine::ForceGenericCalls(true);
        ASSERT_TRUE(engine.Init(nullptr, true, false));
    }
    void TearDown() override { Velk::AngelScriptEngine::ForceGenericCalls(false); }

    std::string Eval(const std::string& body)
    {
        std::string value;
        EXPECT_TRUE(engine.EvaluateScript(body.c_str(), &value, engine.GetStringTypeId(), nullptr)) << log.All();
        return value;
    }

    CRecordingLog log;
    Velk::AngelScriptEngine::CASEngine engine {&log};
};

TEST_F(GenericCallsTest, GlobalFunctionsBehaveAlike)
{
    EXPECT_EQ(Eval("int v = 0; eval(\"20+1\").retrieve(v); bytecode@ b = compileEval(\"2*2\"); int w = 0;"
                   " eval(b).retrieve(w); double r = rand(5, 5); print(\"p\");"
                   " return \"\" + v + \",\" + w + \",\" + r + \",\" + exec(\"int q = 1;\") + \",\" + exec(b);"),
              "21,4,5,true,true");
    EXPECT_TRUE(log.Contains("p"));
    log.Clear();
    EXPECT_FALSE(engine.ExecuteScript("system(\"true\");", nullptr));
    EXPECT_TRUE(log.Contains("Running shell commands is disabled")) << log.All();
}

TEST_F(GenericCallsTest, LibrariesBehaveAlike)
{
    EXPECT_EQ(Eval("utf8::iterator it(\"a\\xC3\\xA9\"); utf8::iterator c(it); string a = it.next(); string b = it.next();"
                   " c = it; return a + \",\" + b.length() + \",\" + it.index() + \",\" + c.index() + \",\""
                   " + utf8::length(\"xy\") + utf8::isValid(\"\\xC3\");"),
              "a,2,1,1,2false");
    EXPECT_EQ(Eval("XmlNode@ n = XmlParse(\"<a b='1'><c/></a>\"); string text; XmlWrite(n, text, true); return text;"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a b=\"1\"><c/></a>");
    EXPECT_EQ(Eval("StopWatch w; w.Start(); w.Stop(); return \"\" + (w.elapsed >= 0);"), "true");
    log.Clear();
    EXPECT_FALSE(engine.ExecuteScript("filesystem fs; fs.getFiles();", nullptr));
    EXPECT_TRUE(log.Contains("File access is disabled")) << log.All();
}

} // namespace
