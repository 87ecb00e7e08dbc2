#pragma once

#include "platform/runtime/CountedLocks.h"

#include <array>
#include <mutex>

namespace Velk::System {

// Every lock of ours, by what it guards. Each lock names its kind where it is
// declared (CCriticalSection's constructor, TMarkedMutex's argument) and
// records itself per thread while held: builds with assertions record every
// kind and check the record at each call into a host; release builds record
// only the kinds marked "every build" below (a timer skips its round under
// them) and nothing else. tests/layers/LockListTest.cpp fails on a lock of the
// tree that is neither of a kind here nor in kLocksWithoutKind.
enum class ELockKind
{
    // Recorded in every build.
    HostTurn,      // the window's turn for host calls made without its thread
    WindowLock,    // the window's values
    WindowPublish, // the window's published state
    CoreState,     // the core's state owner
    CoreApply,     // the core's restore apply
    ModelState,    // the product model's state
    // Recorded in builds with assertions.
    CoreIOConfig,  // the core's I/O configuration: a listener sets the filter up under it
    MidiSettings,  // the MIDI controller's settings, changed and applied whole under it
    Presets,       // the presets' lists and current name
    PluginFiles,   // one writer at a time of the plug-in's settings and state files
    WindowQueue,   // the window thread's queue of host calls and jobs
    CaptureProxy,  // a window's timer proxy of a captured object
    ModelProxy,    // a data-model proxy's values (its thread's copy of another's object)
    ModelLoading,  // a custom property's loading against its end
    ModelCopy,     // an app model's saved state copy
    Threads,       // the threads' registry, end cleanups and start handshake
    CommandQueue,  // a queue of commands or timers, changed under it
    CommandRun,    // held while one command or timer runs, so that its removal waits for it
    Events,        // an event provider's listeners and notifiers
    LifeLine,      // an object's life line: held while a call may reach the object
    Graphics,      // the pictures', fonts', cursors' and text measuring's caches
    Windows,       // the window classes and the widgets' adapters
    ActionTrigger, // an action trigger's target against its end
    MessageLog,    // a message log and the log an engine writes to
    Network,       // a URL load or open and its result
    Access,        // the content accounts, budgets, folders and class tables
    Script,        // the script engine's tables, compiles and pools
    ScriptThread,  // a script thread's state
    PluginHosting, // the hosted plug-ins' modules, processing, editors and tables
    HostTool,      // the host tool's driven model clock
    HostDoor,      // the host door's count of calls and notifications under way
    Leaf,          // pure leaves: nothing but their own fields is touched under them
    Unnamed,       // a critical section made without a kind (kLocksWithoutKind says where)
    kCount
};

// The kinds recorded by every build.
constexpr bool IsRecordedInEveryBuild(ELockKind kind)
{
    return kind <= ELockKind::ModelState;
}

#ifdef NDEBUG
constexpr bool kRecordsEveryLock = false;
#else
constexpr bool kRecordsEveryLock = true;
#endif

constexpr bool IsRecorded(ELockKind kind)
{
    return kRecordsEveryLock || IsRecordedInEveryBuild(kind);
}

// What a lock of each kind is, for the check's message.
const char* LockKindName(ELockKind kind);

// Locks of the tree declared without a kind of the list, each with why: a
// standard one records nothing, a critical section is recorded as Unnamed.
// Matched by file (a folder when it ends in '/') and the name declared on the
// lock's line (any, when empty).
struct SLockWithoutKind
{
    const char* file;
    const char* name;
    const char* why;
};

// None left: the platform stand-in, below core, counts its own locks
// (platform/runtime/PlatformLocks.h) and the record reads that count.
inline constexpr std::array<SLockWithoutKind, 0> kLocksWithoutKind {};

void MarkLockTaken(ELockKind kind);
void MarkLockReleased(ELockKind kind);
// Whether the calling thread holds a lock of a kind recorded in every build
// (a timer that tells the host skips its round inside a modal loop run under
// one).
bool HoldsMarkedLock();
// Whether the calling thread holds a lock of any kind its build records, or a
// lock of the platform stand-in.
bool HoldsRecordedLock();
#ifndef NDEBUG
// Stops the process with a message naming `what` and the lock held, when the
// calling thread holds one of ours (the platform stand-in's too): a call into
// a host must not.
void CheckNoMarkedLockHeld(const char* what);
#else
inline void CheckNoMarkedLockHeld(const char*) {}
#endif

// How a lock of a kind records itself while held.
template <ELockKind Kind>
struct SKindRecord
{
    static void Taken()
    {
        if constexpr (IsRecorded(Kind))
            MarkLockTaken(Kind);
    }
    static void Released()
    {
        if constexpr (IsRecorded(Kind))
            MarkLockReleased(Kind);
    }
};

// A standard mutex (plain, recursive, timed or shared) that records itself
// while held, and the condition to wait on a plain one with: the wait lets
// the lock and its record go.
template <class TMutex, ELockKind Kind>
using TMarkedMutex = Velk::Platform::TCountedMutex<TMutex, SKindRecord<Kind>>;
template <ELockKind Kind>
using TMutex = TMarkedMutex<std::mutex, Kind>;
template <ELockKind Kind>
using TRecursiveMutex = TMarkedMutex<std::recursive_mutex, Kind>;
using CMarkedCondition = Velk::Platform::CCountedCondition;

} // namespace Velk::System
