#include "appengine/model/IAppScriptEngine.h"

#include "appengine/model/ScriptModule.h"

#include <atomic>

namespace Velk::AppEngine {

namespace {
std::atomic<IAppScriptEngineFactory*> g_factory {nullptr};
}

IAppScriptEngineFactory* GetAppScriptEngineFactory()
{
    IAppScriptEngineFactory* factory = g_factory.load();
    if (!factory && LoadScriptModule())
        factory = g_factory.load();
    return factory;
}

IAppScriptEngineFactory* SetAppScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    return g_factory.exchange(factory);
}

} // namespace Velk::AppEngine
