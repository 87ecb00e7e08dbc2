#pragma once

// Invokers that hand commands from any thread to the thread of a window:
// a record goes into a locked pending set and the private message 0x8001
// (wParam the record, lParam 1234567) is sent or posted to the window; the
// command runs only if its record is still pending when the message comes.
#include "core/events/ICommand.h"
#include "core/ownership/TOwnership.h"
#include "core/system/CCriticalSection.h"
#include "core/system/CRunGate.h"
#include "core/system/HeldLocks.h"
#include "core/system/IThreadInvoker.h"
#include "platform/win32/WinUser.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

namespace Velk::GUI {

inline constexpr UINT kInvokerMessage = WM_APP + 1;
inline constexpr int32_t kInvokerTag = 1234567;

// One request.
class CInvokerCommandRecord
{
public:
    CInvokerCommandRecord(Velk::Core::ICommand* command, bool owned, bool synchronous)
        : command(command, owned), synchronous(synchronous)
    {
    }

    int32_t tag = kInvokerTag;
    Velk::Core::TOwnership<Velk::Core::ICommand> command;
    // A synchronous record belongs to the thread that waits for it; the
    // window's thread only tells it what happened.
    const bool synchronous;
    enum class EState { Pending, Running, Ran, Dropped, Abandoned } state = EState::Pending;
};

class CWin32ThreadInvokerBase : public virtual Velk::System::IThreadInvoker
{
public:
    explicit CWin32ThreadInvokerBase(HWND target = nullptr);
    ~CWin32ThreadInvokerBase() override;
    CWin32ThreadInvokerBase(const CWin32ThreadInvokerBase&) = delete;
    CWin32ThreadInvokerBase& operator=(const CWin32ThreadInvokerBase&) = delete;

    // Runs the command on the window's thread and waits; true only when it
    // ran. An owned command is taken in every case.
    bool RunSync(Velk::Core::ICommand* command, bool owned);
    // Queues the command for the window's thread; when that fails the
    // command was not taken and stays with the caller.
    bool RunAsync(Velk::Core::ICommand* command, bool owned);
    bool IsCurrentThread();

    bool Invoke(Velk::Core::ICommand* command, bool owned) override { return RunSync(command, owned); }
    bool Post(Velk::Core::ICommand* command, bool owned) override { return RunAsync(command, owned); }
    bool IsInvokerThread() override { return IsCurrentThread(); }

    // On the window's thread, for message 0x8001: false when the message is
    // not an invoker message. A record no longer pending is not touched.
    bool RunPending(WPARAM wParam, LPARAM lParam);
    void SetWindow(HWND window);
    HWND GetWindow();
    // Forgets the window, then runs what is pending (on the calling thread).
    void Flush();
    // Drops what is pending without running it.
    void Clear();

protected:
    // Takes the pending set (inside a run of the run gate).
    std::set<CInvokerCommandRecord*> TakePending();
    // After a record ran or was dropped: frees it unless its waiter does.
    void Finish(CInvokerCommandRecord* record, bool ran);

    HWND m_target;
    std::set<CInvokerCommandRecord*> m_pending;
    Velk::System::CCriticalSection m_pendingLock {Velk::System::ELockKind::CommandQueue};
    // Runs one record at a time with no lock held (a command may reach a
    // host); Clear waits for a run under way on another thread.
    Velk::System::CRunGate m_runGate;
};

// The invoker of a native widget or window: it posts to the owner's window.
class CWin32WindowThreadInvoker : public CWin32ThreadInvokerBase
{
};

// What a hidden invoker window reaches its invoker through: cut before the
// invoker goes, so that a window left on another thread reaches nothing.
class CInvokerLink
{
public:
    explicit CInvokerLink(CWin32ThreadInvokerBase* invoker) : m_invoker(invoker) {}
    bool RunPending(WPARAM wParam, LPARAM lParam);
    // Waits for a run in progress on another thread.
    void Cut();

private:
    Velk::System::TMutex<Velk::System::ELockKind::CommandQueue> m_mutex;
    Velk::System::CMarkedCondition m_idle;
    CWin32ThreadInvokerBase* m_invoker;
    int m_busy = 0;
    DWORD m_busyThread = 0;
};

// Hidden invoker windows of their own (a class per kind).
class CHiddenInvokerWindow
{
public:
    CHiddenInvokerWindow() = default;
    ~CHiddenInvokerWindow() { Destroy(); }
    CHiddenInvokerWindow(const CHiddenInvokerWindow&) = delete;
    CHiddenInvokerWindow& operator=(const CHiddenInvokerWindow&) = delete;

    HWND Create(CWin32ThreadInvokerBase* invoker, const char* classSuffix, DWORD style, HWND parent);
    // Destroys the window when it is the calling thread's; a window of
    // another thread is cut off and asked to close itself.
    void Destroy();
    HWND GetHandle() const { return m_window; }

private:
    HWND m_window = nullptr;
    std::shared_ptr<CInvokerLink> m_link;
};

// An invoker with a hidden window of its own, made under a parent window
// (the adapter of a foreign window uses one).
class CWin32ThreadInvoker : public CWin32ThreadInvokerBase
{
public:
    explicit CWin32ThreadInvoker(HWND parent = nullptr);
    ~CWin32ThreadInvoker() override;
    // Makes the window under the parent; a null parent destroys it.
    void SetParentWindow(HWND parent);
    HWND GetInvokerWindow() const { return m_window.GetHandle(); }

private:
    CHiddenInvokerWindow m_window;
};

// The invoker of the plug-in as a whole: a message-only window that moves to
// the calling thread when the host changes GUI threads.
class CMainThreadInvoker : public CWin32ThreadInvokerBase
{
public:
    CMainThreadInvoker() = default;
    ~CMainThreadInvoker() override;
    // Binds the invoker to a window of the calling thread (once per thread);
    // what was pending for the old thread runs now, on this one.
    void ResetOnCurrentThread();
    bool HasWindow();

private:
    CHiddenInvokerWindow m_window;
};

} // namespace Velk::GUI
