#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/serialization/NameHash.h"

namespace Velk::Serialization {

// Open-addressing hash table from names to pointers, for indexes over names that live
// elsewhere: it keeps only the name's address and length, so a name must stay put while
// it is in the table. HashName over the name, spread by a Fibonacci multiply; linear
// probing at a load of at most 1/2; removal by backward shift.
template <class T>
class TNameTable
{
public:
    TNameTable() = default;
    TNameTable(const TNameTable&) = delete;
    TNameTable& operator=(const TNameTable&) = delete;

    size_t Size() const { return m_count; }

    T* Find(const char* name) const
    {
        size_t length = 0;
        const uint32_t hash = Hash(name, &length);
        const CSlot* slot = FindSlot(name, length, hash);
        return slot ? slot->value : nullptr;
    }

    // Adds a name that the table does not hold.
    void Add(const char* name, T* value)
    {
        if (m_count + 1 > Capacity() / 2)
            Grow();
        size_t length = 0;
        const uint32_t hash = Hash(name, &length);
        Place(CSlot {name, length, hash, value});
        ++m_count;
    }

    // Removes a name; false when the table does not hold it.
    bool Remove(const char* name)
    {
        size_t length = 0;
        const uint32_t hash = Hash(name, &length);
        CSlot* slot = FindSlot(name, length, hash);
        if (!slot)
            return false;
        size_t i = size_t(slot - m_slots.get());
        for (size_t j = (i + 1) & m_mask; m_slots[j].value; j = (j + 1) & m_mask) {
            // Slot j moves into the hole unless its home lies cyclically in (i, j].
            const size_t home = Home(m_slots[j].hash);
            if (((j - home) & m_mask) >= ((j - i) & m_mask)) {
                m_slots[i] = m_slots[j];
                i = j;
            }
        }
        m_slots[i] = CSlot {};
        --m_count;
        return true;
    }

    void Clear()
    {
        m_slots.reset();
        m_mask = 0;
        m_shift = 32;
        m_count = 0;
    }

private:
    struct CSlot
    {
        const char* name = nullptr;
        size_t length = 0;
        uint32_t hash = 0;
        T* value = nullptr;
    };

    static uint32_t Hash(const char* name, size_t* length) { return HashName(name, length); }

    size_t Capacity() const { return m_slots ? size_t(m_mask) + 1 : 0; }
    size_t Home(uint32_t hash) const { return size_t(uint32_t(hash * 2654435769u) >> m_shift); }

    CSlot* FindSlot(const char* name, size_t length, uint32_t hash) const
    {
        if (!m_slots)
            return nullptr;
        for (size_t i = Home(hash);; i = (i + 1) & m_mask) {
            CSlot& slot = m_slots[i];
            if (!slot.value)
                return nullptr;
            if (slot.hash == hash && slot.length == length && std::memcmp(slot.name, name, length) == 0)
                return &slot;
        }
    }

    void Place(const CSlot& item)
    {
        size_t i = Home(item.hash);
        while (m_slots[i].value)
            i = (i + 1) & m_mask;
        m_slots[i] = item;
    }

    void Grow()
    {
        const size_t oldCapacity = Capacity();
        const size_t capacity = oldCapacity ? oldCapacity * 2 : 16;
        std::unique_ptr<CSlot[]> old = std::move(m_slots);
        m_slots.reset(new CSlot[capacity]());
        m_mask = capacity - 1;
        m_shift = 32;
        for (size_t c = capacity; c > 1; c >>= 1)
            --m_shift;
        for (size_t i = 0; i < oldCapacity; ++i)
            if (old[i].value)
                Place(old[i]);
    }

    std::unique_ptr<CSlot[]> m_slots;
    size_t m_mask = 0;
    int m_shift = 32;
    size_t m_count = 0;
};

} // namespace Velk::Serialization
