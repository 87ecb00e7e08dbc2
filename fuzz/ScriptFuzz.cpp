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

#include "appengine/model/CSkinModel.h"
#include "datamodel/capture/CCaptureParam.h"
#include "fuzz/FuzzSupport.h"
#include "script/app/CASAppScriptEngine.h"

#include <angelscript.h>
#include <angelscript/scripthandle.h>

#include <cstdlib>
#include <filesystem>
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

void ScriptText(const std::string& text)
{
    UseTemporaryHome();
    {
        Velk::AngelScriptEngine::CASEngine engine;
        engine.SetTimeBudget(200);
        engine.SetMaxScriptThreads(2);
        engine.SetMaxObjectBytes(size_t(1) << 20);
        engine.SetMaxObjectCount(2000);
        FUZZ_CHECK(engine.Init(nullptr, true, false));
        engine.RequireLibrary("Vk::Graphics");
        if (text.find("main") != std::string::npos) {
            if (engine.AddScriptCode("fuzz", text.c_str(), nullptr, 0) && engine.BuildScripts(nullptr))
                engine.ExecuteScript("main();", nullptr);
        } else {
            engine.ExecuteScript(text.c_str(), nullptr);
        }
    }
    Velk::AngelScriptEngine::CASEngine after;
    FUZZ_CHECK(after.Init(nullptr, true, false));
    int two = 0;
    FUZZ_CHECK(after.EvaluateScript("return 1 + 1;", &two, AngelScript::asTYPEID_INT32, nullptr) && two == 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 14))
        return 0;
    VelkFuzz::CInput input(data, size);
    const uint8_t selector = input.Byte();
    const std::string text = input.Rest();
    switch (selector % 5) {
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
    default:
        // Text with a NUL is cut there, as a C string would be.
        ScriptText(std::string(text.c_str()));
        break;
    }
    return 0;
}
