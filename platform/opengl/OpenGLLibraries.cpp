// OpenGL (Mesa's off-screen renderer and GLU) is loaded on first use rather than
// with the library: Mesa brings its shader compiler, whose loading would cost every
// process more than everything else it loads together. Each gl*, glu* and OSMesa*
// entry point of the library is a small trampoline (generated at build time from
// the libraries' exports, see cmake/subsystems/opengl.cmake) that jumps through a
// slot; an empty slot leads here, where both libraries are opened and every slot
// filled at once.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <mutex>

#include "platform/opengl/OpenGLLibraries.h"

extern "C" {
// Filled slots, one per entry point, in the order of the generated table.
__attribute__((visibility("hidden"))) extern void* velk_gl_slots[];
__attribute__((visibility("hidden"))) void* velk_gl_resolve(uint32_t index);
}

namespace Velk::Platform::Detail {

namespace {

// What an entry point runs when its library cannot be loaded: nothing, returning 0
// (a context that cannot be made is then refused like any other).
uint64_t Missing() { return 0; }

void* OpenLibrary(const char* name)
{
    // Global: GLU's own calls of OpenGL and later lookups by name find Mesa's.
    void* handle = dlopen(name, RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr)
        std::fprintf(stderr, "OpenGL is not available: %s\n", dlerror());
    return handle;
}

void Load()
{
    void* handles[2] = {OpenLibrary(kOpenGLLibraryNames[0]), nullptr};
    // Mesa first: GLU then binds its calls of OpenGL to Mesa.
    handles[1] = handles[0] != nullptr ? OpenLibrary(kOpenGLLibraryNames[1]) : nullptr;
    for (uint32_t i = 0; i < kOpenGLEntryCount; ++i) {
        const COpenGLEntry& entry = kOpenGLEntries[i];
        void* handle = handles[entry.library];
        void* function = handle != nullptr ? dlsym(handle, entry.name) : nullptr;
        __atomic_store_n(&velk_gl_slots[i], function != nullptr ? function : reinterpret_cast<void*>(&Missing),
                         __ATOMIC_RELEASE);
    }
}

} // namespace

bool OpenGLLoaded()
{
    return kOpenGLEntryCount == 0 || __atomic_load_n(&velk_gl_slots[0], __ATOMIC_ACQUIRE) != nullptr;
}

} // namespace Velk::Platform::Detail

// Called by a trampoline whose slot is empty, with every argument register saved;
// returns the function to jump to.
extern "C" void* velk_gl_resolve(uint32_t index)
{
    static std::once_flag once;
    std::call_once(once, Velk::Platform::Detail::Load);
    return __atomic_load_n(&velk_gl_slots[index], __ATOMIC_ACQUIRE);
}
