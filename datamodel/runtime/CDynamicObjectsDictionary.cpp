#include "datamodel/runtime/CDynamicObjectsDictionary.h"

#include "core/containers/TStdConstValueIterator.h"
#include "core/utilities/StringFunctions.h"

#include <memory>
#include <string>

namespace Velk::Runtime {

namespace {

using Map = CDynamicObjectsDictionary::Map;

// Walks the dictionary's map in its own order; TIterator is IIterator or
// IConstIterator of IDynamicObject.
template <class TIterator, class TValue>
class CObjectsIterator : public TIterator
{
public:
    explicit CObjectsIterator(const Map& map) : m_map(&map), m_it(map.end()) {}

    bool IsDone() const override { return m_done; }
    void Stop() override
    {
        m_done = true;
        m_it = m_map->end();
    }
    void Start() override
    {
        m_it = m_map->begin();
        m_done = m_it == m_map->end();
    }
    void Next() override
    {
        if (m_done)
            return;
        ++m_it;
        m_done = m_it == m_map->end();
    }
    TValue GetValue() const override { return m_done ? nullptr : m_it->second->Get(); }

private:
    const Map* m_map;
    Map::const_iterator m_it;
    bool m_done = true;
};

} // namespace

CDynamicObjectsDictionary::CDynamicObjectsDictionary() = default;

CDynamicObjectsDictionary::~CDynamicObjectsDictionary()
{
    try {
        Clear();
    } catch (...) {
        // A throwing listener must not take the process down while the
        // dictionary goes; what is left is freed below.
    }
    for (auto& entry : m_entries)
        delete entry.second;
}

IDynamicObject* CDynamicObjectsDictionary::GetObject(const char* name) const
{
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : it->second->Get();
}

Containers::IIterator<IDynamicObject>* CDynamicObjectsDictionary::GetObjects() const
{
    return new CObjectsIterator<Containers::IIterator<IDynamicObject>, IDynamicObject*>(m_entries);
}

Containers::IConstIterator<IDynamicObject>* CDynamicObjectsDictionary::GetConstObjects() const
{
    return new CObjectsIterator<Containers::IConstIterator<IDynamicObject>, const IDynamicObject*>(m_entries);
}

Containers::IConstValueIterator<const char*>* CDynamicObjectsDictionary::GetNames() const
{
    return new Containers::TStdConstValueIterator<Map>(m_entries);
}

CDynamicObjectsDictionary::EntryEventProvider* CDynamicObjectsDictionary::GetAddedEventProvider() const
{
    return &m_added;
}

CDynamicObjectsDictionary::EntryEventProvider* CDynamicObjectsDictionary::GetRemovedEventProvider() const
{
    return &m_removed;
}

bool CDynamicObjectsDictionary::AddObject(const char* name, IDynamicObject* object, bool owned)
{
    auto holder = std::make_unique<Holder>(object, owned);
    if (CoreUtilities::IsNullOrEmpty(name))
        return false;
    auto [it, inserted] = CoreUtilities::InsertCharKeyCopy(m_entries, name, holder.get());
    if (!inserted) {
        // Adding the stored object again must not delete it under its entry.
        if (it != m_entries.end() && it->second->Get() == object)
            holder->Detach();
        return false;
    }
    holder.release();
    m_added.Notify(Entry {it->first, object});
    return true;
}

CDynamicObjectsDictionary::Holder* CDynamicObjectsDictionary::TakeOut(const char* name, IDynamicObject* expected)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end())
        return nullptr;
    Holder* holder = it->second;
    // The caller's name may be the stored copy, which a listener could free.
    const std::string key(name);
    m_removed.Notify(Entry {name, expected});
    // A listener may have changed the dictionary meanwhile.
    it = m_entries.find(key.c_str());
    if (it == m_entries.end() || it->second != holder)
        return nullptr;
    m_entries.erase(it);
    return holder;
}

void CDynamicObjectsDictionary::RemoveObject(const char* name)
{
    delete TakeOut(name, GetObject(name));
}

IDynamicObject* CDynamicObjectsDictionary::DetachObject(const char* name, bool& wasOwned)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end())
        return nullptr;
    const bool owned = it->second->IsOwned();
    IDynamicObject* object = it->second->Get();
    std::unique_ptr<Holder> holder(TakeOut(name, object));
    if (!holder)
        return nullptr; // a listener removed it first
    wasOwned = owned;
    return holder->Detach();
}

void CDynamicObjectsDictionary::Clear()
{
    // Each entry is reported while it is still in place, then destroyed, as
    // RemoveObject does; listeners may change the dictionary meanwhile.
    while (!m_entries.empty()) {
        const std::string name(m_entries.begin()->first);
        RemoveObject(name.c_str());
    }
}

int CDynamicObjectsDictionary::GetCount() const
{
    return static_cast<int>(m_entries.size());
}

} // namespace Velk::Runtime
