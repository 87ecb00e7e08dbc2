#include "core/system/HeldLocks.h"

#ifndef NDEBUG

#include <cstdio>
#include <cstdlib>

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

void CheckNoMarkedLockHeld(const char* what)
{
    for (int kind = 0; kind < int(ELockKind::kCount); ++kind) {
        if (t_held[kind] > 0) {
            std::fprintf(stderr, "velk: %s made holding %s\n", what, kNames[kind]);
            std::fflush(stderr);
            std::abort();
        }
    }
}

} // namespace Velk::System

#endif
