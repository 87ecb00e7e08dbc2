#pragma once

// The platform stand-in's locks. The stand-in lies below core, whose lock
// record (core/system/HeldLocks.h) checks that no lock of ours is held at a
// call into a host; so each stand-in lock counts itself per thread while held,
// and the record reads the count (PlatformLocksHeld). Builds without
// assertions count nothing.
#include "platform/runtime/CountedLocks.h"

#include <mutex>

namespace Velk::Platform {

#ifdef NDEBUG
constexpr bool kCountsPlatformLocks = false;
#else
constexpr bool kCountsPlatformLocks = true;
#endif

// How many stand-in locks the calling thread holds (0 in builds without
// assertions).
int PlatformLocksHeld();

#ifndef NDEBUG
// Stops the process with a message naming `what`, when the calling thread
// holds a stand-in lock: the stand-in calls out to code above it (a window's
// or a timer's procedure) with none held.
void CheckNoPlatformLockHeld(const char* what);
// Stops the process with "velk: <what> made holding <lock>" and the stack,
// where the build can print one (core's lock record stops with it too).
[[noreturn]] void StopForLockHeld(const char* what, const char* lock);
#else
inline void CheckNoPlatformLockHeld(const char*) {}
#endif

namespace Detail {
void PlatformLockTaken();
void PlatformLockReleased();

struct SPlatformCount
{
    static void Taken()
    {
        if constexpr (kCountsPlatformLocks)
            PlatformLockTaken();
    }
    static void Released()
    {
        if constexpr (kCountsPlatformLocks)
            PlatformLockReleased();
    }
};
} // namespace Detail

// A standard mutex (plain or recursive) counted while held, and the condition
// to wait on a plain one with.
template <class TMutex>
using TPlatformMutex = TCountedMutex<TMutex, Detail::SPlatformCount>;
using CPlatformMutex = TPlatformMutex<std::mutex>;
using CPlatformRecursiveMutex = TPlatformMutex<std::recursive_mutex>;
using CPlatformCondition = CCountedCondition;

} // namespace Velk::Platform
