#pragma once

#include "appengine/factory/CPreProAppModel.h"
#include "appengine/skinui/IAppGuiConnect.h"

namespace Velk::AppEngine {

class CCustomWidgetWrapper;

// The pre-parse pass's connection of a custom widget: every identifier it
// asks for becomes required and none is found.
class CPreProGuiConnect : public CPreProAppModel, public virtual IAppGuiConnect
{
public:
    // The wrapper is not owned and may be null.
    CPreProGuiConnect(CSkinModelFactory& factory, CCustomWidgetWrapper* wrapper)
        : CPreProAppModel(factory)
        , m_wrapper(wrapper)
    {
    }
    IAppGuiNotifier* GetNotifier() override;

private:
    CCustomWidgetWrapper* m_wrapper;
};

} // namespace Velk::AppEngine
