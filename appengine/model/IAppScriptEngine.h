#pragma once

#include "datamodel/links/IDisconnect.h"

#include <cstdint>

namespace Velk::Core {
class ICommand;
class IMessageLog;
} // namespace Velk::Core

namespace Velk::AppEngine {

class IConstAppObjectsDictionary;

// Loading the scripts of a skin.
class IScriptLoader
{
public:
    virtual bool AddScriptFile(const char* path, Velk::Core::IMessageLog* log) = 0;
    virtual bool AddScriptCode(const char* sectionName, const char* text, Velk::Core::IMessageLog* log,
                               int lineOffset) = 0;
    virtual bool RequireLibrary(const char* name, Velk::Core::IMessageLog* log) = 0;
    // A new command owned by the caller, or null.
    virtual Velk::Core::ICommand* CreateScriptCommand(const char* text, const char* thisName, const char* sectionName,
                                                      int lineNumber) = 0;
    virtual bool BuildScripts(Velk::Core::IMessageLog* log) = 0;
    virtual ~IScriptLoader() = default;
};

// The script engine of a skin model: it declares the model's objects to
// scripts. Implemented by the script binding.
class IAppScriptEngine : public virtual Velk::Core::IDisconnect, public virtual IScriptLoader
{
public:
    virtual bool SetScriptObjectClass(const char* objectPathPattern, const char* className) = 0;
    virtual bool PreCompileScriptModel(const IConstAppObjectsDictionary& objects, Velk::Core::IMessageLog* log) = 0;
    virtual bool BuildScriptModel(const IConstAppObjectsDictionary& objects, Velk::Core::IMessageLog* log) = 0;
    // Where scripts log while they run (exceptions, time-outs), outside a
    // build: the model's log.
    virtual void SetRunMessageLog(Velk::Core::IMessageLog*) {}
    // The folder of the skin (or model file) whose scripts the engine runs:
    // without system access they write only in its data folder.
    virtual void SetContentFolder(const char*) {}
    ~IAppScriptEngine() override = default;
};

class IAppScriptEngineFactory
{
public:
    // options: two bytes, JIT compilation then automatic garbage collection;
    // null for both on. A new engine owned by the caller, or null.
    virtual IAppScriptEngine* Create(const uint8_t* options) = 0;
    virtual ~IAppScriptEngineFactory() = default;
};

// The process-wide application script engine factory that a skin model
// without an outer model receives; the script binding installs it at
// start-up. Null until then. Set returns the previous one.
IAppScriptEngineFactory* GetAppScriptEngineFactory();
IAppScriptEngineFactory* SetAppScriptEngineFactory(IAppScriptEngineFactory* factory);
// The installed factory, else one that asks for it (opening the script module)
// only when its first engine is created. Never null.
IAppScriptEngineFactory* GetAppScriptEngineFactoryOnDemand();

} // namespace Velk::AppEngine
