#include "appengine/actions/HttpGet.h"

#include "core/system/LibraryModule.h"

#include <mutex>

namespace Velk::AppEngine {

bool HttpGet(const SHttpGetRequest& request, IHttpGetSink& sink, std::string& reason)
{
    static HttpGetFunction get = nullptr;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
        get = reinterpret_cast<HttpGetFunction>(
            Velk::System::OpenLibraryModuleSymbol(kHttpModuleFileName, kHttpGetSymbol, failure));
    });
    if (!get) {
        reason = failure;
        return false;
    }
    return get(&request, &sink) != 0;
}

} // namespace Velk::AppEngine
