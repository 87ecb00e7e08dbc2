#pragma once

#include "appengine/factory/ICustomAction.h"

namespace Velk::AppEngine {

class CSkinModelFactory;

// What a custom action is connected to when the model is linked: the
// objects of the factory's model by identifier.
class CLinkAppModel : public IAppModelConnect
{
public:
    explicit CLinkAppModel(CSkinModelFactory& factory)
        : m_factory(factory)
    {
    }
    Velk::Runtime::IDynamicObject* GetObject(const char* identifier) override;
    Velk::System::IThreadInvoker* GetThreadInvoker() override;
    Velk::System::ITimerProvider* GetTimerProvider() override;

private:
    CSkinModelFactory& m_factory;
};

} // namespace Velk::AppEngine
