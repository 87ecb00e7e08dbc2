#include "core/system/HeldLocks.h"

#include "platform/runtime/PlatformLocks.h"

#include <iterator>

namespace Velk::System {

namespace {

constexpr const char* kNames[] = {
    "the window's host-call turn",
    "the window's lock",
    "the window's published state lock",
    "the core's state lock",
    "the core's apply lock",
    "the model's state lock",
    "the core's I/O configuration lock",
    "the MIDI controller's settings lock",
    "the presets' lock",
    "the plug-in's settings file lock",
    "the window thread queue's lock",
    "a window timer proxy's lock",
    "a data-model proxy's lock",
    "a custom property's loading lock",
    "an app model's state copy lock",
    "the threads' registry lock",
    "a command queue's lock",
    "a running command's lock",
    "an event provider's lock",
    "a life line's lock",
    "a graphics cache's lock",
    "a window class or widget adapter lock",
    "an action trigger's lock",
    "a message log's lock",
    "a network request's lock",
    "a content account's lock",
    "a script engine's lock",
    "a script thread's lock",
    "a hosted plug-in's lock",
    "the host tool's clock lock",
    "the host door's lock",
    "a leaf lock",
    "a critical section that names no kind",
};
static_assert(std::size(kNames) == size_t(ELockKind::kCount), "every lock kind has a name");

thread_local int t_held[int(ELockKind::kCount)] = {};

} // namespace

const char* LockKindName(ELockKind kind)
{
    return int(kind) >= 0 && kind < ELockKind::kCount ? kNames[int(kind)] : "?";
}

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
    for (int kind = 0; kind < int(ELockKind::kCount); ++kind)
        if (IsRecordedInEveryBuild(ELockKind(kind)) && t_held[kind] > 0)
            return true;
    return false;
}

bool HoldsRecordedLock()
{
    for (int held : t_held)
        if (held > 0)
            return true;
    return Platform::PlatformLocksHeld() > 0;
}

#ifndef NDEBUG
void CheckNoMarkedLockHeld(const char* what)
{
    for (int kind = 0; kind < int(ELockKind::kCount); ++kind)
        if (t_held[kind] > 0)
            Platform::StopForLockHeld(what, kNames[kind]);
    Platform::CheckNoPlatformLockHeld(what);
}

#endif

} // namespace Velk::System
