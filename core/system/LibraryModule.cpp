#include "core/system/LibraryModule.h"

#include <dlfcn.h>

namespace Velk::System {

void* OpenLibraryModuleSymbol(const char* fileName, const char* symbol, std::string& reason)
{
    Dl_info info {};
    if (!dladdr(reinterpret_cast<void*>(&OpenLibraryModuleSymbol), &info) || !info.dli_fname) {
        reason = std::string(fileName) + ": the library's own folder is unknown";
        return nullptr;
    }
    std::string path(info.dli_fname);
    const size_t slash = path.rfind('/');
    path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + fileName;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        reason = path + ": " + (error ? error : "cannot be opened");
        return nullptr;
    }
    void* address = dlsym(handle, symbol);
    if (!address)
        reason = path + ": no " + symbol;
    return address;
}

} // namespace Velk::System
