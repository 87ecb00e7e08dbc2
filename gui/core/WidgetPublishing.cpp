#include "gui/core/WidgetPublishing.h"

#include "core/ownership/TOwnership.h"

namespace Velk::GUI {

bool PublishWidget(Velk::Runtime::CDynamicObject& object, IWidget* widget, bool owned)
{
    return object.AddMember(new Velk::Core::TOwnership<IWidget>(widget, owned), kWidgetHolderTypeId);
}

IWidget* GetPublishedWidget(Velk::Runtime::IDynamicObject* object)
{
    return object ? static_cast<IWidget*>(object->GetInterface(kWidgetHolderTypeId)) : nullptr;
}

} // namespace Velk::GUI
