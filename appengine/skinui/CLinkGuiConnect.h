#pragma once

#include "appengine/factory/CLinkAppModel.h"
#include "appengine/skinui/IAppGuiConnect.h"

namespace Velk::AppEngine {

class CCustomWidgetWrapper;

// The build pass's connection of a custom widget: the skin model's objects
// and the hosting wrapper's notifier.
class CLinkGuiConnect : public CLinkAppModel, public virtual IAppGuiConnect
{
public:
    // The wrapper is not owned and may be null.
    CLinkGuiConnect(CSkinModelFactory& factory, CCustomWidgetWrapper* wrapper)
        : CLinkAppModel(factory)
        , m_wrapper(wrapper)
    {
    }
    IAppGuiNotifier* GetNotifier() override;

private:
    CCustomWidgetWrapper* m_wrapper;
};

} // namespace Velk::AppEngine
