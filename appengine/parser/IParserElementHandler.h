#pragma once

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::AppEngine {

// Where elements are handed, one start and one end at a time (the parser
// itself, or a replay of recorded content).
class IParserElementHandler
{
public:
    virtual bool StartElement(const char* name, const Velk::Containers::IConstNamedAttributes* attributes) = 0;
    virtual bool EndElement(const char* name) = 0;
    virtual ~IParserElementHandler() = default;
};

} // namespace Velk::AppEngine
