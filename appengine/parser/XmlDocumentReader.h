#pragma once
// Reads one XML document through the XML module (libvelk-xml.so beside
// libvelk.so), opened on first use: the XML library and the network and
// Unicode libraries it brings are loaded only by processes that read skins.

#include "appengine/parser/IXmlDocumentSink.h"

#include <string>

namespace Velk::AppEngine {

// One of EXmlReadResult, or -1 when the module cannot be opened (reason
// then names the file and why). See XmlReadDocumentFunction.
int ReadXmlDocument(const std::string& data, const char* name, const SXmlReadLimits& limits, size_t& expandedText,
                    IXmlDocumentSink& sink, std::string& reason);

} // namespace Velk::AppEngine
