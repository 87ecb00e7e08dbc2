#pragma once

#include <cstddef>
#include <string>

#include "core/serialization/XmlMarkupScan.h"

namespace tinyxml2 {
class XMLDocument;
}

namespace Velk::Serialization {

// Every tinyxml2 read of content goes through here: tinyxml2 takes the whole
// buffer in one call, so its parts are measured on the raw bytes first
// (XmlMarkupScan.h). False when the document is not read: refusal then says
// why ("name: line 2: attribute 'd' of <path> is longer than 1048576 bytes;
// the document is not read"), the document left empty; or, with refusal
// empty, tinyxml2's own error is in the document.
bool ParseXmlContent(tinyxml2::XMLDocument& document, const char* text, size_t length,
                     const SXmlMarkupLimits& limits, const char* name, std::string* refusal);

} // namespace Velk::Serialization
