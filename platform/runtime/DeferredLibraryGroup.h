#pragma once

// Libraries that the library opens on first use instead of linking them: every
// function they export is a hidden trampoline in libvelk.so that jumps through a
// slot; the first call opens the group's libraries and fills every slot. Each
// group's table and trampolines are generated at build time
// (cmake/VelkDeferredLibraries.cmake).
#include <cstdint>

namespace Velk::Platform::Detail {

struct CDeferredLibraryEntry
{
    const char* name;
    uint8_t library;  // index into the group's libraries
};

struct CDeferredLibraryGroup
{
    const char* purpose;           // what is not available without them, for the message
    const char* const* libraries;  // SONAMEs, opened in this order
    uint32_t libraryCount;
    const CDeferredLibraryEntry* entries;
    uint32_t entryCount;
    void** slots;   // one per entry, empty until the group is opened
    bool optional;  // a missing library leaves calls returning 0 rather than ending the process
};

} // namespace Velk::Platform::Detail
