#pragma once

#include "core/utilities/CCharEquals.h"
#include "core/utilities/CCharStringHash.h"
#include "core/utilities/StringFunctions.h"

#include <boost/unordered_map.hpp>

#include <cstring>
#include <utility>

namespace Velk::CoreUtilities {

// Hash map keyed by NUL-terminated texts that owns a copy (array new) of each
// key: the copy is freed when its entry is erased, the map cleared or
// destroyed. Entries are added with InsertCharKeyCopy. Maximum load factor 1.0.
template <class V>
class TCharKeyMap
{
public:
    using Map = boost::unordered_map<const char*, V, CCharStringHash, CCharEquals>;
    using iterator = typename Map::iterator;
    using const_iterator = typename Map::const_iterator;
    using value_type = typename Map::value_type;
    using mapped_type = V;

    TCharKeyMap() { m_map.max_load_factor(1.0f); }

    TCharKeyMap(const TCharKeyMap& other)
        : TCharKeyMap()
    {
        CopyFrom(other);
    }

    TCharKeyMap& operator=(const TCharKeyMap& other)
    {
        if (this != &other) {
            clear();
            CopyFrom(other);
        }
        return *this;
    }

    TCharKeyMap(TCharKeyMap&& other) noexcept
        : m_map(std::move(other.m_map))
    {
        other.m_map.clear();
    }

    TCharKeyMap& operator=(TCharKeyMap&& other) noexcept
    {
        if (this != &other) {
            clear();
            m_map.swap(other.m_map);
        }
        return *this;
    }

    ~TCharKeyMap() { clear(); }

    iterator begin() { return m_map.begin(); }
    iterator end() { return m_map.end(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }
    size_t size() const { return m_map.size(); }
    bool empty() const { return m_map.empty(); }
    size_t bucket_count() const { return m_map.bucket_count(); }
    float load_factor() const { return m_map.load_factor(); }
    float max_load_factor() const { return m_map.max_load_factor(); }
    void reserve(size_t n) { m_map.reserve(n); }

    iterator find(const char* key) { return key ? m_map.find(key) : m_map.end(); }
    const_iterator find(const char* key) const { return key ? m_map.find(key) : m_map.end(); }
    size_t count(const char* key) const { return key ? m_map.count(key) : 0; }

    iterator erase(const_iterator position)
    {
        const char* key = position->first;
        iterator next = m_map.erase(position);
        delete[] key;
        return next;
    }

    iterator erase(iterator position) { return erase(const_iterator(position)); }

    size_t erase(const char* key)
    {
        const_iterator it = find(key);
        if (it == m_map.end())
            return 0;
        erase(it);
        return 1;
    }

    void clear()
    {
        for (auto it = m_map.begin(); it != m_map.end();) {
            const char* key = it->first;
            it = m_map.erase(it);
            delete[] key;
        }
    }

    // Inserts (key, value) taking ownership of key, a block from array new,
    // unless an equal key is present: that entry stays and key is freed.
    std::pair<iterator, bool> InsertOwnedKey(char* key, V value)
    {
        std::pair<iterator, bool> result(m_map.end(), false);
        try {
            result = m_map.emplace(key, std::move(value));
        } catch (...) {
            delete[] key;
            throw;
        }
        if (!result.second)
            delete[] key;
        return result;
    }

    Map& GetMap() { return m_map; }
    const Map& GetMap() const { return m_map; }

private:
    void CopyFrom(const TCharKeyMap& other)
    {
        for (const auto& entry : other.m_map) {
            InsertOwnedKey(DuplicateString(entry.first), entry.second);
        }
    }

    Map m_map;
};

// Inserts a copy of key with value unless key is null, empty or present. On
// insertion the map owns the copy; otherwise the copy is freed and the
// existing entry stays. Returns the entry (end() for a null or empty key) and
// whether it was inserted.
template <class V, class U>
std::pair<typename TCharKeyMap<V>::iterator, bool> InsertCharKeyCopy(TCharKeyMap<V>& map, const char* key, U&& value)
{
    if (!key || !*key)
        return {map.end(), false};
    // Skip the copy when the key is already there.
    auto found = map.find(key);
    if (found != map.end())
        return {found, false};
    return map.InsertOwnedKey(DuplicateString(key), V(std::forward<U>(value)));
}

} // namespace Velk::CoreUtilities
