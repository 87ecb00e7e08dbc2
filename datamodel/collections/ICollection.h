#pragma once

#include "core/containers/ICount.h"
#include "core/events/IEventProvider.h"
#include "core/events/TArgEventProvider.h"

namespace Velk::Runtime {
class IDynamicObject;
}

namespace Velk::DataModel {

// One item of a collection: its objects by name.
class ICollectionItem
{
public:
    virtual Velk::Runtime::IDynamicObject* GetObject(const char* name) = 0;
    virtual ~ICollectionItem() = default;
};

// A list of model objects that the skin model builds, item by item. The
// count is read through IConstCount and set through ICount (kept within the
// collection's own bounds). Interface ids:
// Velk::Runtime::ModelInterfaceIds::kConstCollection and kCollection
// (datamodel/runtime/ModelTypeInfo.h).
class IConstCollection : public virtual Velk::Containers::IConstCount
{
public:
    // Notified with the count the collection is about to take.
    virtual Velk::Core::TIArgEventProvider<int>& GetCountChangingEventProvider() const = 0;
    // Notified once the count has changed.
    virtual Velk::Core::IEventProvider& GetChangedEventProvider() const = 0;
    // Null when there is no item at that index.
    virtual ICollectionItem* GetItem(int index) const = 0;
    virtual bool PreCompile() = 0;
    ~IConstCollection() override = default;
};

class ICollection : public virtual IConstCollection, public virtual Velk::Containers::ICount
{
public:
    virtual int GetState() const = 0;
    ~ICollection() override = default;
};

} // namespace Velk::DataModel
