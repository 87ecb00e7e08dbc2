#include "appengine/parser/CSkinParserToXmlString.h"

#include "core/containers/IConstValueIterator.h"
#include "datamodel/persistence/SerializationText.h"

#include <memory>

namespace Velk::AppEngine {

bool CSkinParserToXmlString::HandleElementStart(const char* name,
                                                const Velk::Containers::IConstNamedAttributes& attributes,
                                                bool& handled)
{
    const bool result = CSkinParser::HandleElementStart(name, attributes, handled);
    if (!handled) {
        m_text += '<';
        m_text += name;
        std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(attributes.GetNames());
        std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> values(attributes.GetValues());
        if (names && values) {
            for (names->Start(), values->Start(); !names->IsDone() && !values->IsDone();
                 names->Next(), values->Next()) {
                m_text += ' ';
                m_text += names->GetValue();
                m_text += "=\"";
                const std::unique_ptr<char[]> escaped(Velk::Serialization::EscapeXmlText(values->GetValue()));
                if (escaped)
                    m_text += escaped.get();
                m_text += '"';
            }
        }
        m_text += ">\n";
    }
    handled = true;
    return result;
}

bool CSkinParserToXmlString::HandleElementEnd(const char* name, bool& handled)
{
    const bool result = CSkinParser::HandleElementEnd(name, handled);
    // An element with a start handler only (TEMPLATE_UNLOAD) wrote no start tag.
    if (!handled && !HasElementStartHandler(name)) {
        m_text += "</";
        m_text += name;
        m_text += ">\n";
    }
    handled = true;
    return result;
}

} // namespace Velk::AppEngine
