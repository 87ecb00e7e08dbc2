#pragma once

#include <atomic>
#include <cstddef>

// Counts the heap blocks and bytes allocated on any thread while a counter is alive,
// through the sanitizer runtime the tests run under (it sees the C runtime's malloc
// as well as operator new).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));

namespace VelkMathTest {

class CAllocationCounter
{
public:
    // False when the tests were built without a sanitizer runtime.
    static bool Available()
    {
        static const bool installed = &__sanitizer_install_malloc_and_free_hooks != nullptr &&
                                      __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
        return installed;
    }

    // Counts what the thread that made it allocates: the evaluation measured,
    // not what another thread of the process does meanwhile.
    CAllocationCounter()
    {
        Blocks() = 0;
        Bytes() = 0;
        CountingHere() = true;
        Counting() = true;
    }
    ~CAllocationCounter()
    {
        Counting() = false;
        CountingHere() = false;
    }
    CAllocationCounter(const CAllocationCounter&) = delete;
    CAllocationCounter& operator=(const CAllocationCounter&) = delete;

    size_t GetBlocks() const { return Blocks().load(); }
    size_t GetBytes() const { return Bytes().load(); }

private:
    static std::atomic<bool>& Counting()
    {
        static std::atomic<bool> counting{false};
        return counting;
    }
    static std::atomic<size_t>& Blocks()
    {
        static std::atomic<size_t> blocks{0};
        return blocks;
    }
    static std::atomic<size_t>& Bytes()
    {
        static std::atomic<size_t> bytes{0};
        return bytes;
    }
    static bool& CountingHere()
    {
        static thread_local bool here = false;
        return here;
    }
    static void OnAllocate(const volatile void*, size_t size)
    {
        if (Counting().load(std::memory_order_relaxed) && CountingHere()) {
            Blocks().fetch_add(1, std::memory_order_relaxed);
            Bytes().fetch_add(size, std::memory_order_relaxed);
        }
    }
    static void OnFree(const volatile void*) {}
};

} // namespace VelkMathTest
