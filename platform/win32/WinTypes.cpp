#include "platform/win32/WinTypes.h"

#include <atomic>
#include <cstdlib>

namespace {
thread_local DWORD t_lastError = 0;
std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;
} // namespace

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}

DWORD GetCurrentThreadId()
{
    // Small numbers handed out on first use: stable for the thread's life and
    // never reused, unlike pthread ids.
    if (t_threadId == 0)
        t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

HANDLE GetCurrentProcess()
{
    return reinterpret_cast<HANDLE>(intptr_t(-1));
}

BOOL IsWow64Process(HANDLE process, BOOL* wow64)
{
    if (!process || !wow64) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A 64-bit process on a 64-bit system.
    *wow64 = FALSE;
    return TRUE;
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const int64_t product = int64_t(number) * numerator;
    // Rounds half away from zero.
    int64_t q = product / denominator;
    const int64_t r = product % denominator;
    if (2 * std::llabs(r) >= std::llabs(int64_t(denominator)))
        q += ((product < 0) != (denominator < 0)) ? -1 : 1;
    if (q > INT32_MAX || q < INT32_MIN)
        return -1;
    return int(q);
}
