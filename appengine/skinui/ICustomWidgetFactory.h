#pragma once

#include "gui/custom/ICustomWidget.h"

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::AppEngine {

// Makes the custom widgets of one element tag that an application registers
// with the skin's element handler.
class ICustomWidgetFactory
{
public:
    // A new factory of the same kind (owned by the caller).
    virtual ICustomWidgetFactory* Clone() const = 0;
    // A new widget owned by the caller, or null.
    virtual ICustomWidget* CreateWidget(const Velk::Containers::IConstNamedAttributes& attributes) const = 0;
    virtual ~ICustomWidgetFactory() = default;
};

} // namespace Velk::AppEngine
