// A module's reset (a failed build, a discard, a build refused before its
// globals ran, the engine's close) releases only what the module's
// initialisation stored: the globals of a build that never ran them hold
// nothing, whatever the heap held where they were made. A skin author's
// typo is told as its compile error, with its line.

#include "ScriptTestSupport.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptstdstring.h>

#include <string>
#include <vector>

using namespace ScriptTest;
using Velk::AngelScriptEngine::CASEngine;

namespace {

struct SBuildCase
{
    const char* name;
    std::vector<const char*> sections;
};

// Object globals (arrays, strings, handles of script classes and of
// registered types, delegates) beside the faults an author makes.
const SBuildCase kFailedBuilds[] = {
    {"a global array and a missing ';'", {"array<int> a;\nvoid Go() {\n  int x = 1\n}"}},
    {"a correct section beside an unknown name", {"array<int> a = {1, 2};\nstring s = \"s\";\nvoid Go() {}", "int q = nosuch;"}},
    {"a class handle and an unknown call", {"class V {}\nV@ g;\nvoid Go() { nosuch(); }"}},
    {"every kind of object global and a type error",
     {"funcdef void F();\nclass V {}\nV v;\nV@ h = V();\narray<V@> list;\nF@ f;\nstring s;\n"
      "array<string> names;\nvoid Go() { int x = \"text\"; }"}},
};

class CLibraryEngine
{
public:
    CLibraryEngine()
    {
        m_engine = AngelScript::asCreateScriptEngine();
        AngelScript::RegisterStdString(m_engine);
        AngelScript::RegisterScriptArray(m_engine, true);
    }
    ~CLibraryEngine() { m_engine->ShutDownAndRelease(); }

    // Builds the sections as the module "" (replacing the one before);
    // answers the build's result.
    int Build(const std::vector<const char*>& sections, bool initialise)
    {
        m_engine->SetEngineProperty(AngelScript::asEP_INIT_GLOBAL_VARS_AFTER_BUILD, initialise);
        AngelScript::asIScriptModule* module = m_engine->GetModule("", AngelScript::asGM_ALWAYS_CREATE);
        for (size_t i = 0; i < sections.size(); ++i)
            module->AddScriptSection(("section" + std::to_string(i)).c_str(), sections[i]);
        return module->Build();
    }

    void Discard() { m_engine->DiscardModule(""); }

private:
    AngelScript::asIScriptEngine* m_engine = nullptr;
};

// Every path that resets a module whose globals never ran: the failed build
// itself, the next build over it, its discard, the engine's close; and a
// build that succeeded but was refused before its initialisation, discarded.
// The slots of those globals are made from memory the failed builds before
// them used (an instrumented build fills every new block with non-zero
// bytes): the old library released them as objects.
TEST(ModuleReset, FailedAndRefusedBuildsReleaseNothing)
{
    for (const SBuildCase& test : kFailedBuilds) {
        SCOPED_TRACE(test.name);
        CLibraryEngine engine;
        for (int round = 0; round < 3; ++round)
            EXPECT_LT(engine.Build(test.sections, true), 0);
        engine.Discard();
        EXPECT_LT(engine.Build(test.sections, true), 0);
    }
    // What a refused build leaves: declared, never initialised.
    const std::vector<const char*> built = {"class V {}\nV@ g;\narray<int> a;\nstring s;\nvoid Go() {}"};
    {
        CLibraryEngine engine;
        for (int round = 0; round < 3; ++round) {
            EXPECT_GE(engine.Build(built, false), 0);
            engine.Discard();
        }
        EXPECT_GE(engine.Build(built, false), 0);
    }
    // A module that did initialise its globals still releases them when a
    // failed build replaces it (the leak check of an instrumented build
    // sees any left behind).
    {
        CLibraryEngine engine;
        EXPECT_GE(engine.Build(built, true), 0);
        EXPECT_LT(engine.Build(kFailedBuilds[0].sections, true), 0);
        EXPECT_GE(engine.Build(built, true), 0);
    }
}

// The same faults in the product's engine: the build (its trial first) is
// refused with the compiler's error and where it is, never a crash of the
// trial, and the engine builds and runs the corrected text after it.
TEST(ModuleReset, ATyposCompileErrorIsToldWithItsLine)
{
    struct SCase
    {
        const SBuildCase& build;
        const char* error;
    };
    const SCase cases[] = {
        {kFailedBuilds[0], "Error: Expected ',' or ';' in section0(4:1)"},
        {kFailedBuilds[1], "Error: No matching symbol 'nosuch' in section1(1:9)"},
        {kFailedBuilds[2], "Error: No matching symbol 'nosuch' in section0(3:13)"},
        {kFailedBuilds[3], "Error: Can't implicitly convert from 'const string' to 'int'. in section0(9:21)"},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.build.name);
        CRecordingLog log;
        CASEngine engine(&log);
        ASSERT_TRUE(engine.Init(&log, true, false));
        for (size_t i = 0; i < test.build.sections.size(); ++i)
            ASSERT_TRUE(engine.AddScriptCode(("section" + std::to_string(i)).c_str(), test.build.sections[i], &log, 0));
        EXPECT_FALSE(engine.BuildScripts(&log));
        EXPECT_TRUE(log.Contains(test.error)) << log.All();
        EXPECT_FALSE(log.Contains("abnormally")) << log.All();
        log.Clear();
        ASSERT_TRUE(engine.AddScriptCode("fixed", "array<int> a = {1, 2};\nint Go() { return a[1]; }", &log, 0));
        EXPECT_TRUE(engine.BuildScripts(&log)) << log.All();
        int two = 0;
        EXPECT_TRUE(engine.EvaluateScript("return Go();", &two, AngelScript::asTYPEID_INT32, &log)) << log.All();
        EXPECT_EQ(two, 2);
    }
}

} // namespace
