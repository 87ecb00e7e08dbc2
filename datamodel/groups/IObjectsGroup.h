#pragma once

#include "datamodel/objects/IObjectInfo.h"
#include "datamodel/runtime/IDynamicObjectsDictionary.h"

namespace Velk::DataModel {

// Named model objects treated as one: one value event, one capture state and
// one saved value for all members.
class IConstObjectsGroup
{
public:
    virtual const IConstObjectInfo& GetInfo() const = 0;
    virtual const IConstObjectInfo& GetConstInfo() const = 0;
    virtual const Velk::Runtime::IConstDynamicObjectsDictionary& GetConstObjects() const = 0;
    virtual ~IConstObjectsGroup() = default;
};

class IObjectsGroup : public virtual IConstObjectsGroup
{
public:
    // Members are never owned by the group; a name already present is refused.
    virtual bool AddObject(const char* name, Velk::Runtime::IDynamicObject* object) = 0;
    virtual void RemoveObject(const char* name) = 0;
    virtual Velk::Runtime::IDynamicObjectsDictionary& GetObjects() = 0;
    ~IObjectsGroup() override = default;
};

} // namespace Velk::DataModel
