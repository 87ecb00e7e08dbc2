#include "appengine/model/IAppScriptEngine.h"

#include <atomic>

namespace Velk::AppEngine {

namespace {
std::atomic<IAppScriptEngineFactory*> g_factory {nullptr};
}

IAppScriptEngineFactory* GetAppScriptEngineFactory()
{
    return g_factory.load();
}

IAppScriptEngineFactory* SetAppScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    return g_factory.exchange(factory);
}

} // namespace Velk::AppEngine
