#include "core/attributes/CNamedAttributes.h"

#include "core/containers/TStdConstValueIterator.h"
#include "core/utilities/StringFunctions.h"
#include "core/utilities/TCharKeyMap.h"

#include <memory>

namespace Velk::Containers {

struct CNamedAttributes::CMap
{
    CoreUtilities::TCharKeyMap<char*> entries;

    ~CMap() { Clear(); }

    void Clear()
    {
        for (auto& entry : entries)
            delete[] entry.second;
        entries.clear();
    }
};

namespace {

using Map = CoreUtilities::TCharKeyMap<char*>::Map;

struct CValueOfEntry
{
    const char* operator()(const Map::value_type& entry) const { return entry.second; }
};

} // namespace

CNamedAttributes::CNamedAttributes()
    : m_map(new CMap)
{
}

CNamedAttributes::CNamedAttributes(const CNamedAttributes& other)
    : CNamedAttributes()
{
    CopyFrom(other);
}

CNamedAttributes::CNamedAttributes(const IConstNamedAttributes& other)
    : CNamedAttributes()
{
    CopyFrom(other);
}

CNamedAttributes::~CNamedAttributes()
{
    delete m_map;
}

CNamedAttributes& CNamedAttributes::operator=(const CNamedAttributes& other)
{
    return *this = static_cast<const IConstNamedAttributes&>(other);
}

CNamedAttributes& CNamedAttributes::operator=(const IConstNamedAttributes& other)
{
    if (&other != static_cast<const IConstNamedAttributes*>(this)) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

const char* CNamedAttributes::GetValue(const char* name) const
{
    if (!name)
        return nullptr;
    auto it = m_map->entries.find(name);
    return it == m_map->entries.end() ? nullptr : it->second;
}

IConstValueIterator<const char*>* CNamedAttributes::GetNames() const
{
    return new TStdConstValueIterator<Map>(m_map->entries.GetMap());
}

IConstValueIterator<const char*>* CNamedAttributes::GetValues() const
{
    return new TStdConstValueIterator<Map, const char*, CValueOfEntry>(m_map->entries.GetMap());
}

void CNamedAttributes::SetValue(const char* name, const char* value)
{
    if (!name || !*name)
        return;
    SetAdoptedValue(name, CoreUtilities::DuplicateString(value));
}

void CNamedAttributes::SetAdoptedValue(const char* name, char* value)
{
    if (!name || !*name) {
        delete[] value;
        return;
    }
    auto it = m_map->entries.find(name);
    if (it != m_map->entries.end()) {
        delete[] it->second;
        it->second = value;
        return;
    }
    try {
        CoreUtilities::InsertCharKeyCopy(m_map->entries, name, value);
    } catch (...) {
        delete[] value;
        throw;
    }
}

void CNamedAttributes::Remove(const char* name)
{
    if (!name)
        return;
    auto it = m_map->entries.find(name);
    if (it == m_map->entries.end())
        return;
    char* value = it->second;
    m_map->entries.erase(it);
    delete[] value;
}

void CNamedAttributes::Clear()
{
    m_map->Clear();
}

int32_t CNamedAttributes::GetCount() const
{
    return int32_t(m_map->entries.size());
}

void CNamedAttributes::CopyFrom(const IConstNamedAttributes& other)
{
    std::unique_ptr<IConstValueIterator<const char*>> names(other.GetNames());
    std::unique_ptr<IConstValueIterator<const char*>> values(other.GetValues());
    if (!names || !values)
        return;
    names->Start();
    values->Start();
    while (!names->IsDone() && !values->IsDone()) {
        SetValue(names->GetValue(), values->GetValue());
        names->Next();
        values->Next();
    }
}

} // namespace Velk::Containers
