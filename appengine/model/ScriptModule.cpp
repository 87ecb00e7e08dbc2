#include "appengine/model/ScriptModule.h"

#include "core/system/LibraryModule.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace Velk::AppEngine {

bool LoadScriptModule()
{
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string reason;
        loaded = Velk::System::OpenLibraryModuleSymbol(kScriptModuleFileName, kScriptModuleSymbol, reason) != nullptr;
        if (!loaded)
            std::fprintf(stderr, "Scripts are not available: %s\n", reason.c_str());
    });
    return loaded;
}

} // namespace Velk::AppEngine
