// What the script binding reads from skins and their scripts. The first byte
// selects:
//   0  the text of a script action: replacing "this" by "this" or by nothing
//      gives the text back;
//   1  skin identifiers, one a line, published as parameters and declared
//      to scripts: every identifier can be looked up, and a script runs;
//   2  XML text given to XmlParse: a parsed tree writes, and what it writes
//      parses and writes again to the same text when it parsed;
//   3  bytes walked by the UTF-8 iterator: a valid text comes back code
//      point by code point, and repaired text is valid;
//   4  script text from anyone, built as a module (and its "main" run) or run
//      as a function body, on a fresh engine with its limits set low and a
//      temporary home: whatever it does ends, the engine can be deleted, and
//      an engine made after it still runs scripts.
//   5  a shape of text the script library cannot take past some size: a
//      kind byte, a size (two bytes, low first), then a word for names.
//      Kinds: a declaration of many parameters (of a long class type when
//      kind / 7 is odd), a scoped name of many parts, brackets hidden in
//      "#if" blocks, a chain of included files, many locals, templates
//      inside one another, a call of many arguments. Built as a module and
//      (where it is a statement) run by exec: each ends, compiled or refused
//      with at most one line, and the engine still runs scripts.
//   6  a script made from the bytes whose stores release objects through
//      their owners (array elements of handles, of interfaces and of values,
//      members, nested holders, globals, any, ref, dictionaries) while the
//      released objects' destructors change those owners' storage, store
//      again, run new text or hand the engine to a script thread that
//      rebuilds the arrays: a byte for where (a call or a global's
//      initialiser; the engine's close always), then pairs of a store and
//      a destructor's change. It ends, and the engine still runs scripts.

#include "appengine/model/CSkinModel.h"
#include "core/serialization/IMessageLog.h"
#include "datamodel/capture/CCaptureParam.h"
#include "fuzz/FuzzSupport.h"
#include "script/app/CASAppScriptEngine.h"
#include "script/bindings/ContainerGuard.h"

#include <angelscript.h>
#include <angelscript/scripthandle.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using Velk::AppEngineAngelScript::CASAppScriptEngine;

namespace {

// A script engine with a global "string input" the harness fills.
class CScriptRunner
{
public:
    CScriptRunner()
    {
        m_engine.Init(nullptr, true, false);
        m_engine.GetEngine()->RegisterGlobalProperty("string input", &m_input);
    }

    std::string Run(const std::string& input, const char* body)
    {
        m_input = input;
        std::string result;
        if (!m_engine.EvaluateScript(body, &result, m_engine.GetStringTypeId(), nullptr))
            result = "<failed>";
        m_engine.GarbageCollectFull();
        return result;
    }

private:
    std::string m_input;
    Velk::AngelScriptEngine::CASEngine m_engine;
};

CScriptRunner& Runner()
{
    static CScriptRunner runner;
    return runner;
}

void ThisReplacement(const std::string& text)
{
    FUZZ_CHECK(CASAppScriptEngine::ReplaceThis(text, "this") == text);
    FUZZ_CHECK(CASAppScriptEngine::ReplaceThis(text, "") == text);
    CASAppScriptEngine::ReplaceThis(text, "a.b[2].c");
}

void Identifiers(const std::string& text)
{
    std::vector<std::string> ids;
    size_t start = 0;
    while (start <= text.size() && ids.size() < 64) {
        const size_t end = text.find('\n', start);
        const std::string id = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!id.empty() && id.size() <= 256)
            ids.push_back(id);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    Velk::AppEngine::CSkinModel model(nullptr, nullptr);
    for (const std::string& id : ids)
        model.AddParam(id.c_str(), new Velk::DataModel::Objects::CCaptureParam(), nullptr, true);
    CASAppScriptEngine engine;
    FUZZ_CHECK(engine.Init(nullptr));
    engine.PreCompileScriptModel(model.GetObjectsDictionary(), nullptr);
    engine.BuildScriptModel(model.GetObjectsDictionary(), nullptr);
    engine.BuildScripts(nullptr);
    for (const std::string& id : ids)
        engine.GetObjectById(id);
    FUZZ_CHECK(engine.GetEngine().ExecuteScript("int x = 1;", nullptr));
    engine.Disconnect();
}

void Xml(const std::string& text)
{
    const std::string result = Runner().Run(text, R"(
        XmlNode@ tree = XmlParse(input);
        if (tree is null) return "";
        string once;
        if (!XmlWrite(tree, once, true)) return "<unwritten>";
        XmlNode@ again = XmlParse(once);
        if (again is null) return "";
        string twice;
        XmlWrite(again, twice, true);
        return once == twice ? "" : once + "\n" + twice;)");
    FUZZ_CHECK(result.empty());
}

void Utf8(const std::string& text)
{
    const std::string result = Runner().Run(text, R"(
        if (!utf8::isValid(utf8::replaceInvalid(input))) return "repair";
        if (!utf8::isValid(input)) return "";
        utf8::iterator it(input);
        string walked;
        uint count = 0;
        for (string cp = it.next(); cp.length() > 0; cp = it.next()) {
            walked += cp;
            count++;
        }
        if (walked != input) return "walk";
        return count == utf8::length(input) ? "" : "count";)");
    FUZZ_CHECK(result.empty());
}

// The user's folders of the process go to a temporary home once: script
// text may write in the product's folders there.
void UseTemporaryHome()
{
    static const bool done = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "velk-script-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return false;
        const std::filesystem::path home(pattern);
        std::filesystem::create_directories(home / "data" / "Corvanel Audio");
        std::filesystem::create_directories(home / "documents" / "Corvanel Audio");
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (home / "documents").c_str(), 1);
        return true;
    }();
    (void)done;
}

void ScriptText(const std::string& text, VelkFuzz::COutcomeLog* log)
{
    UseTemporaryHome();
    {
        Velk::AngelScriptEngine::CASEngine engine(log);
        engine.SetTimeBudget(200);
        engine.SetMaxScriptThreads(2);
        engine.SetMaxObjectBytes(size_t(1) << 20);
        engine.SetMaxObjectCount(2000);
        FUZZ_CHECK(engine.Init(log, true, false));
        engine.RequireLibrary("Vk::Graphics");
        if (text.find("main") != std::string::npos) {
            if (log)
                log->building = true;
            const bool built = engine.AddScriptCode("fuzz", text.c_str(), log, 0) && engine.BuildScripts(log);
            if (log) {
                log->building = false;
                log->outcome += std::string("=build ") + (built ? "ok" : "failed") + "\n";
            }
            if (built && log)
                log->outcome += std::string("main ") + (engine.ExecuteScript("main();", log) ? "ran" : "stopped") + "\n";
            else if (built)
                engine.ExecuteScript("main();", nullptr);
        } else {
            const bool ran = engine.ExecuteScript(text.c_str(), log);
            if (log)
                log->outcome += std::string("text ") + (ran ? "ran" : "stopped") + "\n";
        }
        engine.SetMessageLog(nullptr);
    }
    Velk::AngelScriptEngine::CASEngine after;
    FUZZ_CHECK(after.Init(nullptr, true, false));
    int two = 0;
    FUZZ_CHECK(after.EvaluateScript("return 1 + 1;", &two, AngelScript::asTYPEID_INT32, nullptr) && two == 2);
}

// Counts the refusals it is told.
class CRefusalLog : public Velk::Core::IMessageLog
{
public:
    void Log(int, const char* text, int) override
    {
        if (text && std::string(text).find(": not compiled") != std::string::npos)
            ++refusals;
    }
    int refusals = 0;
};

std::string Joined(size_t count, const std::function<std::string(size_t)>& item, const char* separator)
{
    std::string all;
    for (size_t i = 0; i < count; ++i)
        all += (i ? separator : "") + item(i);
    return all;
}

std::string Repeated(const std::string& text, size_t count)
{
    std::string all;
    for (size_t i = 0; i < count; ++i)
        all += text;
    return all;
}

// A name made of the word's letters and digits (a letter first), at most 99 bytes.
std::string NameOf(const std::string& word)
{
    std::string name = "w";
    for (const char c : word) {
        if (name.size() < 99 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            name += c;
    }
    return name;
}

void Shape(uint8_t kind, size_t size, const std::string& word)
{
    UseTemporaryHome();
    const std::string name = NameOf(word);
    const auto local = [&name](size_t i) { return name + "_" + std::to_string(i); };
    std::string section;
    std::string statement;
    std::filesystem::path chain;
    switch (kind % 7) {
    case 0: {
        const bool classes = kind / 7 % 2 != 0;
        const std::string type = classes ? name + "@" : std::string("int");
        section = (classes ? "class " + name + " {} " : std::string()) + "void f(" +
                  Joined(size % 1000, [&](size_t i) { return type + " a" + std::to_string(i); }, ", ") + ") {}" +
                  (classes ? " void g() { f(1); }" : "");
        break;
    }
    case 1:
        statement = Joined(1 + size % 64, [&](size_t) { return name; }, "::") + " x;";
        section = "void f() { " + statement + " }";
        break;
    case 2:
        section = "int x = " + Repeated(Repeated("(", size % 1000) + "\n#if HIDDEN\n" + Repeated(")", size % 1000) + "\n#endif\n", 8) +
                  "1" + Repeated(")", 8 * (size % 1000)) + ";";
        break;
    case 3: {
        chain = std::filesystem::path(std::getenv("XDG_DATA_HOME")).parent_path() / "chain";
        std::filesystem::create_directories(chain);
        const size_t files = 1 + size % 3000;
        for (size_t i = 0; i < files; ++i)
            std::ofstream(chain / ("f" + std::to_string(i) + ".as"))
                << (i + 1 < files ? "#include \"f" + std::to_string(i + 1) + ".as\"\n" : std::string())
                << "int v" << i << " = " << i << ";\n";
        break;
    }
    case 4:
        statement = "int " + Joined(size % 40000, local, ",") + ";";
        section = "void f() { " + statement + " }";
        break;
    case 5:
        statement = Repeated("array<", size % 200) + "int" + Repeated(">", size % 200) + " x;";
        section = statement;
        break;
    default:
        statement = "print(" + Joined(size % 2000, [](size_t) { return std::string("1"); }, ",") + ");";
        section = "void g() {} void f() { g(" + Joined(size % 2000, [](size_t) { return std::string("1"); }, ",") + "); }";
        break;
    }
    {
        CRefusalLog log;
        Velk::AngelScriptEngine::CASEngine engine(&log);
        engine.SetTimeBudget(200);
        FUZZ_CHECK(engine.Init(&log, true, false));
        if (!chain.empty())
            (engine.AddScriptFile((chain / "f0.as").c_str(), &log) && engine.BuildScripts(&log));
        else
            (engine.AddScriptCode("shape", section.c_str(), &log, 0) && engine.BuildScripts(&log));
        FUZZ_CHECK(log.refusals <= 1);
        if (!statement.empty()) {
            log.refusals = 0;
            engine.ExecuteScript(statement.c_str(), &log);
            FUZZ_CHECK(log.refusals <= 1);
        }
        int two = 0;
        FUZZ_CHECK(engine.EvaluateScript("return 1 + 1;", &two, AngelScript::asTYPEID_INT32, &log) && two == 2);
    }
    if (!chain.empty()) {
        std::error_code error;
        std::filesystem::remove_all(chain, error);
    }
}

// Statements that release an N through its owner.
const char* const kOwnerStores[] = {
    "ha.insertLast(H()); @ha[ha.length() - 1].n = N(); @ha[ha.length() - 1] = null;",
    "{ H@ h = H(); @h.n = N(); fa.insertLast(h); } @fa[fa.length() - 1] = null;",
    "ta.insertLast(T()); @ta[ta.length() - 1].u = N(); @ta[ta.length() - 1] = T();",
    "va.resize(1); @va[0].u = N(); T t; va[0] = t;",
    "@g = N(); @g = null;",
    "if (gh !is null) { @gh.n = N(); @gh.n = null; }",
    "holder.store(@N()); holder.store(1);",
    "@r = N(); @r = null;",
    "d.set(\"a\", @N()); d.set(\"a\", 1);",
    "d.set(\"b\", @N()); d.deleteAll();",
    "na.insertLast(N()); na.removeAt(na.length() - 1);",
    "na.insertLast(N()); na = empty;",
    "{ A@ x = A(); @x.b = B(); @x.b.n = N(); outer.insertLast(x); } @outer[outer.length() - 1] = null;",
    "d.set(\"c\", @N());",
    "na.insertLast(N()); ha.insertLast(H()); @ha[ha.length() - 1].n = N();",
};
// What the released N's destructor does.
const char* const kDestructorChanges[] = {
    "ha.resize(0); for (int i = 0; i < 8; i++) ha.insertLast(H());",
    "if (ha.length() > 0) @ha[0] = null;",
    "fa.resize(0);",
    "ta.resize(0); ta.insertLast(T());",
    "if (va.length() > 0) va.removeAt(0);",
    "@g = N();",
    "@gh = H();",
    "holder.store(@N());",
    "@r = N();",
    "d.set(\"a\", @N()); d.deleteAll();",
    "d.set(\"z\", \"text\");",
    "na.resize(0); na.resize(16);",
    "outer.resize(0); outer.resize(16);",
    "Thread@ t = Thread::CreateThread(Rebuild); t.run(); t.wait(100);",
    "exec(\"ha.resize(3); na.resize(5); d.deleteAll();\");",
    "array<int> f(64, 7); fill.insertLast(f);",
};

std::string ReleaseScript(VelkFuzz::CInput& input, bool& atLoad)
{
    atLoad = (input.Byte() & 1) != 0;
    std::string stores;
    std::string changes;
    for (int pair = 0; pair < 6; ++pair) {
        const uint8_t store = input.Byte();
        const uint8_t change = input.Byte();
        if (store == 0 && change == 0)
            break;
        stores += std::string("        try { ") + kOwnerStores[store % std::size(kOwnerStores)] + " } catch {}\n";
        changes += std::string("        try { ") + kDestructorChanges[change % std::size(kDestructorChanges)] + " } catch {}\n";
    }
    return R"(
    int budget = 24;
    interface I {}
    class N { ~N() { if (budget-- <= 0) return;
)" + changes + R"(    } }
    final class H : I { N@ n; }
    class T { N@ u; int v; }
    class B { N@ n; }
    class A { B@ b; }
    array<H@> ha; array<I@> fa; array<T@> ta; array<T> va; array<N@> na; array<N@> empty; array<A@> outer;
    array<array<int>@> fill;
    N@ g; H@ gh = H(); any holder; ref r; dictionary d;
    void Rebuild() { ha.resize(0); for (int i = 0; i < 16; i++) ha.insertLast(H()); na.resize(0); na.resize(32); array<int> f(64, 7); fill.insertLast(f); }
    void Run() {
)" + stores + R"(    }
)" + (atLoad ? "    class Loader { Loader() { Run(); } } Loader loader;\n" : "");
}

void Releases(VelkFuzz::CInput& input, VelkFuzz::COutcomeLog* log)
{
    UseTemporaryHome();
    bool atLoad = false;
    const std::string script = ReleaseScript(input, atLoad);
    {
        Velk::AngelScriptEngine::CASEngine engine(log);
        engine.SetTimeBudget(200);
        engine.SetMaxScriptThreads(4);
        engine.SetMaxObjectBytes(size_t(1) << 20);
        engine.SetMaxObjectCount(4000);
        FUZZ_CHECK(engine.Init(log, true, false));
        if (log)
            log->building = true;
        const bool built = engine.AddScriptCode("releases", script.c_str(), log, 0) && engine.BuildScripts(log);
        if (log) {
            log->building = false;
            log->outcome += std::string("=build ") + (built ? "ok" : "failed") + "\n";
        }
        // Every script made compiles (at load, Run() may be stopped by the budget).
        FUZZ_CHECK(built || atLoad);
        if (built && !atLoad) {
            const bool ran = engine.ExecuteScript("Run();", log);
            if (log)
                log->outcome += std::string("Run ") + (ran ? "ran" : "stopped") + "\n";
        }
        engine.GarbageCollectFull();
        engine.SetMessageLog(nullptr);
    }
    Velk::AngelScriptEngine::CASEngine after;
    FUZZ_CHECK(after.Init(nullptr, true, false));
    int two = 0;
    FUZZ_CHECK(after.EvaluateScript("return 1 + 1;", &two, AngelScript::asTYPEID_INT32, nullptr) && two == 2);
}

// Modes 4 and 6 run scripts: their outcome is what the oracle compares (the
// other modes tell none).
std::string Outcome(const uint8_t* data, size_t size, bool compare)
{
    if (size > (1u << 14))
        return "";
    VelkFuzz::COutcomeLog log;
    VelkFuzz::COutcomeLog* const used = compare ? &log : nullptr;
    VelkFuzz::CInput input(data, size);
    const uint8_t selector = input.Byte();
    const uint64_t unmadeBefore = Velk::AngelScriptEngine::CountGrowthsLeftUnmade();
    const auto unmade = [&] { return compare && Velk::AngelScriptEngine::CountGrowthsLeftUnmade() != unmadeBefore; };
    if (selector % 7 == 6) {
        Releases(input, used);
        VelkFuzz::NoteGrowthsLeftUnmade(log, unmade());
        return log.outcome;
    }
    const std::string text = input.Rest();
    switch (selector % 7) {
    case 0:
        ThisReplacement(text);
        break;
    case 1:
        Identifiers(text);
        break;
    case 2:
        Xml(text);
        break;
    case 3:
        Utf8(text);
        break;
    case 4:
        // Text with a NUL is cut there, as a C string would be.
        ScriptText(std::string(text.c_str()), used);
        break;
    default: {
        const uint8_t kind = text.size() > 0 ? uint8_t(text[0]) : 0;
        const size_t size = (text.size() > 1 ? uint8_t(text[1]) : 0) | size_t(text.size() > 2 ? uint8_t(text[2]) : 0) << 8;
        Shape(kind, size, text.size() > 3 ? text.substr(3) : std::string());
        break;
    }
    }
    VelkFuzz::NoteGrowthsLeftUnmade(log, unmade());
    return log.outcome;
}

} // namespace

VELK_FUZZ_DIFFERENTIAL_ENTRY(Outcome)
