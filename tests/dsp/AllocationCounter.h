#pragma once

#include <cstdint>

namespace VelkTest {

// Number of global operator new calls so far in this test binary.
uint64_t AllocationCount();
// Number of global operator delete calls of a non-null block on the calling
// thread so far.
uint64_t DeleteCountOnThisThread();

// Counts the allocations made between construction and Count().
class CAllocationScope
{
public:
    CAllocationScope() : m_start(AllocationCount()) {}
    uint64_t Count() const { return AllocationCount() - m_start; }

private:
    uint64_t m_start;
};

} // namespace VelkTest
