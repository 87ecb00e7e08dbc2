// The processor time the run budgets count is the thread's whole: what the
// kernel spends for it (page faults of memory a script touches) counts as
// much as what it computes itself.

#include "appengine/access/CRunBudget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>

namespace {

int64_t Nanoseconds(const timeval& time)
{
    return int64_t(time.tv_sec) * 1000000000 + int64_t(time.tv_usec) * 1000;
}

struct SThreadTimes
{
    int64_t user = 0;
    int64_t system = 0;
};

SThreadTimes ThreadTimes()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return {Nanoseconds(usage.ru_utime), Nanoseconds(usage.ru_stime)};
}

TEST(RunBudgetKernelTime, TheThreadsProcessorTimeCountsTheKernelsWorkForIt)
{
    int64_t counted = 0;
    SThreadTimes spent;
    std::thread([&] {
        constexpr size_t kBytes = size_t(32) << 20;
        void* memory = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(memory, MAP_FAILED);
        const SThreadTimes start = ThreadTimes();
        const int64_t countedStart = Velk::AppEngine::CRunBudget::GetThreadProcessorTime();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Pages touched, given back and touched again: the kernel's work.
        while (ThreadTimes().system - start.system < 200000000 && std::chrono::steady_clock::now() < end) {
            for (size_t at = 0; at < kBytes; at += 4096)
                static_cast<volatile char*>(memory)[at] = 1;
            madvise(memory, kBytes, MADV_DONTNEED);
        }
        counted = Velk::AppEngine::CRunBudget::GetThreadProcessorTime() - countedStart;
        const SThreadTimes now = ThreadTimes();
        spent = {now.user - start.user, now.system - start.system};
        munmap(memory, kBytes);
    }).join();
    ASSERT_GE(spent.system, 200000000) << "the kernel's time was not measurable here";
    // The clock's time is the user's and the kernel's together (the tick
    // samples of getrusage split it, at a resolution of a few ms).
    EXPECT_GE(counted, spent.system);
    EXPECT_GE(counted, (spent.user + spent.system) * 9 / 10 - 10000000);
}

} // namespace
