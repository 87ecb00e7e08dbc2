#pragma once

namespace Velk::Core {
class IMessageLog;
}

namespace Velk::AppEngine {

// The script engine a skin parser uses while it reads a skin: the root's
// build-time script and the "script" values of VARIABLE. Errors are the
// engine's to log.
class ISkinParserScriptEngine
{
public:
    // Throws away everything of a previous parse.
    virtual bool Reinitialize(Velk::Core::IMessageLog* log) = 0;
    virtual bool AddScriptFile(const char* path, Velk::Core::IMessageLog* log) = 0;
    virtual bool BuildScript(Velk::Core::IMessageLog* log) = 0;
    // On success output is a new text (delete[]) that the caller owns.
    virtual bool EvaluateToString(const char* expression, char*& output, Velk::Core::IMessageLog* log) = 0;
    virtual void Release() = 0;
    // The folder of the skin being read: its scripts write only in its data
    // folder.
    virtual void SetContentFolder(const char*) {}
    virtual ~ISkinParserScriptEngine() = default;
};

class ISkinParserScriptEngineFactory
{
public:
    // A new engine owned by the caller, or null.
    virtual ISkinParserScriptEngine* Create() = 0;
    virtual ~ISkinParserScriptEngineFactory() = default;
};

// The process-wide factory; the script binding installs it at start-up.
// Without one, skins that use scripts at parse time report an error.
ISkinParserScriptEngineFactory* GetSkinParserScriptEngineFactory();
ISkinParserScriptEngineFactory* SetSkinParserScriptEngineFactory(ISkinParserScriptEngineFactory* factory);

} // namespace Velk::AppEngine
