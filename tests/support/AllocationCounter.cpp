// Replaces the global operator new and delete of the suites that link it, so that tests can
// prove that a processing path allocates and frees nothing. Blocks come from malloc, so the address
// sanitizer still sees every allocation.
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> g_allocations {0};
thread_local uint64_t t_allocations = 0;
thread_local uint64_t t_deletes = 0;

void CountedFree(void* p) noexcept
{
    if (p)
        ++t_deletes;
    std::free(p);
}

void* CountedAllocate(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++t_allocations;
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}
} // namespace

namespace VelkTest {
uint64_t AllocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}
uint64_t AllocationCountOnThisThread()
{
    return t_allocations;
}
uint64_t DeleteCountOnThisThread()
{
    return t_deletes;
}
} // namespace VelkTest

void* operator new(std::size_t size)
{
    return CountedAllocate(size);
}
void* operator new[](std::size_t size)
{
    return CountedAllocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++t_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++t_allocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept
{
    CountedFree(p);
}
void operator delete[](void* p) noexcept
{
    CountedFree(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    CountedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    CountedFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    CountedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    CountedFree(p);
}
