#include "core/system/HeldLocks.h"

#include <cstdio>
#include <cstdlib>

// The sanitizers' stack printer, where the build has one: the stack names the path that broke the rule.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace Velk::System {

namespace {

constexpr const char* kNames[int(ELockKind::kCount)] = {
    "the window's host-call turn", "the window's lock", "the window's published state lock",
    "the core's state lock", "the core's apply lock", "the model's state lock"};

thread_local int t_held[int(ELockKind::kCount)] = {};

} // namespace

void MarkLockTaken(ELockKind kind)
{
    ++t_held[int(kind)];
}

void MarkLockReleased(ELockKind kind)
{
    --t_held[int(kind)];
}

bool HoldsMarkedLock()
{
    for (int held : t_held)
        if (held > 0)
            return true;
    return false;
}

#ifndef NDEBUG
void CheckNoMarkedLockHeld(const char* what)
{
    for (int kind = 0; kind < int(ELockKind::kCount); ++kind) {
        if (t_held[kind] > 0) {
            std::fprintf(stderr, "velk: %s made holding %s\n", what, kNames[kind]);
            if (__sanitizer_print_stack_trace)
                __sanitizer_print_stack_trace();
            std::fflush(stderr);
            std::abort();
        }
    }
}

#endif

} // namespace Velk::System
