#pragma once

#include "core/events/ICommand.h"
#include "core/ownership/TOwnership.h"

#include <cstdint>
#include <memory>

namespace Velk::System {

// Process-unique thread id: never reused, 0 means "no thread".
using ThreadId = uint64_t;

// Results of CThread::Wait.
constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 258;
constexpr int kWaitInfinite = -1;

// Priority levels a priority in [0, 1] maps to.
enum EThreadPriorityLevel : int
{
    kThreadPriorityIdle = -15,
    kThreadPriorityLowest = -2,
    kThreadPriorityBelowNormal = -1,
    kThreadPriorityNormal = 0,
    kThreadPriorityAboveNormal = 1,
    kThreadPriorityHighest = 2,
    kThreadPriorityTimeCritical = 15,
};

// State shared between a CThread and its running thread, so that either may
// go away first.
class CThreadControl;
using ThreadHandle = std::shared_ptr<CThreadControl>;

// A thin thread: runs `procedure(userPointer)` on a new detached thread.
// The destructor neither waits for nor stops the thread; owners join first.
class CThread
{
public:
    using Procedure = bool (*)(void* userPointer);

    // With startNow set the thread starts at once, priority untouched.
    CThread(Procedure procedure, void* userPointer, bool startNow);
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Negative priority leaves it alone; a priority the system refuses does
    // not fail the start. Non-zero when the thread was created.
    virtual int Start(float priority);
    // Killing a thread has no safe form here: always fails.
    virtual bool Terminate();
    // kWaitObject0 when the thread has ended (or never started), else kWaitTimeout.
    virtual uint32_t Wait(int milliseconds);
    virtual ThreadId GetThreadId();
    virtual bool IsCurrentThread();

    const ThreadHandle& GetHandle() const { return m_handle; }

protected:
    // For derived classes whose user pointer is the object itself.
    CThread(Procedure procedure);
    void SetUserPointer(void* userPointer) { m_userPointer = userPointer; }

private:
    ThreadHandle m_handle;
    void* m_userPointer;
    Procedure m_procedure;
    ThreadId m_threadId = 0;
};

// A thread that runs one command.
class CCommandThread : public CThread
{
public:
    CCommandThread(Velk::Core::ICommand* command, bool owned, bool startNow);
    ~CCommandThread() override;

private:
    static bool Procedure(void* self);

    Velk::Core::TOwnership<Velk::Core::ICommand> m_command;
};

// The calling thread's id (assigned on first use).
ThreadId GetCurrentThreadId();
bool IsSameThread(ThreadId first, ThreadId second);
int GetProcessorCount();
// Waits until the thread with that id has ended; returns at once for ids of
// threads not started by CThread, for ended threads and for the calling thread.
void WaitForThreadEnd(ThreadId threadId);
// Adds a clean-up that every thread started by CThread runs as its procedure
// returns, before its end is published: what a library keeps per thread is
// given back before an owner that waited for the end lets the process exit
// (thread_local destructors run only after that). Adding one twice adds it
// once; false when the table is full.
bool AddThreadEndCleanup(void (*cleanup)());
// Applies the seven-level mapping of MapThreadPriority; best effort.
bool SetThreadPriorityLevel(const ThreadHandle& thread, float priority);
// Clamps to [0, 1], times 6, truncated: idle, lowest, below normal, normal,
// above normal, highest, time critical.
EThreadPriorityLevel MapThreadPriority(float priority);

} // namespace Velk::System
