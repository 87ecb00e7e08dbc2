#pragma once

#include "core/containers/IConstValueIterator.h"
#include "core/runtime/IDynamicObject.h"
#include "core/runtime/IIterator.h"
#include "core/runtime/TArgEventProvider.h"

namespace Velk::Runtime {

// Named dynamic objects with events when entries come and go.
class IConstDynamicObjectsDictionary
{
public:
    // The argument of the added and removed events.
    struct Entry
    {
        const char* name;
        IDynamicObject* object;
    };
    using EntryEventProvider = Core::TIArgEventProvider<const Entry&>;

    virtual IDynamicObject* GetObject(const char* name) const = 0;
    // New iterators, owned by the caller; the dictionary must stay unchanged
    // while they are used.
    virtual Containers::IIterator<IDynamicObject>* GetObjects() const = 0;
    virtual Containers::IConstIterator<IDynamicObject>* GetConstObjects() const = 0;
    virtual Containers::IConstValueIterator<const char*>* GetNames() const = 0;
    virtual EntryEventProvider* GetAddedEventProvider() const = 0;
    virtual EntryEventProvider* GetRemovedEventProvider() const = 0;
    virtual ~IConstDynamicObjectsDictionary() = default;
};

class IDynamicObjectsDictionary : public virtual IConstDynamicObjectsDictionary
{
public:
    virtual void Clear() = 0;
    // False for a null or empty name or one already present; the refused
    // object is deleted when it was passed owned.
    virtual bool AddObject(const char* name, IDynamicObject* object, bool owned) = 0;
    virtual void RemoveObject(const char* name) = 0;
    ~IDynamicObjectsDictionary() override = default;
};

} // namespace Velk::Runtime
