#pragma once

#include "core/ownership/TOwnership.h"
#include "core/utilities/TCharKeyMap.h"
#include "datamodel/runtime/IDynamicObjectsDictionary.h"

namespace Velk::Runtime {

// Used by one thread at a time; shared dictionaries are reached through their
// owner's invoker.
class CDynamicObjectsDictionary : public virtual IDynamicObjectsDictionary
{
public:
    CDynamicObjectsDictionary();
    // Reports every entry as removed, then goes.
    ~CDynamicObjectsDictionary() override;
    CDynamicObjectsDictionary(const CDynamicObjectsDictionary&) = delete;
    CDynamicObjectsDictionary& operator=(const CDynamicObjectsDictionary&) = delete;

    IDynamicObject* GetObject(const char* name) const override;
    Containers::IIterator<IDynamicObject>* GetObjects() const override;
    Containers::IConstIterator<IDynamicObject>* GetConstObjects() const override;
    Containers::IConstValueIterator<const char*>* GetNames() const override;
    EntryEventProvider* GetAddedEventProvider() const override;
    EntryEventProvider* GetRemovedEventProvider() const override;

    void Clear() override;
    bool AddObject(const char* name, IDynamicObject* object, bool owned) override;
    void RemoveObject(const char* name) override;

    // Takes the entry out without deleting its object, which the caller now
    // holds; wasOwned tells whether the caller must delete it. Null (and
    // wasOwned untouched) when there is no such entry.
    virtual IDynamicObject* DetachObject(const char* name, bool& wasOwned);

    int GetCount() const;

    using Holder = Core::TOwnership<IDynamicObject>;
    using Map = CoreUtilities::TCharKeyMap<Holder*>;

private:
    // Takes the entry out of the map after telling the removed-entry
    // listeners; returns its holder (null when there was none).
    Holder* TakeOut(const char* name, IDynamicObject* expected);

    Map m_entries;
    mutable Core::TArgEventProvider<const Entry&> m_added;
    mutable Core::TArgEventProvider<const Entry&> m_removed;
};

} // namespace Velk::Runtime
