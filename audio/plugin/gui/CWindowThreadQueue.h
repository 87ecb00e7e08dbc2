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
// end). The queue's state outlives its owner while that thread still holds
// it, so that a job may destroy the owner.
class CWindowThreadQueue
{
public:
    // One job; its caller may wait for it a while.
    class CJob
    {
    public:
        // `endsWindowWork`: what holds the queue is asked to end for it.
        CJob(std::function<void()> work, bool endsWindowWork)
            : m_work(std::move(work)), m_endsWindowWork(endsWindowWork)
        {
        }
        bool EndsWindowWork() const { return m_endsWindowWork; }
        // Whether it ran within the time.
        bool WaitFor(std::chrono::milliseconds limit);
        void Run();

    private:
        std::function<void()> m_work;
        const bool m_endsWindowWork;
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
    // queue any more (the caller runs it, after RunLeftOver).
    bool Add(const std::shared_ptr<CJob>& job);
    // Runs what waits in the queue on the calling thread: only when no
    // thread runs it any more.
    void RunLeftOver();
    // On the window's thread, once what held the queue has returned.
    void Resume();
    bool IsEmpty() const;

private:
    struct SState;
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void Drain(const std::shared_ptr<SState>& state, HWND window);
    static bool PostDrain(SState& state);
    // The oldest job, taken off the queue; null when none is left.
    static std::shared_ptr<CJob> TakeJob(SState& state);

    std::shared_ptr<SState> m_state;
};

} // namespace Velk::Audio::Plugin
