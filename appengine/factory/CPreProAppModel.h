#pragma once

#include "appengine/factory/CFactoryAppModel.h"

namespace Velk::AppEngine {

// What a custom action is connected to in the pre-parse pass: every
// identifier it asks for becomes required, and nothing is found.
class CPreProAppModel : public CFactoryAppModel
{
public:
    using CFactoryAppModel::CFactoryAppModel;
    Velk::Runtime::IDynamicObject* GetObject(const char* identifier) override;
};

} // namespace Velk::AppEngine
