#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>

namespace Velk::Audio::PluginHost {

// Modules of hosted plug-ins: ELF shared objects opened with the dynamic
// loader. A module handle is the module's base address; the host keeps its own
// count of the references it took, so that a module's exit function runs only
// before the host's last release.

// With newlyLoaded, a module that the process already has is referenced again
// and reported as not new. Null on failure.
HMODULE LoadPluginModule(const char* path, bool* newlyLoaded = nullptr);
void* GetPluginModuleEntry(HMODULE module, const char* name);
// Releases one reference; the module is unloaded with the last one.
BOOL FreePluginModule(HMODULE module);
// The references the host holds on the module; 0 for a module it does not know.
int32_t GetModuleLoadCount(HMODULE module);
// The loader's own handle of a module the host holds (what a VST3 module's
// entry function takes), or null.
void* GetPluginModuleLoaderHandle(HMODULE module);

} // namespace Velk::Audio::PluginHost
