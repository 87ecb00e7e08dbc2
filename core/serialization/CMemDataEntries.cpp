#include "core/serialization/CMemDataEntries.h"

#include "core/serialization/DataRecord.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Velk::Serialization {

CMemDataEntries::~CMemDataEntries()
{
    if (m_ownArena)
        m_ownArena->SetDiscarding(true);
    DestroyAll();
}

void CMemDataEntries::DestroyAll()
{
    // An own arena takes every block back at once, and so does a shared one whose owner
    // clears: only what a cell owns needs its destructor then, and nothing at all when
    // no cell owns anything.
    const bool discard = m_arena && m_arena->IsDiscarding();
    if (m_count == 0)
        return;
    if (discard && m_ownersKnown) {
        for (uint32_t ref = m_owners; ref;) {
            CMemDataEntry* entry = m_order[ref - 1];
            ref = entry->nextOwner;
            Destroy(entry);
        }
        return;
    }
    for (CMemDataEntry* entry : m_order)
        if (entry && (!discard || entry->buffer.OwnsMemory() || entry->blockSize == 0))
            Destroy(entry);
}

CMemDataEntry* CMemDataEntries::Find(const char* name) const
{
    if (!name || m_count == 0)
        return nullptr;
    size_t length = 0;
    const uint32_t hash = HashName(name, &length);
    return Find(name, length, hash);
}

void CMemDataEntries::Reserve(size_t n)
{
    size_t capacity = 8;
    while (capacity / 2 < n)
        capacity *= 2;
    if (capacity > Capacity())
        Rehash(capacity);
    m_order.reserve(m_order.size() + n - std::min(n, m_count));
    // Chunks sized for what is coming, within bounds.
    Arena().Expect(n);
}

void CMemDataEntries::Rehash(size_t capacity)
{
    std::unique_ptr<CSlot[]> slots(new CSlot[capacity]());
    const uint32_t mask = uint32_t(capacity - 1);
    int shift = 32;
    for (size_t c = capacity; c > 1; c >>= 1)
        --shift;
    for (size_t i = 0; i < Capacity(); ++i) {
        const CSlot& slot = m_slots[i];
        if (!slot.ref)
            continue;
        uint32_t j = Home(slot.hash, shift);
        while (slots[j].ref)
            j = (j + 1) & mask;
        slots[j] = slot;
    }
    m_slots = std::move(slots);
    m_mask = mask;
    m_shift = shift;
}

void CMemDataEntries::Compact()
{
    size_t kept = 0;
    for (CMemDataEntry* entry : m_order)
        if (entry)
            m_order[kept++] = entry;
    m_order.resize(kept);
    std::fill(m_slots.get(), m_slots.get() + Capacity(), CSlot {0, 0});
    for (uint32_t k = 0; k < kept; ++k) {
        uint32_t i = Home(m_order[k]->hash);
        while (m_slots[i].ref)
            i = (i + 1) & m_mask;
        m_slots[i] = CSlot {k + 1, m_order[k]->hash};
    }
}

void CMemDataEntries::Insert(CMemDataEntry* entry)
{
    if (m_count + 1 > Capacity() / 2)
        Rehash(std::max<size_t>(Capacity() * 2, 8));
    uint32_t i = Home(entry->hash);
    while (m_slots[i].ref)
        i = (i + 1) & m_mask;
    m_slots[i] = CSlot {Append(entry), entry->hash};
    m_ownersKnown = false;
}

void CMemDataEntries::Put(CMemDataEntry* entry)
{
    CSlot& slot = Locate(entry->Name(), entry->nameLength, entry->hash);
    m_ownersKnown = false;
    if (!slot.ref) {
        slot = CSlot {Append(entry), entry->hash};
        return;
    }
    CMemDataEntry*& held = m_order[slot.ref - 1];
    CMemDataEntry* old = held;
    held = entry;
    Destroy(old);
}

bool CMemDataEntries::Erase(const char* name)
{
    if (!name || m_count == 0)
        return false;
    size_t length = 0;
    const uint32_t hash = HashName(name, &length);
    return Erase(name, length, hash);
}

bool CMemDataEntries::Erase(const char* name, size_t length, uint32_t hash)
{
    if (m_count == 0)
        return false;
    uint32_t i = Home(hash);
    CMemDataEntry* entry = nullptr;
    for (;; i = (i + 1) & m_mask) {
        const CSlot slot = m_slots[i];
        if (!slot.ref)
            return false;
        if (slot.hash == hash) {
            entry = m_order[slot.ref - 1];
            if (entry->nameLength == length && std::memcmp(entry->Name(), name, length) == 0)
                break;
        }
    }
    const uint32_t ref = m_slots[i].ref;
    // Backward-shift deletion keeps every probe sequence unbroken without tombstones.
    for (uint32_t j = (i + 1) & m_mask; m_slots[j].ref; j = (j + 1) & m_mask) {
        const uint32_t home = Home(m_slots[j].hash);
        // Move slot j into the hole at i unless its home lies cyclically in (i, j].
        if (((j - home) & m_mask) >= ((j - i) & m_mask)) {
            m_slots[i] = m_slots[j];
            i = j;
        }
    }
    m_slots[i] = CSlot {0, 0};
    --m_count;
    // The chain of owners may pass through the entry, and positions move.
    if (m_owners)
        m_ownersKnown = false;
    if (ref == m_order.size()) {
        m_order.pop_back();
        while (!m_order.empty() && !m_order.back())
            m_order.pop_back();
    } else {
        m_order[ref - 1] = nullptr;
        if (m_order.size() >= 16 && m_order.size() > 2 * m_count)
            Compact();
    }
    Destroy(entry);
    return true;
}

void CMemDataEntries::Clear()
{
    if (m_ownArena)
        m_ownArena->SetDiscarding(true);
    if (!m_order.empty()) {
        DestroyAll();
        std::fill(m_slots.get(), m_slots.get() + Capacity(), CSlot {0, 0});
        m_order.clear();
        m_count = 0;
    }
    m_owners = 0;
    m_ownersKnown = true;
    if (m_ownArena) {
        m_ownArena->SetDiscarding(false);
        m_ownArena->Reset();
    }
}

void CMemDataEntries::Truncate(size_t keep)
{
    if (keep >= m_order.size())
        return;
    // The chain of owners runs from the last placed to the first: entries that go leave
    // its head.
    if (m_ownersKnown)
        while (m_owners > keep)
            m_owners = m_order[m_owners - 1]->nextOwner;
    for (size_t i = keep; i < m_order.size(); ++i) {
        if (CMemDataEntry* entry = m_order[i]) {
            Destroy(entry);
            --m_count;
        }
    }
    m_order.resize(keep);
    if (m_owners && m_count != keep)
        m_ownersKnown = false; // holes before keep: positions move
    Compact();
}

void CMemDataArena::NextChunk(size_t size)
{
    while (size_t(m_chunkEnd - m_cursor) < size) {
        // The next chunk, a new one past the last.
        const size_t next = m_cursor ? m_chunk + 1 : 0;
        if (next == m_chunks.size()) {
            const size_t chunk = std::max(m_nextChunk, size);
            m_chunks.push_back(CChunk {std::unique_ptr<uint8_t[]>(new uint8_t[chunk]), chunk});
            m_nextChunk = std::min(m_nextChunk * 2, kMaxChunk);
        }
        m_chunk = next;
        m_cursor = m_chunks[next].data.get();
        m_chunkEnd = m_cursor + m_chunks[next].size;
    }
}

void CMemDataArena::Reset()
{
    std::fill(std::begin(m_free), std::end(m_free), nullptr);
    m_chunk = 0;
    m_cursor = m_chunks.empty() ? nullptr : m_chunks[0].data.get();
    m_chunkEnd = m_chunks.empty() ? nullptr : m_cursor + m_chunks[0].size;
}

void CMemDataArena::Expect(size_t n) { m_nextChunk = std::clamp(n * 128, m_nextChunk, kMaxChunk); }

CMemDataArena& CMemDataEntries::NewArena()
{
    m_ownArena.reset(new CMemDataArena);
    m_arena = m_ownArena.get();
    return *m_arena;
}

void CMemDataEntries::Destroy(CMemDataEntry* entry)
{
    const uint32_t blockSize = entry->blockSize;
    entry->~CMemDataEntry();
    void* block = entry;
    if (blockSize == 0)
        ::operator delete(block);
    else if (!m_arena->IsDiscarding())
        m_arena->Free(block, blockSize / CMemDataArena::kClassStep - 1);
}

} // namespace Velk::Serialization
