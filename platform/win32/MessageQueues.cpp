// Message queues: posting, same-thread and cross-thread sending, retrieval in
// the platform's order, translation and dispatch, and waiting that never
// blocks a test for good.
#include "platform/win32/StandInTest.h"
#include "platform/win32/UserActivation.h"
#include "platform/win32/internal/PresenterHooks.h"
#include "platform/win32/internal/Queues.h"
#include "platform/win32/internal/WindowObjects.h"
#include "platform/runtime/PlatformLocks.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <vector>

using namespace Velk::Platform::Detail;

namespace {

using Lock = std::lock_guard<Velk::Platform::CPlatformRecursiveMutex>;
using Clock = std::chrono::steady_clock;

// Every live queue, to wake them when the clock moves.
struct CQueueRegistry
{
    Velk::Platform::CPlatformMutex mutex;
    std::set<CThreadQueue*> queues;
};

CQueueRegistry& Registry()
{
    static auto* registry = new CQueueRegistry;
    return *registry;
}

void EndQueue(const QueuePtr& queue);

struct CQueueHolder
{
    QueuePtr queue;
    ~CQueueHolder()
    {
        if (queue)
            EndQueue(queue);
    }
};

thread_local CQueueHolder t_queue;
thread_local int t_inSend = 0;

// The message whose handler runs on this thread (the innermost dispatch):
// whether it was posted, and whether a message loop inside the handler has
// taken a message since (a modal loop: what is posted from there on belongs
// to that loop, not to the posted work).
struct SDispatchFrame
{
    bool posted = false;
    bool retrieved = false;
};
thread_local SDispatchFrame* t_dispatch = nullptr;

// Inputs that may go before one chained posted message: a burst of the user's
// input never waits for the chain, and endless input never holds it for good.
constexpr int kMaxInputBeforeChained = 16;

std::atomic<bool> g_autoAdvance{true};
std::atomic<const CPresenterHooks*> g_presenter{nullptr};

// The presenter's input for this thread; never re-entered from inside.
void PumpPresenter()
{
    static thread_local bool inside = false;
    const CPresenterHooks* hooks = g_presenter.load();
    if (!hooks || !hooks->pump || inside)
        return;
    inside = true;
    hooks->pump();
    inside = false;
}

bool PassesWindow(HWND message, HWND filter)
{
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(intptr_t(-1)))
        return message == nullptr;
    return message == filter || IsChild(filter, message);
}

bool PassesRange(UINT message, UINT first, UINT last)
{
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool Passes(const MSG& msg, HWND filter, UINT first, UINT last)
{
    return PassesWindow(msg.hwnd, filter) && PassesRange(msg.message, first, last);
}

// A window filter asks the window tree (IsChild, under the table lock) while a
// queue's lock is held: take the table lock first, in the documented order.
std::unique_lock<Velk::Platform::CPlatformRecursiveMutex> LockTableForFilter(HWND filter)
{
    std::unique_lock table(TableLock(), std::defer_lock);
    if (filter && filter != reinterpret_cast<HWND>(intptr_t(-1)))
        table.lock();
    return table;
}

void Complete(const std::shared_ptr<CSentRecord>& record, LRESULT result)
{
    {
        std::lock_guard guard(record->sender->mutex);
        record->result = result;
        record->done = true;
    }
    record->sender->wake.notify_all();
}

// Answers the messages other threads sent to this one.
void ProcessSentMessages(CThreadQueue& queue)
{
    for (;;) {
        std::shared_ptr<CSentRecord> record;
        {
            std::lock_guard guard(queue.mutex);
            if (queue.sent.empty())
                return;
            record = queue.sent.front();
            queue.sent.pop_front();
        }
        ++t_inSend;
        LRESULT result = 0;
        try {
            result = CallWindowProcedure(record->hwnd, record->message, record->wParam, record->lParam);
        } catch (...) {
            result = 0;
        }
        --t_inSend;
        MSG msg{record->hwnd, record->message, record->wParam, record->lParam, GetTickCount(), {0, 0}, 0};
        SpyRecord(msg, EMessageSource::SentFromThread, result);
        Complete(record, result);
    }
}

void EndQueue(const QueuePtr& queue)
{
    // The thread's windows go with it, as on the platform.
    std::vector<HWND> windows;
    ForEachObject(EObjectKind::Window, [&](void* handle, CObject& object) {
        auto& w = static_cast<CWindowObject&>(object);
        if (w.queue == queue && !(w.style & WS_CHILD) && !w.desktop)
            windows.push_back(static_cast<HWND>(handle));
    });
    for (HWND w : windows)
        if (IsWindow(w))
            DestroyWindow(w);
    KillThreadTimers(queue->thread);
    std::deque<std::shared_ptr<CSentRecord>> unanswered;
    {
        std::lock_guard guard(queue->mutex);
        queue->alive = false;
        unanswered.swap(queue->sent);
        queue->posted.clear();
        queue->input.clear();
        queue->script.clear();
    }
    for (const auto& record : unanswered)
        Complete(record, 0);
    std::lock_guard guard(Registry().mutex);
    Registry().queues.erase(queue.get());
}

QueuePtr QueueOf(HWND window)
{
    Lock lock(TableLock());
    CWindowObject* w = FindWindowObject(window);
    return w ? w->queue : nullptr;
}

bool HasWork(CThreadQueue& queue, HWND filter, UINT first, UINT last)
{
    {
        const auto table = LockTableForFilter(filter);
        std::lock_guard guard(queue.mutex);
        if (!queue.sent.empty() || queue.quit)
            return true;
        for (const CPostedRecord& r : queue.posted)
            if (Passes(r.msg, filter, first, last))
                return true;
        for (const CInputRecord& r : queue.input)
            if (Passes(r.msg, filter, first, last))
                return true;
    }
    if (PassesRange(WM_PAINT, first, last) && FindWindowToPaint(queue.thread, filter))
        return true;
    return PassesRange(WM_TIMER, first, last) && NextTimerDue(queue.thread) <= Now();
}

// Waits until there is something to retrieve. Before waiting for other
// threads, a thread runs the next step of its script or moves the clock to
// its next timer; when nothing at all comes within the limit, the test is
// told and the thread gets WM_QUIT so that its loops end.
void WaitForWork(HWND filter, UINT first, UINT last)
{
    const QueuePtr queue = CurrentQueue();
    auto deadline = Clock::now() + std::chrono::milliseconds(BlockLimitMs());
    for (;;) {
        // Kicks are counted from before the presenter is drained: one that
        // comes while it is drained (the display's next event) is not lost.
        uint64_t kicks = 0;
        {
            std::lock_guard guard(queue->mutex);
            kicks = queue->kicks;
        }
        PumpPresenter();
        ProcessSentMessages(*queue);
        if (HasWork(*queue, filter, first, last))
            return;
        CModalStep step;
        {
            std::lock_guard guard(queue->mutex);
            if (!queue->script.empty()) {
                step = std::move(queue->script.front());
                queue->script.pop_front();
            }
        }
        if (step.run) {
            step.run();
            deadline = Clock::now() + std::chrono::milliseconds(BlockLimitMs());
            continue;
        }
        const uint64_t due = NextTimerDue(queue->thread);
        const bool live = IsLiveClock();
        if (due != UINT64_MAX && g_autoAdvance.load() && !live) {
            AdvanceClockTo(due);
            continue;
        }
        std::unique_lock guard(queue->mutex);
        const auto ready = [&] {
            return !queue->sent.empty() || !queue->posted.empty() || !queue->input.empty() || queue->quit ||
                   queue->kicks != kicks;
        };
        if (live) {
            // A live loop waits for the user as long as it takes, and for its
            // next timer in real time.
            if (due == UINT64_MAX)
                queue->wake.wait(guard, ready);
            else if (const uint64_t now = Now(); due > now)
                queue->wake.wait_for(guard, std::chrono::milliseconds(due - now), ready);
            deadline = Clock::now() + std::chrono::milliseconds(BlockLimitMs());
            continue;
        }
        const bool woken = queue->wake.wait_until(guard, deadline, [&] {
            return !queue->sent.empty() || !queue->posted.empty() || !queue->input.empty() || queue->quit ||
                   queue->kicks != kicks;
        });
        if (!woken) {
            guard.unlock();
            ReportStall("a thread waits for messages that never come");
            std::lock_guard relock(queue->mutex);
            queue->quit = true;
            queue->quitCode = -1;
            return;
        }
    }
}

BOOL Post(CThreadQueue& queue, const MSG& msg)
{
    // Posted by the handler of a posted message on the queue's own thread:
    // the next step of posted work. Characters a key typed never are.
    const bool chained = EMessageSource(msg.lPrivate) == EMessageSource::Posted && t_dispatch &&
                         t_dispatch->posted && !t_dispatch->retrieved && queue.thread == GetCurrentThreadId();
    {
        std::lock_guard guard(queue.mutex);
        if (!queue.alive)
            return FALSE;
        queue.posted.push_back(CPostedRecord{msg, chained});
    }
    queue.wake.notify_all();
    return TRUE;
}

LRESULT SendAcrossThreads(const QueuePtr& target, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const QueuePtr self = CurrentQueue();
    auto record = std::make_shared<CSentRecord>();
    *record = CSentRecord{window, message, wParam, lParam, 0, false, self};
    {
        std::lock_guard guard(target->mutex);
        if (!target->alive)
            return 0;
        target->sent.push_back(record);
    }
    target->wake.notify_all();
    auto deadline = Clock::now() + std::chrono::milliseconds(BlockLimitMs());
    for (;;) {
        // While waiting, this thread still answers what others send it.
        ProcessSentMessages(*self);
        std::unique_lock guard(self->mutex);
        if (record->done)
            return record->result;
        const bool woken = self->wake.wait_until(guard, deadline, [&] { return record->done || !self->sent.empty(); });
        if (record->done)
            return record->result;
        if (!woken) {
            guard.unlock();
            ReportStall("SendMessage to another thread that does not answer");
            return 0;
        }
    }
}

} // namespace

namespace Velk::Platform::Detail {

void CThreadQueue::Kick()
{
    {
        std::lock_guard guard(mutex);
        ++kicks;
    }
    wake.notify_all();
}

QueuePtr CurrentQueue()
{
    if (!t_queue.queue) {
        t_queue.queue = std::make_shared<CThreadQueue>(GetCurrentThreadId());
        std::lock_guard guard(Registry().mutex);
        Registry().queues.insert(t_queue.queue.get());
    }
    return t_queue.queue;
}

void KickAllQueues()
{
    std::lock_guard guard(Registry().mutex);
    for (CThreadQueue* q : Registry().queues)
        q->Kick();
}

BOOL PostAhead(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const QueuePtr queue = QueueOf(window);
    if (!queue)
        return FALSE;
    POINT cursor{};
    GetCursorPos(&cursor);
    const MSG msg{window, message, wParam, lParam, GetTickCount(), cursor, DWORD(EMessageSource::Posted)};
    {
        std::lock_guard guard(queue->mutex);
        if (!queue->alive)
            return FALSE;
        queue->posted.push_front(CPostedRecord{msg, false});
    }
    queue->wake.notify_all();
    return TRUE;
}

LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure;
    DPI_AWARENESS_CONTEXT context;
    {
        Lock lock(TableLock());
        CWindowObject* w = PeekWindowObject(window);
        if (!w)
            return 0;
        procedure = w->procedure;
        context = w->dpiContext;
    }
    // A window's procedure runs in the window's own awareness, whatever the
    // thread holds at the time (a position operation, a box's loop).
    const CThreadDpiScope own(context);
    Velk::Platform::CheckNoPlatformLockHeld("a window procedure call");
    return procedure ? procedure(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

} // namespace Velk::Platform::Detail

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    QueuePtr target;
    {
        Lock lock(TableLock());
        CWindowObject* w = FindWindowObject(window);
        if (!w)
            return 0;
        target = w->queue;
    }
    if (target && target->thread != GetCurrentThreadId())
        return SendAcrossThreads(target, window, message, wParam, lParam);
    const LRESULT result = CallWindowProcedure(window, message, wParam, lParam);
    MSG msg{window, message, wParam, lParam, GetTickCount(), {0, 0}, 0};
    SpyRecord(msg, EMessageSource::Sent, result);
    return result;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!window)
        return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
    const QueuePtr queue = QueueOf(window);
    if (!queue)
        return FALSE;
    POINT cursor{};
    GetCursorPos(&cursor);
    return Post(*queue, MSG{window, message, wParam, lParam, GetTickCount(), cursor, DWORD(EMessageSource::Posted)});
}

BOOL PostThreadMessageW(DWORD thread, UINT message, WPARAM wParam, LPARAM lParam)
{
    QueuePtr queue;
    if (thread == GetCurrentThreadId()) {
        queue = CurrentQueue();
    } else {
        std::lock_guard guard(Registry().mutex);
        for (CThreadQueue* q : Registry().queues)
            if (q->thread == thread)
                queue = q->shared_from_this();
    }
    if (!queue) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Post(*queue, MSG{nullptr, message, wParam, lParam, GetTickCount(), {0, 0}, DWORD(EMessageSource::Posted)});
}

void PostQuitMessage(int exitCode)
{
    const QueuePtr queue = CurrentQueue();
    {
        std::lock_guard guard(queue->mutex);
        queue->quit = true;
        queue->quitCode = exitCode;
    }
    queue->wake.notify_all();
}

namespace {

// Retrieval in the platform's order: sent, posted, input, quit, paint,
// timers. One exception keeps a chain of posted work (a posted message whose
// handler posts the next) from starving the window: when the posted message
// first in line is such a next step, the input waiting goes first (at most
// kMaxInputBeforeChained of it), then one paint. Posted messages keep their
// order among themselves, and a character a key typed, still waiting among
// them, is never overtaken by the next key.
BOOL PeekQueue(const QueuePtr& queue, MSG* out, HWND window, UINT first, UINT last, bool take)
{
    bool paintFirst = false;
    {
        auto table = LockTableForFilter(window);
        std::unique_lock guard(queue->mutex);
        auto posted = queue->posted.begin();
        while (posted != queue->posted.end() && !Passes(posted->msg, window, first, last))
            ++posted;
        bool inputFirst = false;
        if (posted != queue->posted.end() && posted->chained &&
            std::none_of(queue->posted.begin(), queue->posted.end(), [](const CPostedRecord& r) {
                return EMessageSource(r.msg.lPrivate) == EMessageSource::Input;
            })) {
            if (queue->inputBeforeChained < kMaxInputBeforeChained)
                for (const CInputRecord& r : queue->input)
                    inputFirst = inputFirst || Passes(r.msg, window, first, last);
            paintFirst = !inputFirst && !queue->paintBeforeChained && PassesRange(WM_PAINT, first, last);
        }
        if (posted != queue->posted.end() && !inputFirst && !paintFirst) {
            *out = posted->msg;
            if (take) {
                queue->posted.erase(posted);
                queue->inputBeforeChained = 0;
                queue->paintBeforeChained = false;
            }
            return TRUE;
        }
        // A paint going first goes before input too (none waits, or as much as
        // may go before the chained message went).
        for (auto it = queue->input.begin(); !paintFirst && it != queue->input.end(); ++it)
            if (Passes(it->msg, window, first, last)) {
                const CInputRecord record = *it;
                *out = record.msg;
                if (take) {
                    if (inputFirst)
                        ++queue->inputBeforeChained;
                    queue->input.erase(it);
                    guard.unlock();
                    if (table.owns_lock())
                        table.unlock();
                    OnInputRemoved(record);
                }
                return TRUE;
            }
        if (queue->quit && !paintFirst && (!window || window == reinterpret_cast<HWND>(intptr_t(-1))) &&
            PassesRange(WM_QUIT, first, last)) {
            *out = MSG{nullptr, WM_QUIT, WPARAM(queue->quitCode), 0, GetTickCount(), {0, 0}, DWORD(EMessageSource::Quit)};
            if (take)
                queue->quit = false;
            return TRUE;
        }
    }
    if (PassesRange(WM_PAINT, first, last))
        if (HWND paint = FindWindowToPaint(queue->thread, window)) {
            *out = MSG{paint, WM_PAINT, 0, 0, GetTickCount(), {0, 0}, DWORD(EMessageSource::Paint)};
            if (paintFirst && take) {
                std::lock_guard guard(queue->mutex);
                queue->paintBeforeChained = true;
            }
            return TRUE;
        }
    if (paintFirst) {
        // Nothing to paint: the chained message after all.
        {
            std::lock_guard guard(queue->mutex);
            queue->paintBeforeChained = true;
        }
        return PeekQueue(queue, out, window, first, last, take);
    }
    return TakeDueTimer(queue->thread, window, first, last, take, *out) ? TRUE : FALSE;
}

} // namespace

BOOL PeekMessageW(MSG* out, HWND window, UINT first, UINT last, UINT remove)
{
    if (!out)
        return FALSE;
    PumpPresenter();
    const QueuePtr queue = CurrentQueue();
    const bool take = (remove & PM_REMOVE) != 0;
    ProcessSentMessages(*queue);
    const BOOL found = PeekQueue(queue, out, window, first, last, take);
    if (found && take && t_dispatch)
        t_dispatch->retrieved = true;
    return found;
}

BOOL GetMessageW(MSG* out, HWND window, UINT first, UINT last)
{
    if (!out)
        return -1;
    for (;;) {
        if (PeekMessageW(out, window, first, last, PM_REMOVE))
            return out->message == WM_QUIT ? FALSE : TRUE;
        WaitForWork(window, first, last);
    }
}

BOOL WaitMessage()
{
    WaitForWork(nullptr, 0, 0);
    return TRUE;
}

BOOL InSendMessage()
{
    return t_inSend > 0 ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg)
        return FALSE;
    const bool system = msg->message == WM_SYSKEYDOWN;
    if (msg->message != WM_KEYDOWN && !system)
        return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    BYTE state[256];
    GetKeyboardState(state);
    WCHAR chars[4];
    const int n = ToUnicode(UINT(msg->wParam), (UINT(msg->lParam) >> 16) & 0xFF, state, chars, 4, 0);
    // The characters a key of the user types are the user's input too.
    const QueuePtr queue = EMessageSource(msg->lPrivate) == EMessageSource::Input ? QueueOf(msg->hwnd) : nullptr;
    for (int i = 0; i < n; ++i) {
        const UINT message = system ? WM_SYSCHAR : WM_CHAR;
        if (queue)
            Post(*queue, MSG{msg->hwnd, message, WPARAM(chars[i]), msg->lParam, GetTickCount(), msg->pt,
                             DWORD(EMessageSource::Input)});
        else
            PostMessageW(msg->hwnd, message, WPARAM(chars[i]), msg->lParam);
    }
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    // Only what came through the input queue is the user's.
    const bool fromUser = EMessageSource(msg->lPrivate) == EMessageSource::Input;
    const Velk::Platform::CUserInputScope input(
        fromUser ? Velk::Platform::UserInputOf(msg->message) : Velk::Platform::EUserInput::None, fromUser,
        fromUser && !Velk::Platform::StartsGesture(msg->message, static_cast<long long>(msg->lParam)));
    struct SFrameScope
    {
        explicit SFrameScope(bool posted) : frame{posted, false}, outer(t_dispatch) { t_dispatch = &frame; }
        ~SFrameScope() { t_dispatch = outer; }
        SDispatchFrame frame;
        SDispatchFrame* outer;
    } frame(EMessageSource(msg->lPrivate) == EMessageSource::Posted);
    if (msg->message == WM_TIMER && msg->lParam) {
        auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
        DPI_AWARENESS_CONTEXT context = nullptr;
        {
            Lock lock(TableLock());
            if (CWindowObject* w = msg->hwnd ? PeekWindowObject(msg->hwnd) : nullptr)
                context = w->dpiContext;
        }
        const CThreadDpiScope own(context);
        Velk::Platform::CheckNoPlatformLockHeld("a timer procedure call");
        procedure(msg->hwnd, WM_TIMER, UINT_PTR(msg->wParam), GetTickCount());
        SpyRecord(*msg, EMessageSource(msg->lPrivate), 0);
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    {
        Lock lock(TableLock());
        CWindowObject* w = PeekWindowObject(msg->hwnd);
        if (!w || w->queue.get() != CurrentQueue().get())
            return 0;
    }
    const LRESULT result = CallWindowProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    SpyRecord(*msg, EMessageSource(msg->lPrivate), result);
    return result;
}

namespace Velk::Platform::Test {

void AddModalStep(std::function<void()> step, const char* what)
{
    const QueuePtr queue = CurrentQueue();
    std::lock_guard guard(queue->mutex);
    queue->script.push_back(CModalStep{std::move(step), what ? what : ""});
}

void ClearModalScript()
{
    const QueuePtr queue = CurrentQueue();
    std::lock_guard guard(queue->mutex);
    queue->script.clear();
}

size_t ModalStepsLeft()
{
    const QueuePtr queue = CurrentQueue();
    std::lock_guard guard(queue->mutex);
    return queue->script.size();
}

void SetAutoAdvanceTimers(bool advance)
{
    g_autoAdvance.store(advance);
}

int PumpMessages(int limit)
{
    MSG msg;
    int count = 0;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Loops further up must still see it.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (++count >= limit) {
            ReportStall("messages keep coming (a WM_PAINT nobody validates?)");
            break;
        }
    }
    return count;
}

bool DiscardQuit()
{
    MSG msg;
    return PeekMessageW(&msg, reinterpret_cast<HWND>(intptr_t(-1)), WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

} // namespace Velk::Platform::Test

namespace Velk::Platform::Detail {

void SetPresenterHooks(const CPresenterHooks* hooks)
{
    g_presenter.store(hooks);
    KickAllQueues();
}

const CPresenterHooks* PresenterHooks()
{
    return g_presenter.load();
}

} // namespace Velk::Platform::Detail
