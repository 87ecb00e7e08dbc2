#pragma once

#include "appengine/skinui/ICustomWidgetFactory.h"
#include "core/containers/CCharString.h"
#include "core/ownership/TOwnership.h"

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::AppEngine {

class CSkinUIElementsHandler;

// One custom widget tag registered with an element handler: its factory
// and the two start handlers the tag gets.
class CCustomWidgetType
{
public:
    CCustomWidgetType(const ICustomWidgetFactory* factory, bool owned, CSkinUIElementsHandler& handler,
                      const char* name)
        : m_factory(factory, owned)
        , m_handler(handler)
        , m_name(name)
    {
    }

    const ICustomWidgetFactory* GetFactory() const { return m_factory.Get(); }
    const char* GetName() const { return m_name.GetString(); }

    bool PreParse(const Velk::Containers::IConstNamedAttributes& attributes);
    bool Build(const Velk::Containers::IConstNamedAttributes& attributes);

private:
    Velk::Core::TOwnership<const ICustomWidgetFactory> m_factory;
    CSkinUIElementsHandler& m_handler;
    Velk::Core::CCharString m_name;
};

} // namespace Velk::AppEngine
