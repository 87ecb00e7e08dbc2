#include "appengine/parser/ISkinParserScriptEngine.h"

#include "appengine/model/ScriptModule.h"

#include <atomic>

namespace Velk::AppEngine {

namespace {
std::atomic<ISkinParserScriptEngineFactory*> g_factory {nullptr};
}

ISkinParserScriptEngineFactory* GetSkinParserScriptEngineFactory()
{
    ISkinParserScriptEngineFactory* factory = g_factory.load();
    if (!factory && LoadScriptModule())
        factory = g_factory.load();
    return factory;
}

ISkinParserScriptEngineFactory* SetSkinParserScriptEngineFactory(ISkinParserScriptEngineFactory* factory)
{
    return g_factory.exchange(factory);
}

} // namespace Velk::AppEngine
