#include "appengine/parser/ISkinParserScriptEngine.h"

#include <atomic>

namespace Velk::AppEngine {

namespace {
std::atomic<ISkinParserScriptEngineFactory*> g_factory {nullptr};
}

ISkinParserScriptEngineFactory* GetSkinParserScriptEngineFactory()
{
    return g_factory.load();
}

ISkinParserScriptEngineFactory* SetSkinParserScriptEngineFactory(ISkinParserScriptEngineFactory* factory)
{
    return g_factory.exchange(factory);
}

} // namespace Velk::AppEngine
