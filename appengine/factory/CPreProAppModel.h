#pragma once

#include "appengine/factory/ICustomAction.h"

namespace Velk::AppEngine {

class CSkinModelFactory;

// What a custom action is connected to in the pre-parse pass: every
// identifier it asks for becomes required, and nothing is found.
class CPreProAppModel : public IAppModelConnect
{
public:
    explicit CPreProAppModel(CSkinModelFactory& factory)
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
