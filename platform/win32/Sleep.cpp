#include "platform/win32/Sleep.h"
#include "platform/runtime/PlatformLocks.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {
Velk::Platform::CPlatformMutex g_hookMutex;
Velk::Platform::SleepHook g_hook;
} // namespace

void Sleep(DWORD milliseconds)
{
    Velk::Platform::SleepHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_hook;
    }
    Velk::Platform::CheckNoPlatformLockHeld("a sleep");
    if (hook)
        hook(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace Velk::Platform {

SleepHook SetSleepHook(SleepHook hook)
{
    std::lock_guard lock(g_hookMutex);
    SleepHook previous = std::move(g_hook);
    g_hook = std::move(hook);
    return previous;
}

} // namespace Velk::Platform
