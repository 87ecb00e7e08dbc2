#pragma once

#include "appengine/parser/CSkinParser.h"

#include <string>

namespace Velk::AppEngine {

// A parser that writes every element without a handler as XML text: the skin
// as its element handlers would get it.
class CSkinParserToXmlString : public CSkinParser
{
public:
    explicit CSkinParserToXmlString(Velk::Core::IMessageLog* log = nullptr) : CSkinParser(log) {}

    const char* GetXmlText() const { return m_text.c_str(); }
    void ClearXmlText() { m_text.clear(); }

    bool HandleElementStart(const char* name, const Velk::Containers::IConstNamedAttributes& attributes,
                            bool& handled) override;
    bool HandleElementEnd(const char* name, bool& handled) override;

private:
    std::string m_text;
};

} // namespace Velk::AppEngine
