// The first call of any function of a deferred group lands here (through the
// group's generated entry stub, every argument register saved): the group's
// libraries are opened and all its slots filled at once.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/runtime/DeferredLibraryGroup.h"
#include "platform/runtime/PlatformLocks.h"

// Visible: the script library's groups enter here too.
extern "C" __attribute__((visibility("default"))) void* velk_deferred_resolve(
    const Velk::Platform::Detail::CDeferredLibraryGroup* group, uint32_t index);

namespace Velk::Platform::Detail {

namespace {

// What a function of an optional group runs when its library cannot be opened:
// nothing, returning 0 (an OpenGL context that cannot be made is then refused like
// any other).
uint64_t Missing() { return 0; }

void Load(const CDeferredLibraryGroup& group)
{
    void* handles[8] = {};
    if (group.libraryCount > sizeof(handles) / sizeof(handles[0]))
        std::abort();
    for (uint32_t i = 0; i < group.libraryCount; ++i) {
        // Global: the later libraries' own calls, and lookups by name, find the earlier ones.
        handles[i] = dlopen(group.libraries[i], RTLD_NOW | RTLD_GLOBAL);
        if (handles[i] == nullptr) {
            std::fprintf(stderr, "%s is not available: %s\n", group.purpose, dlerror());
            if (!group.optional)
                std::abort();
            // The rest may depend on it: none of the group is used.
            for (uint32_t j = 0; j < i; ++j)
                handles[j] = nullptr;
            break;
        }
    }
    for (uint32_t i = 0; i < group.entryCount; ++i) {
        const CDeferredLibraryEntry& entry = group.entries[i];
        void* handle = handles[entry.library];
        void* function = handle != nullptr ? dlsym(handle, entry.name) : nullptr;
        // An older library than the one built against may lack functions never called:
        // only calling one of them ends the process.
        if (function == nullptr && group.optional)
            function = reinterpret_cast<void*>(&Missing);
        __atomic_store_n(&group.slots[i], function, __ATOMIC_RELEASE);
    }
}

} // namespace

} // namespace Velk::Platform::Detail

// Called by a group's entry stub for a trampoline whose slot is empty; returns the
// function to jump to.
extern "C" void* velk_deferred_resolve(const Velk::Platform::Detail::CDeferredLibraryGroup* group,
                                       uint32_t index)
{
    static Velk::Platform::CPlatformMutex mutex;
    std::lock_guard lock(mutex);
    if (__atomic_load_n(&group->slots[index], __ATOMIC_ACQUIRE) == nullptr)
        Velk::Platform::Detail::Load(*group);
    void* function = __atomic_load_n(&group->slots[index], __ATOMIC_ACQUIRE);
    if (function == nullptr) {
        const Velk::Platform::Detail::CDeferredLibraryEntry& entry = group->entries[index];
        std::fprintf(stderr, "%s is not available: %s has no %s\n", group->purpose,
                     group->libraries[entry.library], entry.name);
        std::abort();
    }
    return function;
}
