#pragma once

#include "platform/win32/WinTypes.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace Velk::Audio::Plugin {

// Work that other threads hand to a window's thread, run there in the order
// it came, from a message of a hidden window of that thread, and only while
// the owner says nothing of its own is on that thread's stack (else when the
// owner tells the queue it has left, after it asked what holds the thread to
// end). A job runs on that thread and nowhere else: when the thread ends
// (its hidden window goes with it) the jobs left are dropped there, but for
// those that free what the thread still holds, which run there as it ends.
// The queue's state outlives its owner while that thread still holds it, so
// that a job may destroy the owner.
class CWindowThreadQueue
{
public:
    // One job; its caller may wait for it a while.
    class CJob
    {
    public:
        // `endsWindowWork`: what holds the queue is asked to end for it.
        // `freesOnThreadEnd`: it frees what the thread holds, and runs
        // there also when the thread ends with it still queued.
        CJob(std::function<void()> work, bool endsWindowWork, bool freesOnThreadEnd = false)
            : m_work(std::move(work)), m_endsWindowWork(endsWindowWork), m_freesOnThreadEnd(freesOnThreadEnd)
        {
        }
        bool EndsWindowWork() const { return m_endsWindowWork; }
        bool FreesOnThreadEnd() const { return m_freesOnThreadEnd; }
        // Whether it ran within the time.
        bool WaitFor(std::chrono::milliseconds limit);
        // Until it ran (or was run as its thread ended).
        void Wait();
        void Run();

    private:
        std::function<void()> m_work;
        const bool m_endsWindowWork;
        const bool m_freesOnThreadEnd;
        std::mutex m_mutex;
        std::condition_variable m_done;
        bool m_ran = false;
    };

    CWindowThreadQueue();
    // Leaves the queued jobs unrun; a hidden window of another thread is
    // asked to close itself.
    ~CWindowThreadQueue();
    CWindowThreadQueue(const CWindowThreadQueue&) = delete;
    CWindowThreadQueue& operator=(const CWindowThreadQueue&) = delete;

    // Binds the queue to the calling thread (the window's): its hidden
    // window is made there, one of another thread closed.
    void BindToCurrentThread();
    bool IsBoundToCurrentThread() const;
    // Whether some thread runs the queue (its hidden window is alive).
    bool IsBound() const;
    // Asked on the window's thread before each job: false holds the queue
    // (after `askToLeave` was called, for a job that ends the window's work)
    // until Resume. Cleared when the owner goes.
    void SetGate(std::function<bool()> mayRun, std::function<void()> askToLeave);
    // Queues a job for the window's thread; false when no thread runs the
    // queue any more (nothing was queued).
    bool Add(const std::shared_ptr<CJob>& job);
    // On the window's thread, once what held the queue has returned.
    void Resume();
    bool IsEmpty() const;
    // On the window's thread: whether a job of the queue is on its stack.
    bool IsRunningJobHere() const;

private:
    struct SState;
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void Drain(const std::shared_ptr<SState>& state, HWND window);
    static bool PostDrain(SState& state);
    // The thread ends (or the window went without its owner): the jobs left
    // are dropped, those that free what the thread holds run here.
    static void EndOnThread(SState& state, HWND window);
    // The oldest job, taken off the queue; null when none is left.
    static std::shared_ptr<CJob> TakeJob(SState& state);

    std::shared_ptr<SState> m_state;
};

} // namespace Velk::Audio::Plugin
