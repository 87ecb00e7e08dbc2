// Timers on the stand-in's clock: the clock moves only when a test advances
// it (or when a thread that would block moves it to its next timer), so
// WM_TIMER, hover and double-click times are exact.
#include "platform/win32/StandInTest.h"
#include "platform/win32/internal/Queues.h"
#include "platform/win32/internal/WindowObjects.h"

#include <algorithm>
#include <atomic>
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
    std::mutex mutex;
    std::vector<CTimer> timers;
    UINT_PTR nextThreadTimerId = 0x7FFF;
};

// Read without a lock: message times are taken under other locks.
std::atomic<uint64_t> g_now{0};

using Lock = std::lock_guard<std::recursive_mutex>;

CTimers& Timers()
{
    static auto* timers = new CTimers;
    return *timers;
}

} // namespace

namespace Velk::Platform::Detail {

uint64_t Now()
{
    return g_now.load();
}

void AdvanceClockTo(uint64_t time)
{
    uint64_t now = g_now.load();
    while (now < time && !g_now.compare_exchange_weak(now, time)) {
    }
    CheckHover();
    KickAllQueues();
}

uint64_t NextTimerDue(DWORD thread)
{
    std::lock_guard<std::mutex> guard(Timers().mutex);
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
        std::lock_guard<std::mutex> guard(Timers().mutex);
        for (const CTimer& t : Timers().timers)
            if (t.thread == thread && t.due <= g_now.load())
                candidates.push_back(t);
    }
    std::sort(candidates.begin(), candidates.end(), [](const CTimer& a, const CTimer& b) { return a.due < b.due; });
    for (const CTimer& t : candidates) {
        if (filter && filter != reinterpret_cast<HWND>(intptr_t(-1)) && t.hwnd != filter && !IsChild(filter, t.hwnd))
            continue;
        if (filter == reinterpret_cast<HWND>(intptr_t(-1)) && t.hwnd)
            continue;
        std::lock_guard<std::mutex> guard(Timers().mutex);
        auto& list = Timers().timers;
        auto it = std::find_if(list.begin(), list.end(), [&](const CTimer& x) { return x.hwnd == t.hwnd && x.id == t.id; });
        if (it == list.end())
            continue;
        // One WM_TIMER at a time: the next one is due a period after this one is taken.
        if (remove)
            it->due = g_now.load() + it->period;
        msg = MSG{t.hwnd, WM_TIMER, WPARAM(t.id), reinterpret_cast<LPARAM>(t.procedure), DWORD(g_now.load()), {0, 0},
                  DWORD(EMessageSource::Timer)};
        return true;
    }
    return false;
}

void KillTimersOf(HWND window)
{
    std::lock_guard<std::mutex> guard(Timers().mutex);
    auto& list = Timers().timers;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const CTimer& t) { return t.hwnd == window; }), list.end());
}

void KillThreadTimers(DWORD thread)
{
    std::lock_guard<std::mutex> guard(Timers().mutex);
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
        std::lock_guard<std::mutex> guard(Timers().mutex);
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
        *it = CTimer{window, id, elapse, g_now.load() + elapse, procedure, queue->thread, queue};
    }
    queue->Kick();
    return window ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    std::lock_guard<std::mutex> guard(Timers().mutex);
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
    std::lock_guard<std::mutex> guard(Timers().mutex);
    return int(std::count_if(Timers().timers.begin(), Timers().timers.end(),
                             [&](const CTimer& t) { return t.hwnd == window; }));
}

} // namespace Velk::Platform::Test
