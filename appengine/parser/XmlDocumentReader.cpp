#include "appengine/parser/XmlDocumentReader.h"

#include "core/system/LibraryModule.h"

#include <mutex>

namespace Velk::AppEngine {

namespace {

struct CXmlModule
{
    XmlReadDocumentFunction read = nullptr;
    std::string reason;
};

const CXmlModule& Module()
{
    static CXmlModule module;
    static std::once_flag once;
    std::call_once(once, [] {
        module.read = reinterpret_cast<XmlReadDocumentFunction>(
            Velk::System::OpenLibraryModuleSymbol(kXmlModuleFileName, kXmlReadDocumentSymbol, module.reason));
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
