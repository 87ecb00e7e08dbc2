#pragma once

// How long the calling thread has waited, ready to run, for a processor (the
// kernel's scheduler statistics): the time a busy machine starved it of.
#include <cstdint>
#include <fstream>

namespace VelkTest {

// Milliseconds the calling thread waited for a processor since it started;
// -1 when the kernel does not keep the count.
inline int64_t RunQueueWaitMs()
{
    std::ifstream stat("/proc/thread-self/schedstat");
    long long ran = 0, waited = 0;
    if (!(stat >> ran >> waited))
        return -1;
    return int64_t(waited / 1000000);
}

// The fewest ticks a timer of `period` milliseconds gives in `elapsed`
// milliseconds of which the loop's thread waited `starved` for a processor:
// each tick due while it waited may be lost (at most one waits at a time),
// the first and last may fall outside. Without the kernel's count (-1) only
// a fifth of the ticks are asked for.
inline int FewestTicks(int64_t elapsed, int64_t starved, int period)
{
    if (starved < 0)
        return int(elapsed / period / 5);
    return int((elapsed - starved) / period) - 2;
}

} // namespace VelkTest
