#pragma once

#include <cstddef>
#include <iterator>
#include <limits>
#include <list>
#include <string>

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

namespace Velk::Serialization {

// Entry names of a serialized list: item + "Count" and item + decimal index.
inline std::string ListCountName(const char* item) { return std::string(item ? item : "") + "Count"; }
inline std::string ListItemName(const char* item, size_t index)
{
    return std::string(item ? item : "") + std::to_string(index);
}

// Writes the count of a list, then each item through write(stream, name, item); false when
// the list is too long to count or any write fails.
template <class C, class Write>
bool WriteStdList(IWriteDataStream& stream, const C& items, const char* itemName, Write&& write)
{
    if (items.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return false;
    bool ok = stream.WriteInt(ListCountName(itemName).c_str(), static_cast<int>(items.size()));
    size_t index = 0;
    for (const auto& item : items) {
        if (!write(stream, ListItemName(itemName, index++).c_str(), item))
            ok = false;
    }
    return ok;
}

// The item count of a list being read. An incremental stream without one keeps the
// current count; any other stream without one fails.
inline bool ReadStdListCount(const IReadDataStream& stream, const char* itemName, size_t currentCount,
                             size_t& count)
{
    int storedCount = 0;
    if (stream.ReadInt(ListCountName(itemName).c_str(), storedCount)) {
        count = storedCount > 0 ? static_cast<size_t>(storedCount) : 0;
        return true;
    }
    count = currentCount;
    return stream.IsIncremental();
}

// Writes a container of serializable items: the count, then one object per item.
template <class C>
class TStdContainerSerializer : public virtual ISerialize
{
public:
    TStdContainerSerializer(const C& items, const char* itemName) : m_items(items), m_itemName(itemName) {}

    bool SerializeTo(IWriteDataStream& stream) const override
    {
        return WriteStdList(stream, m_items, m_itemName, [](IWriteDataStream& s, const char* name, const auto& item) {
            return s.WriteObject(name, item);
        });
    }

private:
    const C& m_items;
    const char* m_itemName;
};

// Strings are written as string values.
template <>
class TStdContainerSerializer<std::list<const char*>> : public virtual ISerialize
{
public:
    TStdContainerSerializer(const std::list<const char*>& items, const char* itemName)
        : m_items(items), m_itemName(itemName) {}

    bool SerializeTo(IWriteDataStream& stream) const override
    {
        return WriteStdList(stream, m_items, m_itemName, [](IWriteDataStream& s, const char* name, const char* item) {
            return s.WriteString(name, item);
        });
    }

private:
    const std::list<const char*>& m_items;
    const char* m_itemName;
};

// Longest run of unreadable items an incremental stream may leave past the end of a list
// before the reader stops (the rest of its count is then dropped).
constexpr size_t kMaxMissingRun = 4096;

// Reads a container of deserializable items back. Present items read themselves in place;
// items past the end are read into new elements. A count larger than the items the
// stream holds ends at the first item that cannot be read, so a bad count cannot make
// the reader loop or allocate beyond the data. An incremental stream may leave items out:
// they are appended as default items (null strings), within kMaxMissingRun at a time.
template <class T, class C>
class TStdContainerDeSerializer : public virtual IDeSerialize
{
public:
    TStdContainerDeSerializer(C& items, const char* itemName) : m_items(items), m_itemName(itemName) {}

    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        const bool incremental = stream.IsIncremental();
        size_t count = 0;
        if (!ReadStdListCount(stream, m_itemName, m_items.size(), count))
            return false;
        bool ok = true;
        auto it = m_items.begin();
        size_t index = 0;
        for (; index < count && it != m_items.end(); ++index, ++it) {
            if (!stream.ReadObject(ListItemName(m_itemName, index).c_str(), *it))
                ok = false;
        }
        size_t missing = 0;
        for (; index < count; ++index) {
            T item{};
            if (!stream.ReadObject(ListItemName(m_itemName, index).c_str(), item)) {
                ok = false;
                if (!incremental || ++missing > kMaxMissingRun)
                    break;
                continue;
            }
            for (; missing > 0; --missing)
                m_items.insert(m_items.end(), T{});
            m_items.insert(m_items.end(), std::move(item));
        }
        if (index == count) // trailing items the increment does not carry
            for (; missing > 0; --missing)
                m_items.insert(m_items.end(), T{});
        if (m_items.size() > count) {
            auto first = m_items.begin();
            std::advance(first, count);
            m_items.erase(first, m_items.end());
        }
        return ok || incremental;
    }

private:
    C& m_items;
    const char* m_itemName;
};

// Lists of heap strings (array new; the list's owner frees them).
template <>
class TStdContainerDeSerializer<char*, std::list<char*>> : public virtual IDeSerialize
{
public:
    TStdContainerDeSerializer(std::list<char*>& items, const char* itemName) : m_items(items), m_itemName(itemName) {}

    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        const bool incremental = stream.IsIncremental();
        size_t count = 0;
        if (!ReadStdListCount(stream, m_itemName, m_items.size(), count))
            return false;
        bool ok = true;
        auto it = m_items.begin();
        size_t index = 0;
        for (; index < count && it != m_items.end(); ++index, ++it) {
            char* text = nullptr;
            if (stream.ReadString(ListItemName(m_itemName, index).c_str(), &text)) {
                delete[] *it;
                *it = text;
            } else {
                ok = false;
            }
        }
        size_t missing = 0;
        for (; index < count; ++index) {
            char* text = nullptr;
            if (!stream.ReadString(ListItemName(m_itemName, index).c_str(), &text)) {
                ok = false;
                if (!incremental || ++missing > kMaxMissingRun)
                    break;
                continue;
            }
            for (; missing > 0; --missing)
                m_items.push_back(nullptr);
            m_items.push_back(text);
        }
        if (index == count) // trailing items the increment does not carry
            for (; missing > 0; --missing)
                m_items.push_back(nullptr);
        while (m_items.size() > count) {
            delete[] m_items.back();
            m_items.pop_back();
        }
        return ok || incremental;
    }

private:
    std::list<char*>& m_items;
    const char* m_itemName;
};

} // namespace Velk::Serialization
