#include "core/serialization/ParseXmlContent.h"

#include <tinyxml2.h>

namespace Velk::Serialization {

bool ParseXmlContent(tinyxml2::XMLDocument& document, const char* text, size_t length,
                     const SXmlMarkupLimits& limits, const char* name, std::string* refusal)
{
    if (refusal)
        refusal->clear();
    if (!CheckXmlMarkup(text, length, limits, name, refusal)) {
        document.Clear();
        return false;
    }
    return document.Parse(text, length) == tinyxml2::XML_SUCCESS;
}

} // namespace Velk::Serialization
