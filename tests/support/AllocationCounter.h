#pragma once

#include <cstdint>

namespace VelkTest {

// Number of global operator new calls so far in this test binary.
uint64_t AllocationCount();
// Number of global operator new calls made by the calling thread so far.
uint64_t AllocationCountOnThisThread();
// Number of global operator delete calls of a non-null block on the calling
// thread so far.
uint64_t DeleteCountOnThisThread();

// Counts the allocations the calling thread made between construction and Count(): timers and
// other background threads of the test binary do not count against the code under test.
class CAllocationScope
{
public:
    CAllocationScope() : m_start(AllocationCountOnThisThread()) {}
    uint64_t Count() const { return AllocationCountOnThisThread() - m_start; }

private:
    uint64_t m_start;
};

} // namespace VelkTest
