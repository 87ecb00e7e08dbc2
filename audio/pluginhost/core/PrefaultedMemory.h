#pragma once

// Large buffers that a plug-in's audio calls fill (event lists and their
// records) are made up front, so that no block allocates or faults a page in.
// Touching each page to make it present costs one page fault a page, which
// dominates a short run (and is dear under virtualisation); these are mapped
// zero-filled with every page present in one call instead.
#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace Velk::Audio::PluginHost {

// Below this a buffer comes from the heap, whose pages are mostly present.
inline constexpr size_t kPrefaultedMinimum = size_t(64) << 10;

// Zero-filled memory of `bytes`, every page present; throws std::bad_alloc.
inline void* AllocatePrefaulted(size_t bytes)
{
    if (bytes < kPrefaultedMinimum) {
        void* memory = ::operator new(bytes);
        __builtin_memset(memory, 0, bytes);
        return memory;
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    return memory;
}

// Frees what AllocatePrefaulted gave for the same `bytes`.
inline void FreePrefaulted(void* memory, size_t bytes) noexcept
{
    if (!memory)
        return;
    if (bytes < kPrefaultedMinimum)
        ::operator delete(memory);
    else
        munmap(memory, bytes);
}

// A vector's allocator over AllocatePrefaulted.
template <class T>
struct TPrefaultedAllocator
{
    using value_type = T;

    TPrefaultedAllocator() noexcept = default;
    template <class U>
    TPrefaultedAllocator(const TPrefaultedAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (count > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(AllocatePrefaulted(count * sizeof(T)));
    }
    void deallocate(T* memory, size_t count) noexcept { FreePrefaulted(memory, count * sizeof(T)); }

    template <class U>
    bool operator==(const TPrefaultedAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace Velk::Audio::PluginHost
