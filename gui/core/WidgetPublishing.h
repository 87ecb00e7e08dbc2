#pragma once

// A widget published as a named object: an ownership holder of IWidget in a
// dynamic object, under the widget type's identifier (skins register their
// widget this way as "velkUI.widget").
#include "core/runtime/CDynamicObject.h"
#include "gui/core/IWidget.h"

namespace Velk::GUI {

// False when the dynamic object has a widget already (an owned widget is
// then destroyed, as the dynamic object does with every refused member).
bool PublishWidget(Velk::Runtime::CDynamicObject& object, IWidget* widget, bool owned);
// The published widget, or null.
IWidget* GetPublishedWidget(Velk::Runtime::IDynamicObject* object);

} // namespace Velk::GUI
