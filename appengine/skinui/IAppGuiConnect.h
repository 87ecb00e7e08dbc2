#pragma once

#include "appengine/factory/ICustomAction.h"
#include "gui/custom/ICustomWidget.h"

namespace Velk::AppEngine {

// What a custom widget is connected through: the model objects, like a
// custom action, and the notifier of the wrapper that hosts it.
class IAppGuiConnect : public virtual IAppModelConnect
{
public:
    // Null when the widget has no host.
    virtual IAppGuiNotifier* GetNotifier() = 0;
    ~IAppGuiConnect() override = default;
};

} // namespace Velk::AppEngine
