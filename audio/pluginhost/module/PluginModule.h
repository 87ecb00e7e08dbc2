#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>

namespace Velk::Audio::PluginHost {

// Modules of hosted plug-ins: ELF shared objects opened with the dynamic
// loader. A module handle is the module's base address; the host keeps its own
// count of the references it took, so that a module's exit function runs only
// before the host's last release.

// With newlyLoaded, a module that the host already holds is referenced again
// and reported as not new; one the process has mapped without the host holding
// it (kept mapped after its last release) counts as new. Null on failure, with the reason kept for
// GetPluginModuleError. A path without a folder is taken in the working
// folder, never searched for on the library path. A file the process does not
// have yet is checked first (CheckPluginModuleFile), so that a damaged file is
// refused instead of mapped.
HMODULE LoadPluginModule(const char* path, bool* newlyLoaded = nullptr);
// Modules loaded from now on stay mapped until the process ends, even after
// their last release (their static state then survives too). A sanitizer
// build of a tool sets it, so that leak reports at exit can still name the
// module that allocated.
void KeepPluginModulesMapped(bool keep);
// Why the calling thread's last LoadPluginModule failed, or why the module it
// loaded then yielded no plug-in (as the format's loader notes it).
std::string GetPluginModuleError();
void SetPluginModuleError(const std::string& reason);
// Empty when the file is an ELF shared object this process can load: its
// class, byte order and machine are the process's own, and the program headers
// and every loadable segment lie inside the file. Otherwise the reason.
std::string CheckPluginModuleFile(const char* path);
void* GetPluginModuleEntry(HMODULE module, const char* name);
// Releases one reference; the module is unloaded with the last one.
BOOL FreePluginModule(HMODULE module);
// The references the host holds on the module; 0 for a module it does not know.
int32_t GetModuleLoadCount(HMODULE module);
// The loader's own handle of a module the host holds (what a VST3 module's
// entry function takes), or null.
void* GetPluginModuleLoaderHandle(HMODULE module);
// Whether the module links the framework's platform stand-in, so that its
// editor takes stand-in window handles; any other module is a foreign Linux
// plug-in whose editor takes an X window (also true when it cannot be told).
bool PluginModuleUsesStandIn(HMODULE module);

} // namespace Velk::Audio::PluginHost
