#include "platform/runtime/PlatformLocks.h"

#include <cstdio>
#include <cstdlib>

// The sanitizers' stack printer, where the build has one: the stack names the path that broke the rule.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace Velk::Platform {

namespace {
thread_local int t_held = 0;
} // namespace

int PlatformLocksHeld()
{
    return t_held;
}

#ifndef NDEBUG
void CheckNoPlatformLockHeld(const char* what)
{
    if (t_held > 0)
        StopForLockHeld(what, "a platform stand-in lock");
}

void StopForLockHeld(const char* what, const char* lock)
{
    std::fprintf(stderr, "velk: %s made holding %s\n", what, lock);
    if (__sanitizer_print_stack_trace)
        __sanitizer_print_stack_trace();
    std::fflush(stderr);
    std::abort();
}
#endif

namespace Detail {

void PlatformLockTaken()
{
    ++t_held;
}

void PlatformLockReleased()
{
    --t_held;
}

} // namespace Detail

} // namespace Velk::Platform
