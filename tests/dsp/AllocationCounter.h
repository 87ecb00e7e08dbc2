#pragma once

#include <cstdint>

namespace VelkTest {

// Number of global operator new calls so far in this test binary.
uint64_t AllocationCount();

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
