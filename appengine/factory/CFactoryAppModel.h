#pragma once

#include "appengine/factory/ICustomAction.h"

namespace Velk::AppEngine {

class CSkinModelFactory;

// A custom action's connection through the factory: the thread invoker and
// timers are the factory model's; how objects are found is left to each pass.
class CFactoryAppModel : public virtual IAppModelConnect
{
public:
    explicit CFactoryAppModel(CSkinModelFactory& factory)
        : m_factory(factory)
    {
    }
    Velk::System::IThreadInvoker* GetThreadInvoker() override;
    Velk::System::ITimerProvider* GetTimerProvider() override;

protected:
    CSkinModelFactory& m_factory;
};

} // namespace Velk::AppEngine
