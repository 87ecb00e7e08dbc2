#pragma once

namespace Velk::AppEngine {

// Receives identifiers one by one (an identifier set is one).
class IIdentifierSink
{
public:
    virtual void AddIdentifier(const char* identifier) = 0;
    virtual ~IIdentifierSink() = default;
};

// A set of identifiers with wildcard patterns ('*', '?'); identifiers with
// array indexes ("x[3].y") also match through their index-free form
// ("x[].y").
class ISkinModelExposure : public virtual IIdentifierSink
{
public:
    virtual bool IsExposed(const char* identifier) const = 0;
    // Hands every identifier to the sink; one that begins with prefix + "."
    // has that beginning replaced by replacement + "." (by nothing when
    // replacement is null). An empty or null prefix changes nothing.
    virtual void EnumerateIdentifiers(IIdentifierSink& sink, const char* prefix, const char* replacement) const = 0;
    ~ISkinModelExposure() override = default;
};

} // namespace Velk::AppEngine
