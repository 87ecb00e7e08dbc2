// System modules whose exports are found by name, global atoms, the process
// heap and temporary files.
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinBase.h"
#include "platform/win32/WinCommonDialogs.h"
#include "platform/win32/WinDialogs.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/internal/Utf16.h"
#include "platform/runtime/PlatformLocks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace Velk::Platform::Detail;

namespace {

struct CExport
{
    const char* name;
    void* address;
};

struct CSystemModule
{
    const char* name;
    std::vector<CExport> exports;
};

template <class F>
void* Address(F* function)
{
    return reinterpret_cast<void*>(function);
}

const std::vector<CSystemModule>& SystemModules()
{
    static const auto* modules = new std::vector<CSystemModule>{
        {"user32.dll",
         {{"SetProcessDpiAwarenessContext", Address(&SetProcessDpiAwarenessContext)},
          {"SetThreadDpiAwarenessContext", Address(&SetThreadDpiAwarenessContext)},
          {"GetDpiForWindow", Address(&GetDpiForWindow)},
          {"GetWindowDpiAwarenessContext", Address(&GetWindowDpiAwarenessContext)},
          {"GetThreadDpiAwarenessContext", Address(&GetThreadDpiAwarenessContext)},
          {"GetAwarenessFromDpiAwarenessContext", Address(&GetAwarenessFromDpiAwarenessContext)},
          {"AdjustWindowRectExForDpi", Address(&AdjustWindowRectExForDpi)},
          {"AreDpiAwarenessContextsEqual", Address(&AreDpiAwarenessContextsEqual)},
          {"EnableNonClientDpiScaling", Address(&EnableNonClientDpiScaling)},
          {"GetSystemMetricsForDpi", Address(&GetSystemMetricsForDpi)}}},
        {"SHCore.dll",
         {{"SetProcessDpiAwareness", Address(&SetProcessDpiAwareness)},
          {"GetProcessDpiAwareness", Address(&GetProcessDpiAwareness)},
          {"GetDpiForMonitor", Address(&GetDpiForMonitor)}}},
        {"gdi32.dll", {}},
        {"kernel32.dll",
         {{"CreateActCtxW", Address(&CreateActCtxW)},
          {"ActivateActCtx", Address(&ActivateActCtx)},
          {"DeactivateActCtx", Address(&DeactivateActCtx)},
          {"ReleaseActCtx", Address(&ReleaseActCtx)}}},
        {"comctl32.dll",
         {{"InitCommonControls", Address(&InitCommonControls)},
          {"InitCommonControlsEx", Address(&InitCommonControlsEx)},
          {"ImageList_Create", Address(&ImageList_Create)},
          {"ImageList_Add", Address(&ImageList_Add)},
          {"ImageList_Destroy", Address(&ImageList_Destroy)}}},
        {"comdlg32.dll",
         {{"ChooseColorW", Address(&ChooseColorW)},
          {"GetOpenFileNameW", Address(&GetOpenFileNameW)},
          {"GetSaveFileNameW", Address(&GetSaveFileNameW)},
          {"CommDlgExtendedError", Address(&CommDlgExtendedError)}}},
    };
    return *modules;
}

const char* const kDpiFunctions[] = {"SetProcessDpiAwarenessContext", "SetThreadDpiAwarenessContext",
                                     "GetDpiForWindow", "GetWindowDpiAwarenessContext",
                                     "GetThreadDpiAwarenessContext", "GetAwarenessFromDpiAwarenessContext",
                                     "AdjustWindowRectExForDpi", "AreDpiAwarenessContextsEqual",
                                     "EnableNonClientDpiScaling", "GetSystemMetricsForDpi",
                                     "SetProcessDpiAwareness", "GetProcessDpiAwareness", "GetDpiForMonitor"};

Velk::Platform::CPlatformMutex g_exportsLock;
std::set<std::pair<std::string, std::string>> g_hidden; // (lower-case module, export)

std::string LowerAscii(const char* text)
{
    std::string s(text ? text : "");
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Module handles: addresses of the module records.
HMODULE ModuleHandle(const CSystemModule& m)
{
    return const_cast<CSystemModule*>(&m);
}

struct CAtomTable
{
    Velk::Platform::CPlatformMutex lock;
    std::vector<std::u16string> names; // index + 0xC000
};

CAtomTable& Atoms()
{
    static auto* table = new CAtomTable;
    return *table;
}

std::u16string LowerWide(const WCHAR* text)
{
    std::u16string s(text, WideLength(text));
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return s;
}

ATOM AtomOf(const WCHAR* name, bool add)
{
    if (!name)
        return 0;
    if (IS_INTRESOURCE(name))
        return LOWORD(reinterpret_cast<uintptr_t>(name));
    if (!name[0] || WideLength(name) > 255) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string key = LowerWide(name);
    CAtomTable& t = Atoms();
    std::lock_guard guard(t.lock);
    for (size_t i = 0; i < t.names.size(); ++i)
        if (LowerWide(t.names[i].c_str()) == key)
            return ATOM(0xC000 + i);
    if (!add || t.names.size() >= 0x3FFF)
        return 0;
    t.names.emplace_back(name, WideLength(name));
    return ATOM(0xC000 + t.names.size() - 1);
}

} // namespace

HMODULE GetModuleHandleA(const char* name)
{
    const std::string key = LowerAscii(name);
    for (const CSystemModule& m : SystemModules())
        if (LowerAscii(m.name) == key)
            return ModuleHandle(m);
    SetLastError(126); // ERROR_MOD_NOT_FOUND
    return nullptr;
}

HMODULE GetModuleHandleW(const WCHAR* name)
{
    return GetModuleHandleA(ToUtf8(name).c_str());
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    for (const CSystemModule& m : SystemModules()) {
        if (ModuleHandle(m) != module)
            continue;
        {
            std::lock_guard guard(g_exportsLock);
            if (name && g_hidden.count({LowerAscii(m.name), name})) {
                SetLastError(ERROR_PROC_NOT_FOUND);
                return nullptr;
            }
        }
        for (const CExport& e : m.exports)
            if (name && !IS_INTRESOURCE(name) && std::strcmp(e.name, name) == 0)
                return reinterpret_cast<FARPROC>(e.address);
        break;
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

ATOM GlobalAddAtomW(const WCHAR* name)
{
    return AtomOf(name, true);
}

ATOM GlobalAddAtomA(const char* name)
{
    if (!name || IS_INTRESOURCE(name))
        return AtomOf(reinterpret_cast<const WCHAR*>(name), true);
    return AtomOf(ToUtf16(name).c_str(), true);
}

ATOM GlobalFindAtomW(const WCHAR* name)
{
    return AtomOf(name, false);
}

ATOM GlobalFindAtomA(const char* name)
{
    if (!name || IS_INTRESOURCE(name))
        return AtomOf(reinterpret_cast<const WCHAR*>(name), false);
    return AtomOf(ToUtf16(name).c_str(), false);
}

ATOM GlobalDeleteAtom(ATOM /*atom*/)
{
    // Atoms stay for the process's life (the framework adds each once).
    return 0;
}

UINT GlobalGetAtomNameW(ATOM atom, WCHAR* buffer, int size)
{
    CAtomTable& t = Atoms();
    std::lock_guard guard(t.lock);
    if (atom < 0xC000 || size_t(atom - 0xC000) >= t.names.size() || !buffer || size <= 0)
        return 0;
    const std::u16string& name = t.names[atom - 0xC000];
    const int n = std::min(int(name.size()), size - 1);
    std::memcpy(buffer, name.data(), size_t(n) * sizeof(WCHAR));
    buffer[n] = 0;
    return UINT(n);
}

HANDLE GetProcessHeap()
{
    static int heap;
    return &heap;
}

void* HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes)
{
    if (heap != GetProcessHeap())
        return nullptr;
    return (flags & HEAP_ZERO_MEMORY) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
}

BOOL HeapFree(HANDLE heap, DWORD /*flags*/, void* memory)
{
    if (heap != GetProcessHeap())
        return FALSE;
    std::free(memory);
    return TRUE;
}

DWORD GetTempPathW(DWORD size, WCHAR* buffer)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = tmp && *tmp ? tmp : "/tmp";
    if (path.back() != '/')
        path += '/';
    const std::u16string wide = ToUtf16(path.c_str());
    if (!buffer || size <= wide.size())
        return DWORD(wide.size() + 1);
    std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    return DWORD(wide.size());
}

UINT GetTempFileNameW(const WCHAR* path, const WCHAR* prefix, UINT unique, WCHAR* name)
{
    if (!path || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string folder = ToUtf8(path);
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    const std::string pre = ToUtf8(prefix, prefix ? int(std::min<size_t>(WideLength(prefix), 3)) : 0);
    UINT number = unique ? (unique & 0xFFFF) : UINT((getpid() ^ std::rand()) & 0xFFFF);
    for (int attempt = 0; attempt < 0x10000; ++attempt) {
        if (number == 0)
            number = 1;
        char hex[8];
        std::snprintf(hex, sizeof(hex), "%X", number);
        const std::string file = folder + pre + hex + ".TMP";
        const std::u16string wide = ToUtf16(file.c_str());
        if (wide.size() >= 260) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (unique) {
            std::memcpy(name, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
            return number;
        }
        const int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            std::memcpy(name, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
            return number;
        }
        if (errno != EEXIST) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        number = (number + 1) & 0xFFFF;
    }
    SetLastError(ERROR_ALREADY_EXISTS);
    return 0;
}

BOOL DeleteFileW(const WCHAR* path)
{
    if (!path || ::unlink(ToUtf8(path).c_str()) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

namespace Velk::Platform::Test {

void SetDpiFunctionsAvailable(bool available)
{
    for (const char* name : kDpiFunctions) {
        const char* module = std::strcmp(name, "SetProcessDpiAwareness") == 0 ||
                                     std::strcmp(name, "GetProcessDpiAwareness") == 0 ||
                                     std::strcmp(name, "GetDpiForMonitor") == 0
                                 ? "shcore.dll"
                                 : "user32.dll";
        std::lock_guard guard(g_exportsLock);
        if (available)
            g_hidden.erase({module, name});
        else
            g_hidden.insert({module, name});
    }
}

void HideExport(const char* module, const char* name)
{
    if (!module || !name)
        return;
    std::lock_guard guard(g_exportsLock);
    g_hidden.insert({LowerAscii(module), name});
}

void ShowAllExports()
{
    std::lock_guard guard(g_exportsLock);
    g_hidden.clear();
}

} // namespace Velk::Platform::Test
