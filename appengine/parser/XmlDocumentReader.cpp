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

int ReadXmlDocument(const std::string& data, const char* name, const SXmlReadLimits& limits, size_t& expandedText,
                    IXmlDocumentSink& sink, std::string& reason)
{
    const CXmlModule& module = Module();
    if (!module.read) {
        reason = module.reason;
        return -1;
    }
    expandedText = 0;
    return module.read(data.data(), data.size(), name ? name : "", &limits, &expandedText, &sink);
}

} // namespace Velk::AppEngine
