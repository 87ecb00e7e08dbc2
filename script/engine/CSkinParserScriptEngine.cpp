// The script engine of the skin parser: an AngelScript engine per parse,
// installed for every parser of the process at start-up.
#include "appengine/actions/ContentAccess.h"
#include "appengine/parser/ISkinParserScriptEngine.h"
#include "script/engine/CASEngine.h"

#include <angelscript.h>

#include <memory>
#include <string>

namespace Velk::AngelScriptEngine {

namespace {

// Statements a "script" value of VARIABLE may run before it is stopped: a
// skin read must end.
constexpr unsigned long kMaxLines = 1000000;

class CSkinParserScriptEngine : public Velk::AppEngine::ISkinParserScriptEngine
{
public:
    // A skin's: it writes nowhere until it knows the skin's folder.
    CSkinParserScriptEngine() { m_engine.SetContentDataFolder(std::string()); }
    bool Reinitialize(Velk::Core::IMessageLog* log) override
    {
        if (!m_engine.Init(log, true, false))
            return false;
        if (AngelScript::asIScriptContext* context = m_engine.GetContext())
            context->SetLineCallback(asFUNCTION(LineCallback), &m_lines, AngelScript::asCALL_CDECL);
        return true;
    }
    bool AddScriptFile(const char* path, Velk::Core::IMessageLog* log) override
    {
        return m_engine.AddScriptFile(path, log);
    }
    bool BuildScript(Velk::Core::IMessageLog* log) override { return m_engine.BuildScripts(log); }
    // A script with a "return" is a function body returning the text; any
    // other is an expression whose value is written as text.
    bool EvaluateToString(const char* expression, char*& output, Velk::Core::IMessageLog* log) override
    {
        m_lines = 0;
        std::string text(expression ? expression : "");
        if (text.find("return") == std::string::npos) {
            size_t end = text.find_last_not_of(" \t\r\n");
            if (end != std::string::npos && text[end] == ';')
                text.erase(end);
            text = "return \"\" + (" + text + "\n);";
        }
        return m_engine.EvaluateToString(text.c_str(), output, log);
    }
    void Release() override { m_engine.Reset(); }
    void SetContentFolder(const char* skinFolder) override
    {
        m_engine.SetContentDataFolder(Velk::AppEngine::GUIActions::SkinDataFolderFor(skinFolder ? skinFolder : ""));
        m_engine.SetContentFolder(skinFolder ? skinFolder : "");
    }

private:
    static void LineCallback(AngelScript::asIScriptContext* context, unsigned long* lines)
    {
        if (++*lines > kMaxLines)
            context->Abort();
    }

    CASEngine m_engine;
    unsigned long m_lines = 0;
};

class CSkinParserScriptEngineFactory : public Velk::AppEngine::ISkinParserScriptEngineFactory
{
public:
    Velk::AppEngine::ISkinParserScriptEngine* Create() override { return new CSkinParserScriptEngine; }
};

CSkinParserScriptEngineFactory g_factory;
const bool g_installed = (Velk::AppEngine::SetSkinParserScriptEngineFactory(&g_factory), true);

} // namespace

} // namespace Velk::AngelScriptEngine
