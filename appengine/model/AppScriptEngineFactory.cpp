#include "appengine/model/IAppScriptEngine.h"

#include "appengine/model/ScriptModule.h"

#include <atomic>

namespace Velk::AppEngine {

namespace {
std::atomic<IAppScriptEngineFactory*> g_factory {nullptr};

// Stands for the application's factory until an engine is asked for, so that
// a skin without scripts never opens the script module.
class CDeferredAppScriptEngineFactory : public IAppScriptEngineFactory
{
public:
    IAppScriptEngine* Create(const uint8_t* options) override
    {
        IAppScriptEngineFactory* factory = GetAppScriptEngineFactory();
        return factory && factory != this ? factory->Create(options) : nullptr;
    }
};
} // namespace

IAppScriptEngineFactory* GetAppScriptEngineFactory()
{
    IAppScriptEngineFactory* factory = g_factory.load();
    if (!factory && LoadScriptModule())
        factory = g_factory.load();
    return factory;
}

IAppScriptEngineFactory* GetAppScriptEngineFactoryOnDemand()
{
    static CDeferredAppScriptEngineFactory deferred;
    IAppScriptEngineFactory* factory = g_factory.load();
    return factory ? factory : &deferred;
}

IAppScriptEngineFactory* SetAppScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    return g_factory.exchange(factory);
}

} // namespace Velk::AppEngine
