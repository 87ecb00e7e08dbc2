// In the sanitizer build, LeakSanitizer skips the memory hosted plug-ins keep
// for themselves: the suppressions of lsan-plugins.supp (built in, so that
// listing and hosting need no environment), the plug-in folders named by
// VST_PATH and VST3_PATH, the module given to `plugin` and every library
// loaded with or by it. Leak detection itself stays on for everything else.
#include "SanitizerDefaults.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

#if defined(VELK_LSAN_SUPPRESSIONS_HEADER)
#include VELK_LSAN_SUPPRESSIONS_HEADER

#include <sanitizer/lsan_interface.h>

namespace {

// Filled without allocating: LeakSanitizer asks while the process ends.
char g_text[32768];
char g_hostedModule[4096];
// Where the libraries loaded before the plug-in are mapped.
uintptr_t g_before[1024];
size_t g_beforeCount = 0;
bool g_noted = false;

void Append(const char* text, size_t length)
{
    const size_t used = std::strlen(g_text);
    if (used + length + 1 >= sizeof g_text)
        return;
    std::memcpy(g_text + used, text, length);
    g_text[used + length] = '\0';
}

void AppendFolders(const char* variable)
{
    const char* value = std::getenv(variable);
    for (const char* p = value; p && *p;) {
        const char* end = std::strchr(p, ':');
        const size_t length = end ? size_t(end - p) : std::strlen(p);
        // Only absolute folders: a relative one would match anywhere.
        if (length > 1 && *p == '/') {
            Append("leak:", 5);
            Append(p, length);
            Append("/\n", 2);
        }
        p = end ? end + 1 : p + length;
    }
}

int NoteLibrary(dl_phdr_info* info, size_t, void*)
{
    if (g_beforeCount < sizeof g_before / sizeof g_before[0])
        g_before[g_beforeCount++] = uintptr_t(info->dlpi_addr);
    return 0;
}

// A library loaded since NoteLibrariesBeforePlugin: a suppression for it.
int AppendLibraryOfPlugin(dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name;
    if (!name || name[0] != '/')
        return 0;
    for (size_t i = 0; i < g_beforeCount; ++i)
        if (g_before[i] == uintptr_t(info->dlpi_addr))
            return 0;
    Append("leak:", 5);
    Append(name, std::strlen(name));
    Append("\n", 1);
    return 0;
}

} // namespace

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    g_text[0] = '\0';
    Append(kVelkLsanSuppressions, std::strlen(kVelkLsanSuppressions));
    Append("\n", 1);
    AppendFolders("VST_PATH");
    AppendFolders("VST3_PATH");
    if (g_hostedModule[0]) {
        Append("leak:", 5);
        Append(g_hostedModule, std::strlen(g_hostedModule));
        Append("\n", 1);
    }
    // A plug-in's own libraries (a shared core its module is a stub for).
    if (g_noted)
        dl_iterate_phdr(AppendLibraryOfPlugin, nullptr);
    return g_text;
}

// The report stays quiet about what was skipped.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

// LeakSanitizer's tracking of dynamic TLS (of the skin script module, Mesa and
// hosted plug-ins, all opened with dlopen) mistakes a heap block 16 bytes into a
// page for an old C library's layout and scans a bogus range at exit ("Tracer
// caught signal 11", now and then); the blocks stay reachable without it.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

namespace VelkHost {

bool IsLeakCheckedBuild()
{
    return true;
}

void SetHostedModuleForLeakReports(const std::string& path)
{
    std::strncpy(g_hostedModule, path.c_str(), sizeof g_hostedModule - 1);
}

void NoteLibrariesBeforePlugin()
{
    g_beforeCount = 0;
    dl_iterate_phdr(NoteLibrary, nullptr);
    g_noted = true;
}

void CheckLeaksNow()
{
    __lsan_do_leak_check();
}

void KeepEditorLibrariesMapped()
{
    // Loaded before any editor, marked to stay: an editor's GL context loads
    // Mesa's driver and unloads it again when it closes.
    for (const char* library : {"libX11.so.6", "libGL.so.1", "libGLX_mesa.so.0",
                                "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

} // namespace VelkHost

#else

// LeakSanitizer's tracking of dynamic TLS (of the skin script module, Mesa and
// hosted plug-ins, all opened with dlopen) mistakes a heap block 16 bytes into a
// page for an old C library's layout and scans a bogus range at exit ("Tracer
// caught signal 11", now and then); the blocks stay reachable without it.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

namespace VelkHost {

bool IsLeakCheckedBuild()
{
    return false;
}

void SetHostedModuleForLeakReports(const std::string&) {}

void NoteLibrariesBeforePlugin() {}

void CheckLeaksNow() {}

void KeepEditorLibrariesMapped() {}

} // namespace VelkHost

#endif
