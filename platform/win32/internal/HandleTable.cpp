#include "platform/win32/internal/HandleTable.h"

#include "platform/win32/StandInTest.h"
#include "platform/runtime/PlatformLocks.h"

#include <array>
#include <atomic>
#include <vector>

namespace Velk::Platform::Detail {

namespace {

// handle = (generation << 20 | slot index) << 4; slot 0 is never used so no
// handle is null, and the low bits stay clear like an aligned pointer.
constexpr uintptr_t kIndexBits = 20;
constexpr uintptr_t kIndexMask = (uintptr_t(1) << kIndexBits) - 1;
constexpr uintptr_t kGenerationMask = (uintptr_t(1) << 27) - 1;

struct Slot
{
    std::unique_ptr<CObject> object;
    uintptr_t generation = 1;
};

struct Table
{
    std::vector<Slot> slots = std::vector<Slot>(1);
    std::vector<uint32_t> freeSlots;
    std::array<int, size_t(EObjectKind::Count)> live{};
};

Table& GetTable()
{
    static Table* table = new Table; // lives until the process ends
    return *table;
}

std::atomic<int64_t> g_invalidUses{0};

void* MakeHandle(uint32_t index, uintptr_t generation)
{
    return reinterpret_cast<void*>(((generation << kIndexBits) | index) << 4);
}

Slot* SlotOf(Table& t, const void* handle)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if (value == 0 || (value & 0xF) != 0)
        return nullptr;
    const uintptr_t index = (value >> 4) & kIndexMask;
    const uintptr_t generation = (value >> (4 + kIndexBits));
    if (index == 0 || index >= t.slots.size())
        return nullptr;
    Slot& slot = t.slots[index];
    if (!slot.object || slot.generation != generation)
        return nullptr;
    return &slot;
}

} // namespace

Velk::Platform::CPlatformRecursiveMutex& TableLock()
{
    static Velk::Platform::CPlatformRecursiveMutex* lock = new Velk::Platform::CPlatformRecursiveMutex;
    return *lock;
}

void* AddObject(std::unique_ptr<CObject> object)
{
    if (!object)
        return nullptr;
    std::lock_guard guard(TableLock());
    Table& t = GetTable();
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        if (t.slots.size() > kIndexMask)
            return nullptr;
        index = uint32_t(t.slots.size());
        t.slots.emplace_back();
    }
    Slot& slot = t.slots[index];
    if (!object->IsStock())
        ++t.live[size_t(object->GetKind())];
    slot.object = std::move(object);
    return MakeHandle(index, slot.generation);
}

CObject* FindAnyObject(const void* handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard guard(TableLock());
    Slot* slot = SlotOf(GetTable(), handle);
    if (!slot) {
        CountInvalidUse();
        return nullptr;
    }
    return slot->object.get();
}

CObject* PeekObject(const void* handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard guard(TableLock());
    Slot* slot = SlotOf(GetTable(), handle);
    return slot ? slot->object.get() : nullptr;
}

CObject* FindObject(const void* handle, EObjectKind kind)
{
    CObject* object = FindAnyObject(handle);
    if (object && object->GetKind() != kind) {
        CountInvalidUse();
        return nullptr;
    }
    return object;
}

std::unique_ptr<CObject> RemoveObject(const void* handle)
{
    std::lock_guard guard(TableLock());
    Table& t = GetTable();
    Slot* slot = SlotOf(t, handle);
    if (!slot)
        return nullptr;
    std::unique_ptr<CObject> object = std::move(slot->object);
    if (!object->IsStock())
        --t.live[size_t(object->GetKind())];
    slot->generation = (slot->generation + 1) & kGenerationMask;
    if (slot->generation == 0)
        slot->generation = 1;
    t.freeSlots.push_back(uint32_t(slot - t.slots.data()));
    return object;
}

void ForEachObject(EObjectKind kind, const std::function<void(void*, CObject&)>& visit)
{
    std::lock_guard guard(TableLock());
    Table& t = GetTable();
    for (size_t i = 1; i < t.slots.size(); ++i)
        if (t.slots[i].object && t.slots[i].object->GetKind() == kind)
            visit(MakeHandle(uint32_t(i), t.slots[i].generation), *t.slots[i].object);
}

void CountInvalidUse()
{
    g_invalidUses.fetch_add(1, std::memory_order_relaxed);
}

} // namespace Velk::Platform::Detail

namespace Velk::Platform::Test {

using namespace Velk::Platform::Detail;

int LiveObjects()
{
    std::lock_guard guard(TableLock());
    int n = 0;
    for (int c : GetTable().live)
        n += c;
    return n;
}

int LiveObjects(EObjectKind kind)
{
    std::lock_guard guard(TableLock());
    return GetTable().live[size_t(kind)];
}

std::string DescribeLiveObjects()
{
    static const char* const kNames[] = {"Window", "DC",     "Bitmap",      "Region",    "Font",
                                         "Brush",  "Pen",    "Cursor",      "Icon",      "Menu",
                                         "Accelerator", "ImageList", "GLContext"};
    static_assert(sizeof(kNames) / sizeof(kNames[0]) == size_t(EObjectKind::Count));
    std::lock_guard guard(TableLock());
    std::string text;
    for (size_t i = 0; i < size_t(EObjectKind::Count); ++i) {
        const int n = GetTable().live[i];
        if (n == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += kNames[i];
        text += ' ';
        text += std::to_string(n);
    }
    return text;
}

int64_t InvalidHandleUses()
{
    return g_invalidUses.load(std::memory_order_relaxed);
}

} // namespace Velk::Platform::Test
