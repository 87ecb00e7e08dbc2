#pragma once

// Clocks of the benchmarks that time a baseline themselves: the thread's CPU time
// (what a busy, shared machine disturbs least) and the wall clock (for work that
// waits on another thread).
#include <chrono>
#include <ctime>

namespace VelkBench {

inline double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds of one run of body on a clock, over rounds runs after one to warm up.
template <class TClock, class TBody>
double SecondsPerRun(TClock clock, int rounds, TBody body)
{
    body();
    const double start = clock();
    for (int r = 0; r < rounds; ++r)
        body();
    return (clock() - start) / rounds;
}

template <class TBody>
double SecondsPerRun(int rounds, TBody body)
{
    return SecondsPerRun(ThreadSeconds, rounds, body);
}

} // namespace VelkBench
