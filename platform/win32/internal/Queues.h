#pragma once

// The stand-in's message queues: one per thread that uses windows, reached
// from its windows. Lock order: the handle table's lock, then the timer
// table's, then the registry of queues, then a queue's; never the other way
// round (a queue's lock is held only over its own lists: whatever asks the
// window tree under it takes the table lock first).
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "platform/runtime/PlatformLocks.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Velk::Platform::Detail {

class CThreadQueue;

// Where a message came from, kept in MSG::lPrivate and shown by the spy.
using EMessageSource = Velk::Platform::Test::EMessageSource;

struct CSentRecord
{
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false; // guarded by the sender's queue lock
    std::shared_ptr<CThreadQueue> sender;
};

// Injected input waiting in a thread's queue. The key tables of the thread
// and the cursor shape follow it when it is taken out.
struct CInputRecord
{
    MSG msg{};
    LRESULT hitTest = 0; // mouse messages: the WM_SETCURSOR hit-test code
    int virtualKey = -1; // the key (or mouse button) whose state changes
    bool down = false;
};

// A posted message, and whether the thread posted it from the handler of a
// posted message of its own (the next step of a chain of posted work).
struct CPostedRecord
{
    MSG msg{};
    bool chained = false;
};

struct CModalStep
{
    std::function<void()> run;
    std::string what;
};

class CThreadQueue : public std::enable_shared_from_this<CThreadQueue>
{
public:
    explicit CThreadQueue(DWORD thread) : thread(thread) {}

    const DWORD thread;
    // Last in the lock order (see the top of this file): nothing that takes
    // the table, timer or registry lock runs while it is held.
    Velk::Platform::CPlatformMutex mutex;
    Velk::Platform::CPlatformCondition wake;
    std::deque<std::shared_ptr<CSentRecord>> sent;
    std::deque<CPostedRecord> posted;
    std::deque<CInputRecord> input;
    std::deque<CModalStep> script;
    bool quit = false;
    int quitCode = 0;
    bool alive = true;
    uint64_t kicks = 0; // something other than a queued message may be ready
    // Let before the chained message now first in line (MessageQueues.cpp):
    // inputs, and whether a paint was offered.
    int inputBeforeChained = 0;
    bool paintBeforeChained = false;

    // Wakes the thread to look again (paint, timers, the clock).
    void Kick();
};

using QueuePtr = std::shared_ptr<CThreadQueue>;

// The calling thread's queue, made on first use; it ends with the thread,
// which destroys the thread's windows and answers 0 to what was sent to it.
QueuePtr CurrentQueue();
// Every live queue (to wake them all).
void KickAllQueues();

// Posts a message ahead of everything its window's thread has waiting (its
// posted work and the user's queued input): the window manager's close
// request, which nothing the program is behind with may hold up.
BOOL PostAhead(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Calls a window's procedure on the calling thread (the window's own).
LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Timers and the clock (Timers.cpp).
uint64_t Now();
// Moves the clock forward to a time (never back) and wakes whoever waits.
void AdvanceClockTo(uint64_t time);
// The due time of the earliest timer of a thread, or UINT64_MAX.
uint64_t NextTimerDue(DWORD thread);
// Takes a due timer of the thread that passes the filter into msg.
bool TakeDueTimer(DWORD thread, HWND filter, UINT first, UINT last, bool remove, MSG& msg);
void KillTimersOf(HWND window);
void KillThreadTimers(DWORD thread);

// Painting (Painting.cpp): a window of the thread that needs WM_PAINT.
HWND FindWindowToPaint(DWORD thread, HWND filter);

// Input (Input.cpp): what happens when injected input is taken out of the
// queue, the hover clock, and a window's goodbye.
void OnInputRemoved(const CInputRecord& record);
// A key pressed again while its last press still waits in the queue of the
// window that takes the keys (the program is behind): that press counts it
// as a repeat (and the release between them goes), so keys held or pressed
// over and over never queue up more work than one press. False when it
// waits there no longer: the press is queued as usual.
bool FoldKeyPress(int virtualKey);
void CheckHover();
void ForgetInputWindow(HWND window);
// The cursor in desktop pixels (SystemInfo.cpp).
POINT CursorPosition();
void SetCursorPosition(POINT physical);

// The message spy (Spy.cpp).
void SpyRecord(const MSG& msg, EMessageSource source, LRESULT result);
// The spy's last lines, for reports of a test that would block.
std::string SpyTail(size_t count);
// A thread would block for good: tell the test (see StandInTest.h).
void ReportStall(const std::string& why);
uint32_t BlockLimitMs();

// OLE (OleDragDrop.cpp): registrations go with their window; OleInitialize
// counts per thread (Ole.cpp).
void RevokeDropTargetOf(HWND window);
extern thread_local int t_oleInitialized;

} // namespace Velk::Platform::Detail
