#pragma once

#include "core/containers/CCharString.h"
#include "core/serialization/ISerialize.h"

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::AppEngine {

class IParserElementHandler;
class IParsedTemplate;

// One replay of a recorded tree. Run replays until the inner-content marker
// (false: the instance waits there) or to the end (true).
class IParsedTemplateInstance
{
public:
    virtual bool Run() = 0;
    // The text with the instance's parameters substituted between '$'.
    virtual void SubstituteText(const char* text, Velk::Core::CCharString& output) const = 0;
    virtual const IParsedTemplate* GetTemplate() const = 0;
    virtual ~IParsedTemplateInstance() = default;
};

// A recorded tree that can be replayed.
class IParsedTemplate
{
public:
    // A new instance owned by the caller: the tree's defaults overridden by
    // parameters, replayed into receiver.
    virtual IParsedTemplateInstance* CreateInstance(const Velk::Containers::IConstNamedAttributes* parameters,
                                                    IParserElementHandler* receiver) = 0;
    // Instances of this tree that exist now.
    virtual int GetInstanceCount() const = 0;
    virtual ~IParsedTemplate() = default;
};

// Templates by name.
class IParsedTemplatesMap : public virtual Velk::Serialization::ISerializable
{
public:
    // Still owned by the map; null when there is none.
    virtual IParsedTemplate* Find(const char* name) const = 0;
    // Detached: the caller owns it. Null when there is none.
    virtual IParsedTemplate* Remove(const char* name) = 0;
    ~IParsedTemplatesMap() override = default;
};

} // namespace Velk::AppEngine
