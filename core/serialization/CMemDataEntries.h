#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/serialization/CDataBuffer.h"
#include "core/serialization/DataRecord.h"
#include "core/serialization/NameHash.h"

namespace Velk::Serialization {

// One value of a memory data object in one block: the value cell, its name (with its
// NUL) right behind it, then any room lent to the cell for its bytes.
struct CMemDataEntry
{
    CMemDataEntry(uint32_t h, uint32_t length, uint32_t block, const Velk::Containers::IConstNamedAttributes* context)
        : hash(h), nameLength(length), blockSize(block), buffer(context)
    {
    }

    const char* Name() const { return reinterpret_cast<const char*>(this + 1); }
    char* Name() { return reinterpret_cast<char*>(this + 1); }
    uint8_t* Room() { return reinterpret_cast<uint8_t*>(Name() + nameLength + 1); }
    // Bytes of room behind the name: what is left of an arena block, none known in a block
    // of its own.
    size_t RoomSize() const { return blockSize ? blockSize - sizeof(CMemDataEntry) - nameLength - 1 : 0; }

    uint32_t hash;
    uint32_t nameLength;
    uint32_t blockSize; // size class of the block, 0 for a block of its own
    uint32_t nextOwner = 0; // see CMemDataEntries::m_owners
    CDataBuffer buffer;
};

// Blocks for entries: size classes of 16 bytes up to 512 cut from chunks, each class with
// a free list. Chunks are kept until the arena goes; Reset makes them all free again.
class CMemDataArena
{
public:
    static constexpr size_t kClassStep = 16;
    static constexpr size_t kClassCount = 32;

    CMemDataArena() = default;
    CMemDataArena(const CMemDataArena&) = delete;
    CMemDataArena& operator=(const CMemDataArena&) = delete;

    void* Allocate(size_t classIndex)
    {
        if (void* block = m_free[classIndex]) {
            std::memcpy(&m_free[classIndex], block, sizeof(void*));
            return block;
        }
        const size_t size = (classIndex + 1) * kClassStep;
        if (size_t(m_chunkEnd - m_cursor) < size)
            NextChunk(size);
        void* block = m_cursor;
        m_cursor += size;
        return block;
    }
    // The block goes on its class's free list (the link lives in the block itself).
    void Free(void* block, size_t classIndex)
    {
        std::memcpy(block, &m_free[classIndex], sizeof(void*));
        m_free[classIndex] = block;
    }
    // Every block free again; only for an arena whose blocks are all unused.
    void Reset();
    // While its owner clears, every block is about to be free: whoever gives one back
    // need not (see CMemDataEntries::Clear).
    bool IsDiscarding() const { return m_discarding; }
    void SetDiscarding(bool discarding) { m_discarding = discarding; }
    // Chunks sized for about n more entries.
    void Expect(size_t n);

private:
    static constexpr size_t kMaxChunk = size_t(64) << 10;

    // Moves on to a chunk with room for size bytes.
    void NextChunk(size_t size);

    struct CChunk
    {
        std::unique_ptr<uint8_t[]> data;
        size_t size;
    };
    std::vector<CChunk> m_chunks;
    size_t m_chunk = 0; // the chunk in use
    uint8_t* m_cursor = nullptr;
    uint8_t* m_chunkEnd = nullptr;
    size_t m_nextChunk = 1024;
    void* m_free[kClassCount] = {};
    bool m_discarding = false;
};

// The name-to-value map of a memory data object. The entries, whose blocks come from an
// arena so that a value costs no allocation of its own in the common case, are kept in
// the order they were added (a removed one leaves a hole until the next compaction), and
// an open-addressing table over the names' hashes (HashName) (load factor at most 1/2)
// holds their positions. Passes over every entry (size, export, destruction) walk that
// order: memory in the order the arena gave it, with no empty slots to branch over.
// Entries stay where they are until removed, whatever else is added or removed.
class CMemDataEntries
{
public:
    // A place in the table: one past the entry's position in the order, 0 when empty.
    struct CSlot
    {
        uint32_t ref;
        uint32_t hash;
    };

    // What iterating gives: the name and the value cell.
    struct CItem
    {
        const char* first;
        const CDataBuffer* second;
    };

    class const_iterator
    {
    public:
        const_iterator(CMemDataEntry* const* entry, CMemDataEntry* const* end) : m_entry(entry), m_end(end) { Skip(); }
        CItem operator*() const { return {(*m_entry)->Name(), &(*m_entry)->buffer}; }
        const_iterator& operator++()
        {
            ++m_entry;
            Skip();
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_entry == other.m_entry; }
        bool operator!=(const const_iterator& other) const { return m_entry != other.m_entry; }

    private:
        void Skip()
        {
            while (m_entry != m_end && !*m_entry)
                ++m_entry;
        }
        CMemDataEntry* const* m_entry;
        CMemDataEntry* const* m_end;
    };

    CMemDataEntries() = default;
    CMemDataEntries(const CMemDataEntries&) = delete;
    CMemDataEntries& operator=(const CMemDataEntries&) = delete;
    ~CMemDataEntries();

    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const_iterator begin() const { return const_iterator(m_order.data(), m_order.data() + m_order.size()); }
    const_iterator end() const
    {
        return const_iterator(m_order.data() + m_order.size(), m_order.data() + m_order.size());
    }
    // The entries in the order they were added, null where one was removed: for passes
    // that visit every entry.
    const std::vector<CMemDataEntry*>& InOrder() const { return m_order; }

    CMemDataEntry* Find(const char* name, size_t length, uint32_t hash) const
    {
        if (!m_slots)
            return nullptr;
        for (uint32_t i = Home(hash);; i = (i + 1) & m_mask) {
            const CSlot slot = m_slots[i];
            if (!slot.ref)
                return nullptr;
            if (slot.hash == hash) {
                CMemDataEntry* entry = m_order[slot.ref - 1];
                if (entry->nameLength == length && std::memcmp(entry->Name(), name, length) == 0)
                    return entry;
            }
        }
    }
    CMemDataEntry* Find(const char* name) const;
    // The slot holding a name, or the empty slot where it goes; room for one more entry
    // is made first, so the slot stays valid until the next change of the map.
    CSlot& Locate(const char* name, size_t length, uint32_t hash)
    {
        if (m_count + 1 > Capacity() / 2)
            Rehash(std::max<size_t>(Capacity() * 2, 8));
        for (uint32_t i = Home(hash);; i = (i + 1) & m_mask) {
            CSlot& slot = m_slots[i];
            if (!slot.ref)
                return slot;
            if (slot.hash == hash) {
                const CMemDataEntry* entry = m_order[slot.ref - 1];
                if (entry->nameLength == length && std::memcmp(entry->Name(), name, length) == 0)
                    return slot;
            }
        }
    }
    // Puts an entry made by Create into the empty slot that Locate gave for its name.
    void Place(CSlot& slot, CMemDataEntry* entry)
    {
        slot = CSlot {Append(entry), entry->hash};
        if (entry->blockSize == 0 || entry->buffer.OwnsMemory()) {
            entry->nextOwner = m_owners;
            m_owners = slot.ref;
        }
    }
    // The entry of a name, for a change of its value.
    CMemDataEntry* FindForChange(const char* name)
    {
        CMemDataEntry* entry = Find(name);
        if (entry)
            m_ownersKnown = false;
        return entry;
    }

    // A new entry for a name (copied, with the NUL at name[length]) with `room` bytes
    // behind it, not yet in the map.
    CMemDataEntry* Create(const char* name, size_t length, uint32_t hash, size_t room,
                          const Velk::Containers::IConstNamedAttributes* context)
    {
        const size_t bytes = sizeof(CMemDataEntry) + length + 1 + room;
        const size_t classIndex = (bytes - 1) / CMemDataArena::kClassStep;
        void* block;
        uint32_t blockSize = 0;
        // The first few values of an object without an arena get blocks of their own:
        // a small object (many live at once) then costs no arena and chunk.
        if (classIndex < CMemDataArena::kClassCount && (m_arena || m_order.size() >= kOwnBlocks)) {
            block = Arena().Allocate(classIndex);
            blockSize = uint32_t((classIndex + 1) * CMemDataArena::kClassStep);
        } else {
            block = ::operator new(bytes);
        }
        CMemDataEntry* entry = new (block) CMemDataEntry(hash, uint32_t(length), blockSize, context);
        // Every name comes with its NUL behind it (a text, or a name checked in a block).
        CopyBytes(entry->Name(), name, length + 1);
        return entry;
    }
    // Adds an entry made by Create whose name is not in the map.
    void Insert(CMemDataEntry* entry);
    // Adds an entry made by Create; one already held under its name goes, and the new one
    // takes its place in the order.
    void Put(CMemDataEntry* entry);
    // Destroys an entry that is not in the map.
    void Destroy(CMemDataEntry* entry);
    // Removes and destroys the entry of a name; false when there is none.
    bool Erase(const char* name);
    bool Erase(const char* name, size_t length, uint32_t hash);
    // Destroys every entry; the chunks stay for the next fill.
    void Clear();
    // Destroys the entries from position keep of the order on (keep > 0).
    void Truncate(size_t keep);
    // An entry now owns memory that it did not when it was placed.
    void NoteNewOwner() { m_ownersKnown = false; }
    // Room for n entries without growing the table.
    void Reserve(size_t n);
    // Takes its blocks from another map's arena from now on (an empty map only); that
    // map must outlive this one.
    void ShareArena(CMemDataEntries& owner) { m_arena = &owner.Arena(); }

private:
    static constexpr size_t kOwnBlocks = 4;

    size_t Capacity() const { return m_slots ? size_t(m_mask) + 1 : 0; }
    // Appends to the order; the entry's reference for its slot.
    uint32_t Append(CMemDataEntry* entry)
    {
        m_order.push_back(entry);
        ++m_count;
        return uint32_t(m_order.size());
    }
    void Rehash(size_t capacity);
    // Closes the holes of removed entries once they are as many as the entries.
    void Compact();
    CMemDataArena& Arena() { return m_arena ? *m_arena : NewArena(); }
    CMemDataArena& NewArena();
    void DestroyAll();
    // The first slot to probe: the top bits of the hash spread by a Fibonacci multiply.
    static uint32_t Home(uint32_t hash, int shift) { return uint32_t(hash * 2654435769u) >> shift; }
    uint32_t Home(uint32_t hash) const { return Home(hash, m_shift); }

    std::unique_ptr<CSlot[]> m_slots;
    uint32_t m_mask = 0;
    int m_shift = 32;
    std::vector<CMemDataEntry*> m_order;
    size_t m_count = 0; // entries in the order that are not holes
    // The entries that hold memory of their own or a block outside the arena, chained
    // through nextOwner from here (a position in the order plus one, 0 ends), while
    // m_ownersKnown: as long as only an import placed entries. Clearing the others is
    // giving the arena back.
    uint32_t m_owners = 0;
    bool m_ownersKnown = true;

    // The arena of the entries: an own one, or the one of the object that this one was
    // imported into, which outlives it.
    CMemDataArena* m_arena = nullptr;
    std::unique_ptr<CMemDataArena> m_ownArena;
};

} // namespace Velk::Serialization
