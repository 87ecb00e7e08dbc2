#include "gui/windows/DpiApi.h"

#include "platform/win32/WinBase.h"

#include <atomic>
#include <mutex>

namespace Velk::GUI {

namespace {

template <class T>
void Resolve(T& slot, HMODULE module, const char* name)
{
    slot = module ? GetProcAddressAs<T>(module, name) : nullptr;
}

bool Load(CDpiApi& api)
{
    // Neither module is loaded by this code: both are there or not.
    HMODULE user32 = GetModuleHandleA("user32.dll");
    HMODULE shcore = GetModuleHandleA("SHCore.dll");
    Resolve(api.SetProcessDpiAwarenessContext, user32, "SetProcessDpiAwarenessContext");
    Resolve(api.SetThreadDpiAwarenessContext, user32, "SetThreadDpiAwarenessContext");
    Resolve(api.GetDpiForWindow, user32, "GetDpiForWindow");
    Resolve(api.GetWindowDpiAwarenessContext, user32, "GetWindowDpiAwarenessContext");
    Resolve(api.GetThreadDpiAwarenessContext, user32, "GetThreadDpiAwarenessContext");
    Resolve(api.GetAwarenessFromDpiAwarenessContext, user32, "GetAwarenessFromDpiAwarenessContext");
    Resolve(api.AdjustWindowRectExForDpi, user32, "AdjustWindowRectExForDpi");
    Resolve(api.AreDpiAwarenessContextsEqual, user32, "AreDpiAwarenessContextsEqual");
    Resolve(api.EnableNonClientDpiScaling, user32, "EnableNonClientDpiScaling");
    Resolve(api.GetSystemMetricsForDpi, user32, "GetSystemMetricsForDpi");
    Resolve(api.SetProcessDpiAwareness, shcore, "SetProcessDpiAwareness");
    Resolve(api.GetProcessDpiAwareness, shcore, "GetProcessDpiAwareness");
    Resolve(api.GetDpiForMonitor, shcore, "GetDpiForMonitor");
    return api.SetThreadDpiAwarenessContext && api.GetDpiForWindow && api.GetWindowDpiAwarenessContext &&
           api.GetThreadDpiAwarenessContext && api.GetAwarenessFromDpiAwarenessContext &&
           api.AdjustWindowRectExForDpi && api.AreDpiAwarenessContextsEqual && api.EnableNonClientDpiScaling &&
           api.GetSystemMetricsForDpi && api.SetProcessDpiAwareness && api.GetProcessDpiAwareness &&
           api.GetDpiForMonitor;
}

CDpiApi g_api{};
std::atomic<const CDpiApi*> g_table{nullptr};
std::once_flag g_loaded;

} // namespace

const CDpiApi* GetDpiApi()
{
    std::call_once(g_loaded, [] { g_table.store(Load(g_api) ? &g_api : nullptr); });
    return g_table.load();
}

void ReloadDpiApi()
{
    GetDpiApi();
    g_table.store(Load(g_api) ? &g_api : nullptr);
}

} // namespace Velk::GUI
