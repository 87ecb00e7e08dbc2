#include "appengine/parser/XmlDocumentReader.h"

#include <dlfcn.h>

#include <mutex>

namespace Velk::AppEngine {

namespace {

struct CXmlModule
{
    XmlReadDocumentFunction read = nullptr;
    std::string reason;
};

// The module lives in the folder of the library that holds this function.
const CXmlModule& Module()
{
    static CXmlModule module;
    static std::once_flag once;
    std::call_once(once, [] {
        Dl_info info {};
        if (!dladdr(reinterpret_cast<void*>(&ReadXmlDocument), &info) || !info.dli_fname) {
            module.reason = std::string(kXmlModuleFileName) + ": the library's own folder is unknown";
            return;
        }
        std::string path(info.dli_fname);
        const size_t slash = path.rfind('/');
        path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + kXmlModuleFileName;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = dlerror();
            module.reason = path + ": " + (error ? error : "cannot be opened");
            return;
        }
        module.read = reinterpret_cast<XmlReadDocumentFunction>(dlsym(handle, kXmlReadDocumentSymbol));
        if (!module.read)
            module.reason = path + ": no " + kXmlReadDocumentSymbol;
    });
    return module;
}

} // namespace

int ReadXmlDocument(const char* source, bool isFile, unsigned entityExpansionLimit, IXmlDocumentSink& sink,
                    std::string& reason)
{
    const CXmlModule& module = Module();
    if (!module.read) {
        reason = module.reason;
        return -1;
    }
    return module.read(source, isFile ? 1 : 0, entityExpansionLimit, &sink);
}

} // namespace Velk::AppEngine
