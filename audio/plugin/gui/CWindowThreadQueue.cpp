#include "audio/plugin/gui/CWindowThreadQueue.h"

#include "core/win32/Win32UTF8Windows.h"
#include "gui/windows/CWin32WindowClassManager.h"
#include "platform/win32/WinUser.h"

#include <atomic>

namespace Velk::Audio::Plugin {

namespace {

constexpr UINT kDrainMessage = WM_APP + 0x51;

} // namespace

struct CWindowThreadQueue::SState
{
    std::mutex mutex;
    std::deque<std::shared_ptr<CJob>> jobs;
    HWND window = nullptr;
    bool drainPosted = false;
    std::atomic<bool> held {false};
    // The bound thread only.
    bool draining = false;
    std::function<bool()> mayRun;
    std::function<void()> askToLeave;
};

bool CWindowThreadQueue::CJob::WaitFor(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_done.wait_for(lock, limit, [this] { return m_ran; });
}

void CWindowThreadQueue::CJob::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_ran; });
}

void CWindowThreadQueue::CJob::Run()
{
    try {
        if (m_work)
            m_work();
    } catch (...) {
        // A host's call never takes the window's thread with it.
    }
    m_work = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ran = true;
    }
    m_done.notify_all();
}

CWindowThreadQueue::CWindowThreadQueue() : m_state(std::make_shared<SState>())
{
}

CWindowThreadQueue::~CWindowThreadQueue()
{
    HWND window = nullptr;
    std::deque<std::shared_ptr<CJob>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        window = m_state->window;
        m_state->window = nullptr;
        m_state->mayRun = nullptr;
        m_state->askToLeave = nullptr;
        dropped.swap(m_state->jobs);
    }
    if (window && IsWindow(window)) {
        if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
            DestroyWindow(window);
        else
            PostMessageW(window, WM_CLOSE, 0, 0); // its own thread closes it
    }
}

LRESULT CWindowThreadQueue::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    using StatePtr = std::shared_ptr<SState>;
    switch (message) {
    case WM_CREATE:
        if (const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam); create && create->lpCreateParams)
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(new StatePtr(*static_cast<StatePtr*>(create->lpCreateParams))));
        break;
    case kDrainMessage:
        if (auto* state = reinterpret_cast<StatePtr*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
            // A copy: a job may destroy this window.
            const StatePtr held = *state;
            Drain(held, window);
        }
        return 0;
    case WM_NCDESTROY:
        if (auto* state = reinterpret_cast<StatePtr*>(SetWindowLongPtrW(window, GWLP_USERDATA, 0))) {
            const StatePtr held = *state;
            delete state;
            EndOnThread(*held, window);
        }
        break;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void CWindowThreadQueue::Drain(const std::shared_ptr<SState>& state, HWND window)
{
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->window != window)
            return;
        state->drainPosted = false;
    }
    // A job's own modal loop: the drain further out goes on with the rest.
    if (state->draining)
        return;
    state->draining = true;
    for (;;) {
        std::function<bool()> mayRun;
        std::function<void()> askToLeave;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->jobs.empty())
                break;
            mayRun = state->mayRun;
            if (state->jobs.front()->EndsWindowWork())
                askToLeave = state->askToLeave;
        }
        if (mayRun && !mayRun()) {
            state->held = true;
            if (askToLeave)
                askToLeave();
            break;
        }
        const std::shared_ptr<CJob> job = TakeJob(*state);
        if (!job)
            break;
        job->Run();
    }
    state->draining = false;
}

std::shared_ptr<CWindowThreadQueue::CJob> CWindowThreadQueue::TakeJob(SState& state)
{
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.jobs.empty())
        return nullptr;
    std::shared_ptr<CJob> job = std::move(state.jobs.front());
    state.jobs.pop_front();
    return job;
}

bool CWindowThreadQueue::PostDrain(SState& state)
{
    state.drainPosted = state.window && PostMessageW(state.window, kDrainMessage, 0, 0);
    return state.drainPosted;
}

void CWindowThreadQueue::BindToCurrentThread()
{
    if (IsBoundToCurrentThread())
        return;
    using namespace Velk::GUI;
    const Velk::Core::CCharString className =
        CWin32WindowClassManager::RegisterFrameworkClass("::_Velk_Plugin_WindowThreadQueue_", &WindowProc);
    HWND window = Velk::System::Win32UTF8::CreateWindowExA(0, className.GetString(), nullptr, 0, 0, 0, 0, 0,
                                                           HWND_MESSAGE, nullptr,
                                                           CWin32WindowClassManager::GetModuleInstance(), &m_state);
    if (!window)
        return;
    HWND previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        previous = m_state->window;
        m_state->window = window;
        m_state->held = false;
        if (!m_state->jobs.empty())
            PostDrain(*m_state);
    }
    if (previous && IsWindow(previous))
        PostMessageW(previous, WM_CLOSE, 0, 0);
}

bool CWindowThreadQueue::IsBoundToCurrentThread() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->window && IsWindow(m_state->window) &&
           GetWindowThreadProcessId(m_state->window, nullptr) == GetCurrentThreadId();
}

bool CWindowThreadQueue::IsBound() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->window && IsWindow(m_state->window);
}

void CWindowThreadQueue::SetGate(std::function<bool()> mayRun, std::function<void()> askToLeave)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->mayRun = std::move(mayRun);
    m_state->askToLeave = std::move(askToLeave);
}

bool CWindowThreadQueue::Add(const std::shared_ptr<CJob>& job)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->window || !IsWindow(m_state->window))
        return false;
    m_state->jobs.push_back(job);
    if (!m_state->drainPosted && !m_state->held && !PostDrain(*m_state)) {
        // Its thread takes no message any more.
        m_state->jobs.pop_back();
        return false;
    }
    return true;
}

void CWindowThreadQueue::EndOnThread(SState& state, HWND window)
{
    std::deque<std::shared_ptr<CJob>> left;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // Closed by its owner, or replaced: nothing of this thread is left.
        if (state.window != window)
            return;
        state.window = nullptr;
        state.drainPosted = false;
        left.swap(state.jobs);
    }
    for (const std::shared_ptr<CJob>& job : left)
        if (job->FreesOnThreadEnd())
            job->Run();
}

void CWindowThreadQueue::Resume()
{
    if (!m_state->held.exchange(false))
        return;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->jobs.empty() && !m_state->drainPosted)
        PostDrain(*m_state);
}

bool CWindowThreadQueue::IsEmpty() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->jobs.empty();
}

bool CWindowThreadQueue::IsRunningJobHere() const
{
    return IsBoundToCurrentThread() && m_state->draining;
}

} // namespace Velk::Audio::Plugin
