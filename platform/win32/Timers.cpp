// Timers on the stand-in's clock: the clock moves only when a test advances
// it (or when a thread that would block moves it to its next timer), so
// WM_TIMER, hover and double-click times are exact.
#include "platform/win32/StandInTest.h"
#include "platform/win32/internal/PresenterHooks.h"
#include "platform/win32/internal/Queues.h"
#include "platform/win32/internal/WindowObjects.h"
#include "platform/runtime/PlatformLocks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

using namespace Velk::Platform::Detail;

namespace {

struct CTimer
{
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    uint64_t due = 0;
    TIMERPROC procedure = nullptr;
    DWORD thread = 0;
    std::weak_ptr<CThreadQueue> queue;
};

struct CTimers
{
    Velk::Platform::CPlatformMutex mutex;
    std::vector<CTimer> timers;
    UINT_PTR nextThreadTimerId = 0x7FFF;
};

// Read without a lock: message times are taken under other locks.
std::atomic<uint64_t> g_now{0};
// The live clock: the monotonic clock plus an offset that keeps time going on
// from where the driven clock stood (and that moves it forward on demand).
std::atomic<bool> g_live{false};
std::atomic<int64_t> g_liveOffset{0};

int64_t MonotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

using Lock = std::lock_guard<Velk::Platform::CPlatformRecursiveMutex>;

CTimers& Timers()
{
    static auto* timers = new CTimers;
    return *timers;
}

} // namespace

namespace Velk::Platform::Detail {

uint64_t Now()
{
    if (g_live.load())
        return uint64_t(MonotonicMs() + g_liveOffset.load());
    return g_now.load();
}

void SetLiveClock(bool live)
{
    if (live == g_live.load())
        return;
    if (live) {
        g_liveOffset.store(int64_t(g_now.load()) - MonotonicMs());
        g_live.store(true);
    } else {
        g_now.store(Now());
        g_live.store(false);
    }
    KickAllQueues();
}

bool IsLiveClock()
{
    return g_live.load();
}

void AdvanceClockTo(uint64_t time)
{
    if (g_live.load()) {
        const uint64_t live = Now();
        if (time > live)
            g_liveOffset.fetch_add(int64_t(time - live));
        CheckHover();
        KickAllQueues();
        return;
    }
    uint64_t now = g_now.load();
    while (now < time && !g_now.compare_exchange_weak(now, time)) {
    }
    CheckHover();
    KickAllQueues();
}

uint64_t NextTimerDue(DWORD thread)
{
    std::lock_guard guard(Timers().mutex);
    uint64_t due = UINT64_MAX;
    for (const CTimer& t : Timers().timers)
        if (t.thread == thread)
            due = std::min(due, t.due);
    return due;
}

bool TakeDueTimer(DWORD thread, HWND filter, UINT first, UINT last, bool remove, MSG& msg)
{
    if (!(first == 0 && last == 0) && !(WM_TIMER >= first && WM_TIMER <= last))
        return false;
    std::vector<CTimer> candidates;
    {
        std::lock_guard guard(Timers().mutex);
        for (const CTimer& t : Timers().timers)
            if (t.thread == thread && t.due <= Now())
                candidates.push_back(t);
    }
    std::sort(candidates.begin(), candidates.end(), [](const CTimer& a, const CTimer& b) { return a.due < b.due; });
    for (const CTimer& t : candidates) {
        if (filter && filter != reinterpret_cast<HWND>(intptr_t(-1)) && t.hwnd != filter && !IsChild(filter, t.hwnd))
            continue;
        if (filter == reinterpret_cast<HWND>(intptr_t(-1)) && t.hwnd)
            continue;
        std::lock_guard guard(Timers().mutex);
        auto& list = Timers().timers;
        auto it = std::find_if(list.begin(), list.end(), [&](const CTimer& x) { return x.hwnd == t.hwnd && x.id == t.id; });
        if (it == list.end())
            continue;
        // One WM_TIMER at a time: the next one is due a period after this one is taken.
        // Live, a take late by less than a period keeps the period from the due
        // time, as a system timer does, so a busy loop does not slow the ticks.
        if (remove) {
            const uint64_t now = Now();
            it->due = IsLiveClock() && t.due + it->period > now ? t.due + it->period : now + it->period;
        }
        msg = MSG{t.hwnd, WM_TIMER, WPARAM(t.id), reinterpret_cast<LPARAM>(t.procedure), DWORD(Now()), {0, 0},
                  DWORD(EMessageSource::Timer)};
        return true;
    }
    return false;
}

void KillTimersOf(HWND window)
{
    std::lock_guard guard(Timers().mutex);
    auto& list = Timers().timers;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const CTimer& t) { return t.hwnd == window; }), list.end());
}

void KillThreadTimers(DWORD thread)
{
    std::lock_guard guard(Timers().mutex);
    auto& list = Timers().timers;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const CTimer& t) { return t.thread == thread; }), list.end());
}

} // namespace Velk::Platform::Detail

DWORD GetTickCount()
{
    return DWORD(Now());
}

LONG GetMessageTime()
{
    return LONG(Now());
}

UINT GetDoubleClickTime()
{
    return 500;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    QueuePtr queue;
    if (window) {
        Lock lock(TableLock());
        CWindowObject* w = FindWindowObject(window);
        if (!w)
            return 0;
        if (w->thread != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        queue = w->queue;
    } else {
        queue = CurrentQueue();
    }
    elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, 0x7FFFFFFF);
    {
        std::lock_guard guard(Timers().mutex);
        auto& list = Timers().timers;
        if (!window) {
            auto same = std::find_if(list.begin(), list.end(),
                                     [&](const CTimer& t) { return !t.hwnd && id && t.id == id; });
            if (same == list.end())
                id = ++Timers().nextThreadTimerId;
        }
        auto it = std::find_if(list.begin(), list.end(), [&](const CTimer& t) { return t.hwnd == window && t.id == id; });
        if (it == list.end()) {
            list.push_back(CTimer{});
            it = list.end() - 1;
        }
        *it = CTimer{window, id, elapse, Now() + elapse, procedure, queue->thread, queue};
    }
    queue->Kick();
    return window ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    std::lock_guard guard(Timers().mutex);
    auto& list = Timers().timers;
    auto it = std::find_if(list.begin(), list.end(), [&](const CTimer& t) { return t.hwnd == window && t.id == id; });
    if (it == list.end())
        return FALSE;
    list.erase(it);
    return TRUE;
}

namespace Velk::Platform::Test {

void AdvanceTime(uint32_t milliseconds)
{
    AdvanceClockTo(Now() + milliseconds);
}

uint64_t GetTime()
{
    return Now();
}

int CountTimers(HWND window)
{
    std::lock_guard guard(Timers().mutex);
    return int(std::count_if(Timers().timers.begin(), Timers().timers.end(),
                             [&](const CTimer& t) { return t.hwnd == window; }));
}

} // namespace Velk::Platform::Test
