// The trial compiles what the process compiles, and a failed check of the
// script library is never gone past: the helper configures its engine as the
// process does (template callbacks and value types' sizes included); a text
// whose compile fails a check is refused with one line naming it; a failed
// check that guards memory stops the process; honest texts never fail one
// (a million references to one object run clean and quiet); and the helper
// sees nothing of the host's environment.

#include "ScriptTestSupport.h"

#include "appengine/access/ContentBudgets.h"
#include "script/engine/ScriptCompileTrial.h"
#include "script/engine/ScriptTrialEngine.h"

#include <angelscript.h>
#include <angelscript/scripthelper.h>
#include <angelscript/scriptstdstring.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ScriptTest;
using Velk::AngelScriptEngine::CASEngine;
using Velk::AngelScriptEngine::ETrialEnd;
using Velk::AngelScriptEngine::STrialRequest;

namespace {

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

void AddType(AngelScript::asIScriptEngine* engine, std::set<int>& seen, std::vector<int>& order, int typeId)
{
    // Primitives, and the "?" of a variable type (-1), have no type info.
    if (typeId < 0 || (typeId & AngelScript::asTYPEID_MASK_OBJECT) == 0)
        return;
    const AngelScript::asITypeInfo* type = engine->GetTypeInfoById(typeId);
    if (!type || !seen.insert(type->GetTypeId()).second)
        return;
    order.push_back(type->GetTypeId());
    for (AngelScript::asUINT i = 0; i < type->GetSubTypeCount(); ++i)
        AddType(engine, seen, order, type->GetSubTypeId(i));
}

void AddFunctionTypes(AngelScript::asIScriptEngine* engine, std::set<int>& seen, std::vector<int>& order,
                      const AngelScript::asIScriptFunction* function)
{
    if (!function)
        return;
    AddType(engine, seen, order, function->GetReturnTypeId());
    for (AngelScript::asUINT p = 0; p < function->GetParamCount(); ++p) {
        int typeId = 0;
        function->GetParam(p, &typeId);
        AddType(engine, seen, order, typeId);
    }
}

// Everything of an engine's configuration a compile sees: its written form,
// and every type it registered or made from a template, with its flags, size
// and behaviours (kind and declaration: a template callback among them).
std::string Describe(AngelScript::asIScriptEngine* engine)
{
    std::ostringstream out;
    WriteConfigToStream(engine, out);
    engine->SetDefaultNamespace("");
    std::set<int> seen;
    std::vector<int> order;
    for (AngelScript::asUINT i = 0; i < engine->GetObjectTypeCount(); ++i)
        AddType(engine, seen, order, engine->GetObjectTypeByIndex(i)->GetTypeId());
    for (AngelScript::asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i)
        AddFunctionTypes(engine, seen, order, engine->GetGlobalFunctionByIndex(i));
    for (size_t n = 0; n < order.size(); ++n) {
        const AngelScript::asITypeInfo* type = engine->GetTypeInfoById(order[n]);
        for (AngelScript::asUINT m = 0; m < type->GetMethodCount(); ++m)
            AddFunctionTypes(engine, seen, order, type->GetMethodByIndex(m));
        for (AngelScript::asUINT b = 0; b < type->GetBehaviourCount(); ++b)
            AddFunctionTypes(engine, seen, order, type->GetBehaviourByIndex(b, nullptr));
    }
    for (const int typeId : order) {
        const AngelScript::asITypeInfo* type = engine->GetTypeInfoById(typeId);
        out << "type " << engine->GetTypeDeclaration(typeId, true) << " flags " << type->GetFlags() << " size "
            << type->GetSize() << "\n";
        for (AngelScript::asUINT b = 0; b < type->GetBehaviourCount(); ++b) {
            AngelScript::asEBehaviours kind {};
            const AngelScript::asIScriptFunction* behaviour = type->GetBehaviourByIndex(b, &kind);
            out << "  behaviour " << int(kind) << " " << (behaviour ? behaviour->GetDeclaration() : "?") << "\n";
        }
    }
    return out.str();
}

// String constants of a compile that is never run.
class CStrings : public AngelScript::asIStringFactory
{
public:
    const void* GetStringConstant(const char* data, AngelScript::asUINT length) override
    {
        return &m_kept.emplace_back(data, length);
    }
    int ReleaseStringConstant(const void*) override { return 0; }
    int GetRawStringData(const void* text, char* data, AngelScript::asUINT* length) const override
    {
        const auto* string = static_cast<const std::string*>(text);
        if (length)
            *length = AngelScript::asUINT(string->size());
        if (data)
            string->copy(data, string->size());
        return 0;
    }

private:
    std::vector<std::string> m_kept;
};

} // namespace

// The helper's engine is the process's: the same written configuration, the
// same types made from templates with the same flags (the array's callback
// takes the collector off arrays of strings), the array's template callback,
// and value types of the same size (they place a function's variables).
TEST(ScriptTrialEngine, TheHelpersConfigurationIsTheProcesss)
{
    CRecordingLog log;
    CASEngine process(&log);
    ASSERT_TRUE(process.Init(&log, true, false));
    const std::string config = Velk::AngelScriptEngine::TrialEngine::WriteTrialConfig(process.GetEngine());
    const std::string expected = Describe(process.GetEngine());

    CStrings strings;
    AngelScript::asIScriptEngine* helper = AngelScript::asCreateScriptEngine();
    ASSERT_NE(helper, nullptr);
    std::string messages;
    helper->SetMessageCallback(
        asFUNCTION(+[](const AngelScript::asSMessageInfo* message, void* all) {
            *static_cast<std::string*>(all) += std::string(message->message) + "\n";
        }),
        &messages, AngelScript::asCALL_CDECL);
    ASSERT_GE(Velk::AngelScriptEngine::TrialEngine::ConfigureTrialEngine(helper, config, &strings), 0) << messages;
    EXPECT_EQ(messages, "");
    // The one difference meant: the helper never runs globals' initialisers.
    helper->SetEngineProperty(AngelScript::asEP_INIT_GLOBAL_VARS_AFTER_BUILD,
                              process.GetEngine()->GetEngineProperty(AngelScript::asEP_INIT_GLOBAL_VARS_AFTER_BUILD));
    const std::string made = Describe(helper);
    EXPECT_EQ(made, expected);
    // What the comparison must see: the callback, and a size.
    EXPECT_NE(made.find("behaviour " + std::to_string(int(AngelScript::asBEHAVE_TEMPLATE_CALLBACK)) + " bool"),
              std::string::npos);
    const AngelScript::asITypeInfo* string = helper->GetTypeInfoByName("string");
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(string->GetSize(), process.GetEngine()->GetTypeInfoByName("string")->GetSize());
    helper->ShutDownAndRelease();
}

// Arrays of a class with no default constructor, in each form that reached
// a failed check of the library in the process's compile and then indexed a
// table with -1: the helper now sees what the process sees, and each is
// refused with one line naming the check; the process never fails a check
// itself, and goes on.
TEST(ScriptTrialChecks, ArraysOfAClassWithNoDefaultConstructorAreRefusedWithOneLine)
{
    const std::string nd = "class ND { ND(int a) {} }\n";
    const struct
    {
        const char* name;
        std::string section;
    } cases[] = {
        {"ND[][]", nd + "void Go() { ND[][] a; }"},
        {"ND[][][]", nd + "void Go() { ND[][][] a; }"},
        {"array<ND[]>", nd + "void Go() { array<ND[]> a; }"},
        {"cast<ND[][]>", nd + "void Go() { ref@ r; cast<ND[][]>(r); }"},
        {"auto = ND[][]()", nd + "void Go() { auto a = ND[][](); }"},
        {"ND[][] = {}", nd + "void Go() { ND[][] a = {}; }"},
        {"any.retrieve", nd + "void Go() { any x; ND[][] a; x.retrieve(a); }"},
        {"dictionary.get", nd + "void Go() { dictionary d; ND[][] a; d.get('k', a); }"},
    };
    for (const auto& c : cases) {
        CRecordingLog log;
        CASEngine engine(&log);
        ASSERT_TRUE(engine.Init(&log, true, false));
        const AngelScript::asUINT before = AngelScript::asGetThreadFailedChecks();
        const bool built = engine.AddScriptCode("nd.as", c.section.c_str(), &log, 0) && engine.BuildScripts(&log);
        EXPECT_EQ(AngelScript::asGetThreadFailedChecks(), before) << c.name;
        EXPECT_FALSE(built) << c.name;
        EXPECT_EQ(log.messages.size(), 1u) << c.name << "\n" << log.All();
        EXPECT_EQ(Occurrences(log.All(), "its trial compile failed the script library's internal check "
                                         "dtIn.GetTokenType() == ttQuestion"),
                  1u)
            << c.name << "\n" << log.All();
        EXPECT_EQ(engine.GetModule() ? engine.GetModule()->GetFunctionByName("Go") : nullptr, nullptr) << c.name;
        int value = 0;
        EXPECT_TRUE(engine.EvaluateScript("return 2;", &value, AngelScript::asTYPEID_INT32, &log)) << log.All();
        EXPECT_EQ(value, 2) << c.name;
    }
}

// A function of about 4,100 string locals reaches past the 16-bit offsets
// of the byte code: the library refuses it with a compile error, where it
// compiled it with offsets that wrap onto each other (it ran and wrote into
// freed memory); one of 1,000 compiles. In the binding: refused with a line.
TEST(ScriptTrialChecks, AFunctionWhoseVariablesPassTheStackOffsetsIsRefused)
{
    const auto function = [](int count) {
        std::string text = "int Go() {\n";
        for (int i = 0; i < count; ++i)
            text += "string s" + std::to_string(i) + " = \"v\";\n";
        return text + "return s0.length(); }\n";
    };
    for (const int count : {4150, 1000}) {
        CStrings strings;
        AngelScript::asIScriptEngine* plain = AngelScript::asCreateScriptEngine();
        ASSERT_NE(plain, nullptr);
        std::string messages;
        plain->SetMessageCallback(
            asFUNCTION(+[](const AngelScript::asSMessageInfo* message, void* all) {
                *static_cast<std::string*>(all) += std::string(message->message) + "\n";
            }),
            &messages, AngelScript::asCALL_CDECL);
        RegisterStdString(plain);
        AngelScript::asIScriptModule* module = plain->GetModule("locals", AngelScript::asGM_ALWAYS_CREATE);
        const std::string text = function(count);
        module->AddScriptSection("locals.as", text.c_str(), text.size());
        const int built = module->Build();
        if (count > 4000) {
            EXPECT_LT(built, 0);
            EXPECT_NE(messages.find("need more stack than a function may have"), std::string::npos)
                << messages.substr(0, 2000);
        } else {
            EXPECT_GE(built, 0) << messages.substr(0, 2000);
        }
        plain->ShutDownAndRelease();
    }
    CRecordingLog log;
    CASEngine engine(&log);
    ASSERT_TRUE(engine.Init(&log, true, false));
    EXPECT_FALSE(engine.AddScriptCode("locals.as", function(4150).c_str(), &log, 0) && engine.BuildScripts(&log));
    EXPECT_EQ(Occurrences(log.All(), ": not compiled") + Occurrences(log.All(), "need more stack"), 1u)
        << log.All().substr(0, 3000);
    int value = 0;
    EXPECT_TRUE(engine.EvaluateScript("return 3;", &value, AngelScript::asTYPEID_INT32, &log)) << log.All();
    EXPECT_EQ(value, 3);
}

// A million honest references to one object are no fault: the script runs
// to its end, and nothing is written about it.
TEST(ScriptTrialChecks, AMillionReferencesToOneObjectRunCleanAndQuiet)
{
    CRecordingLog log;
    CASEngine engine(&log);
    ASSERT_TRUE(engine.Init(&log, true, false));
    ASSERT_TRUE(engine.AddScriptCode("refs.as",
                                     "class V { int x = 7; }\n"
                                     "int Go() { V v; array<V@> all(1000001, v); return all[1000000].x; }",
                                     &log, 0)
                && engine.BuildScripts(&log))
        << log.All();
    const AngelScript::asUINT before = AngelScript::asGetThreadFailedChecks();
    testing::internal::CaptureStderr();
    int value = 0;
    const bool ran = engine.EvaluateScript("return Go();", &value, AngelScript::asTYPEID_INT32, &log);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ran) << log.All();
    EXPECT_EQ(value, 7);
    EXPECT_EQ(AngelScript::asGetThreadFailedChecks(), before);
    EXPECT_EQ(told.find("internal check"), std::string::npos) << told.substr(0, 500);
}

// A check that guards memory stops the process where it failed, with its
// line: here the collector asked for references while it is not collecting
// (an add-on's fault), which would otherwise write to its free nodes.
TEST(ScriptTrialChecksDeathTest, AFailedCheckThatGuardsMemoryStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            AngelScript::asIScriptEngine* engine = AngelScript::asCreateScriptEngine();
            int object = 0;
            engine->GCEnumCallback(&object);
        },
        "internal check failed: isProcessing .*stopping");
}

// A helper gets the sanitizers' options and what tests give it, nothing else
// of the host's environment (a host's variable named as a test hook once
// deleted a file at every scripted skin's load).
TEST(ScriptTrialChecks, TheHelperGetsNoneOfTheHostsEnvironment)
{
    const std::string file = "/tmp/velk-trial-env-" + std::to_string(getpid());
    std::ofstream(file) << "keep";
    CScopedEnv wait("VELK_SCRIPT_CHECK_TEST_WAIT", file.c_str());
    CScopedEnv probe("VELK_TRIAL_ENVIRONMENT_PROBE", "1");
    for (const pid_t helper : Velk::AngelScriptEngine::TrialHelperIds())
        kill(helper, SIGKILL);
    CRecordingLog log;
    CASEngine engine(&log);
    ASSERT_TRUE(engine.Init(&log, true, false));
    int value = 0;
    EXPECT_TRUE(engine.EvaluateScript("return 5;", &value, AngelScript::asTYPEID_INT32, &log)) << log.All();
    EXPECT_EQ(value, 5);
    EXPECT_EQ(access(file.c_str(), F_OK), 0);
    unlink(file.c_str());
    const std::vector<pid_t> helpers = Velk::AngelScriptEngine::TrialHelperIds();
    ASSERT_FALSE(helpers.empty());
    for (const pid_t helper : helpers) {
        std::ifstream in("/proc/" + std::to_string(helper) + "/environ");
        std::string setting;
        while (std::getline(in, setting, '\0')) {
            const std::string name = setting.substr(0, setting.find('='));
            EXPECT_TRUE(name == "ASAN_OPTIONS" || name == "UBSAN_OPTIONS" || name == "LSAN_OPTIONS"
                        || name == "TSAN_OPTIONS" || name == "VELK_SCRIPT_CHECK_TEST"
                        || (name == "VELK_SCRIPT_CHECK_TEST_WAIT" && setting != name + "=" + file))
                << setting;
        }
    }
}

// The helper's test hooks, given to the helpers this process starts (see
// ScriptContainTest.cpp): "UsedFault" ends a helper that served before.
namespace {

const std::string kHook = "velkTrialHook";

STrialRequest PlainRequest(const std::string& code, const std::shared_ptr<const void>& window = nullptr)
{
    static const std::shared_ptr<const std::string> config = [] {
        CRecordingLog log;
        CASEngine engine(&log);
        EXPECT_TRUE(engine.Init(&log, true, false));
        return Velk::AngelScriptEngine::WrittenConfig(
            engine.GetEngine(), Velk::AngelScriptEngine::InternTrialText("plain engine of the checks tests"));
    }();
    STrialRequest request;
    request.window = window;
    request.engine = Velk::AngelScriptEngine::InternTrialText(*config);
    request.config = config;
    request.functions.push_back({"trial", "void _LocalScript_() {\n" + code + "\n;}", 1, 0});
    return request;
}

// Helpers started from now on get the settings (and the hook word); the
// settings before come back at the end of the scope.
class CHelperSettings
{
public:
    CHelperSettings() = default;
    CHelperSettings(const CHelperSettings&) = delete;
    ~CHelperSettings()
    {
        Velk::AngelScriptEngine::SetTrialHelperTestEnvironment(m_before);
        KillHelpers();
    }

    void Start(std::vector<std::string> settings)
    {
        settings.push_back("VELK_SCRIPT_CHECK_TEST=" + kHook);
        std::vector<std::string> before = Velk::AngelScriptEngine::SetTrialHelperTestEnvironment(std::move(settings));
        if (!m_set)
            m_before = std::move(before);
        m_set = true;
        KillHelpers();
    }

private:
    // Kills the running helpers and waits (bounded) until each has ended:
    // its first thread a zombie and no other thread left (a sanitizer's
    // helper has one more, which closes the socket only as it goes).
    static void KillHelpers()
    {
        for (const pid_t helper : Velk::AngelScriptEngine::TrialHelperIds()) {
            kill(helper, SIGKILL);
            const std::string proc = "/proc/" + std::to_string(helper);
            for (int wait = 0; wait < 5000; ++wait) {
                std::ifstream stat(proc + "/stat");
                std::string line;
                if (!std::getline(stat, line))
                    break;
                if (line.find(") Z") != std::string::npos) {
                    std::error_code error;
                    const auto threads = std::distance(std::filesystem::directory_iterator(proc + "/task", error),
                                                       std::filesystem::directory_iterator());
                    if (error || threads <= 1)
                        break;
                }
                usleep(1000);
            }
        }
    }

    bool m_set = false;
    std::vector<std::string> m_before;
};

} // namespace

// A failed check in the helper's build refuses the text, naming the check
// the helper failed (as "expression (file:line)").
TEST(ScriptTrialChecks, TheHelpersVerdictNamesTheCheckItFailed)
{
    const std::string text = "class ND { ND(int a) {} } void Go() { ND[][] a; }";
    STrialRequest request = PlainRequest("");
    request.functions.clear();
    request.module = Velk::AngelScriptEngine::InternTrialText("<5:nd.as1:0" + std::to_string(text.size()) + ":" +
                                                              text + ">0;");
    request.build = true;
    int64_t processor = 0;
    int64_t user = 0;
    std::string why;
    std::string messages;
    EXPECT_EQ(Velk::AngelScriptEngine::RunTrialRequest(request, {}, processor, user, &messages, &why),
              ETrialEnd::FailedCheck)
        << why << "\n" << messages;
    EXPECT_NE(why.find(".cpp:"), std::string::npos) << why;
}

// The helper's own costs fall on no text: a helper slow to start (more
// processor time than a compile may take) compiles an honest text; a text
// that ends a helper which served others before is tried again in a fresh
// one (which compiles it); a helper is renewed after its bound of requests.
TEST(ScriptTrialHelper, TheHelpersOwnCostsFallOnNoText)
{
    int64_t processor = 0;
    int64_t user = 0;
    std::string why;
    CHelperSettings settings;
    settings.Start({"VELK_SCRIPT_CHECK_TEST_SLOW_START=" +
                    std::to_string(1.5 * double(Velk::AngelScriptEngine::kTrialProcessorNs) / 1e9)});
    EXPECT_EQ(Velk::AngelScriptEngine::RunTrialRequest(PlainRequest("int slowStart = 1;"), {}, processor, user,
                                                       nullptr, &why),
              ETrialEnd::Clean)
        << why;
    EXPECT_LT(processor, Velk::AngelScriptEngine::kTrialProcessorNs / 2);
    settings.Start({});
    EXPECT_EQ(Velk::AngelScriptEngine::RunTrialRequest(PlainRequest("int first = 1;"), {}, processor, user),
              ETrialEnd::Clean);
    const auto window = std::make_shared<int>(7);
    EXPECT_EQ(Velk::AngelScriptEngine::RunTrialRequest(PlainRequest("int " + kHook + "UsedFault = 1;", window), {},
                                                       processor, user),
              ETrialEnd::Clean);
    // That end was counted against the window.
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    int left = 0;
    while (Velk::AngelScriptEngine::TakeTrialHelperEnd(window, now))
        ++left;
    EXPECT_LE(left, Velk::AppEngine::ContentBudgets::kMaxTrialHelperEndsPerSecond - 1);
    // Renewed after its bound of requests.
    const std::vector<pid_t> before = Velk::AngelScriptEngine::TrialHelperIds();
    for (int i = 0; i <= Velk::AngelScriptEngine::kTrialHelperRenewRequests; ++i)
        ASSERT_EQ(Velk::AngelScriptEngine::RunTrialRequest(PlainRequest("int n = " + std::to_string(i) + ";"), {},
                                                           processor, user),
                  ETrialEnd::Clean);
    const std::vector<pid_t> after = Velk::AngelScriptEngine::TrialHelperIds();
    EXPECT_TRUE(std::any_of(after.begin(), after.end(),
                            [&before](pid_t pid) { return std::count(before.begin(), before.end(), pid) == 0; }));
}

// The helpers a window's texts end are bounded per second, on a clock the
// caller gives; past it the window's texts wait, others go on; each second
// starts anew.
TEST(ScriptTrialHelper, HelpersEndedByAWindowAreBoundedPerSecond)
{
    using Velk::AngelScriptEngine::TakeTrialHelperEnd;
    using Velk::AngelScriptEngine::TrialHelperEndsLeft;
    constexpr int kMax = Velk::AppEngine::ContentBudgets::kMaxTrialHelperEndsPerSecond;
    const auto window = std::make_shared<int>(1);
    const auto other = std::make_shared<int>(2);
    const int64_t second = 1000000000;
    const int64_t t0 = 50 * second;
    for (int i = 0; i < kMax; ++i) {
        EXPECT_TRUE(TrialHelperEndsLeft(window, t0 + i)) << i;
        EXPECT_TRUE(TakeTrialHelperEnd(window, t0 + i)) << i;
    }
    EXPECT_FALSE(TrialHelperEndsLeft(window, t0 + second - 1));
    EXPECT_TRUE(TrialHelperEndsLeft(other, t0 + 10));
    EXPECT_TRUE(TrialHelperEndsLeft(nullptr, t0 + 10));
    EXPECT_TRUE(TrialHelperEndsLeft(window, t0 + second));
}

// A host's environment does not choose the program the library starts.
TEST(ScriptTrialChecks, TheEnvironmentDoesNotChooseTheHelper)
{
    CScopedEnv helper("VELK_SCRIPT_CHECK", "/bin/true");
    const std::string path = Velk::AngelScriptEngine::TrialHelperPath();
    EXPECT_NE(path, "/bin/true");
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "velk-script-check");
}

// The process counts the failed checks of its own compiles too: given a
// helper that finds every text clean (a stand-in that answers "finished"),
// a function whose variables pass the offsets fails checks in the process's
// compile, and its module is refused with a line naming the check; nothing
// of it is left to run.
TEST(ScriptTrialChecks, TheProcessRefusesACompileThatFailedACheck)
{
    CTempFolder folder;
    const std::string fake = (folder.path / "finished-helper").string();
    std::ofstream(fake) << "#!/usr/bin/python3\n"
                           "import os, struct\n"
                           "os.write(3, b'\\x01\\x00\\x00\\x00R')\n"
                           "def read(n):\n"
                           "    data = b''\n"
                           "    while len(data) < n:\n"
                           "        part = os.read(3, n - len(data))\n"
                           "        if not part: raise SystemExit(0)\n"
                           "        data += part\n"
                           "    return data\n"
                           "while True:\n"
                           "    size = struct.unpack('<I', read(4))[0]\n"
                           "    read(size)\n"
                           "    reply = b'F' + bytes(6 * 8)\n"
                           "    os.write(3, struct.pack('<I', len(reply)) + reply)\n";
    ASSERT_EQ(chmod(fake.c_str(), 0755), 0);
    const auto killHelpers = [] {
        for (const pid_t helper : Velk::AngelScriptEngine::TrialHelperIds())
            kill(helper, SIGKILL);
    };
    {
        struct CFakeHelper
        {
            explicit CFakeHelper(std::string path) : before(Velk::AngelScriptEngine::SetTrialHelperPathForTests(path)) {}
            ~CFakeHelper() { Velk::AngelScriptEngine::SetTrialHelperPathForTests(before); }
            std::string before;
        } helper(fake);
        killHelpers();
        CRecordingLog log;
        CASEngine engine(&log);
        ASSERT_TRUE(engine.Init(&log, true, false));
        std::string text = "int Go() {\n";
        for (int i = 0; i < 4150; ++i)
            text += "string s" + std::to_string(i) + " = \"v\";\n";
        text += "return 1; }\n";
        testing::internal::CaptureStderr();
        const bool built = engine.AddScriptCode("locals.as", text.c_str(), &log, 0) && engine.BuildScripts(&log);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(built);
        EXPECT_EQ(Occurrences(log.All(), "its compile failed the script library's internal check "), 1u)
            << log.All().substr(0, 3000);
        EXPECT_EQ(engine.GetModule() ? engine.GetModule()->GetFunctionByName("Go") : nullptr, nullptr);
        killHelpers();
    }
}
