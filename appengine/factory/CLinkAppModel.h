#pragma once

#include "appengine/factory/CFactoryAppModel.h"

namespace Velk::AppEngine {

// What a custom action is connected to when the model is linked: the
// objects of the factory's model by identifier.
class CLinkAppModel : public CFactoryAppModel
{
public:
    using CFactoryAppModel::CFactoryAppModel;
    Velk::Runtime::IDynamicObject* GetObject(const char* identifier) override;
    const Velk::Runtime::IConstDynamicObjectsDictionary* GetObjects() override;
};

} // namespace Velk::AppEngine
