#include "gui/core/ThreadInvokers.h"

#include "core/win32/Win32UTF8Windows.h"
#include "gui/windows/CWin32WindowClassManager.h"

#include <vector>

namespace Velk::GUI {

namespace {

using Velk::Core::CScopedLock;
using Velk::Core::ICommand;

using LinkPtr = std::shared_ptr<CInvokerLink>;

void Execute(CInvokerCommandRecord& record)
{
    try {
        if (record.command)
            record.command->Execute();
    } catch (...) {
        // A failing command must not take the window's message loop with it.
    }
}

LRESULT InvokerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        if (const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam); create && create->lpCreateParams)
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(new LinkPtr(*static_cast<LinkPtr*>(create->lpCreateParams))));
        break;
    case kInvokerMessage:
        if (auto* link = reinterpret_cast<LinkPtr*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            (*link)->RunPending(wParam, lParam);
        break;
    case WM_NCDESTROY:
        delete reinterpret_cast<LinkPtr*>(SetWindowLongPtrW(window, GWLP_USERDATA, 0));
        break;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

CWin32ThreadInvokerBase::CWin32ThreadInvokerBase(HWND target) : m_target(target)
{
}

CWin32ThreadInvokerBase::~CWin32ThreadInvokerBase()
{
    Clear();
}

bool CWin32ThreadInvokerBase::RunSync(ICommand* command, bool owned)
{
    if (!command)
        return false;
    HWND target;
    {
        CScopedLock lock(m_pendingLock);
        target = m_target;
    }
    if (!target || !IsWindow(target)) {
        if (owned)
            delete command;
        return false;
    }
    auto* record = new CInvokerCommandRecord(command, owned, true);
    {
        CScopedLock lock(m_pendingLock);
        m_pending.insert(record);
    }
    SendMessageW(target, kInvokerMessage, reinterpret_cast<WPARAM>(record), kInvokerTag);
    // The answer of the message says nothing: only the record knows whether
    // the command ran (the window may have gone, or nobody took the message).
    bool ran = false;
    {
        CScopedLock lock(m_pendingLock);
        switch (record->state) {
        case CInvokerCommandRecord::EState::Ran: ran = true; break;
        case CInvokerCommandRecord::EState::Pending: m_pending.erase(record); break;
        case CInvokerCommandRecord::EState::Running:
            // Only when the send gave up waiting: the runner frees it.
            record->state = CInvokerCommandRecord::EState::Abandoned;
            return false;
        default: break;
        }
    }
    delete record; // an owned command that did not run goes with it
    return ran;
}

bool CWin32ThreadInvokerBase::RunAsync(ICommand* command, bool owned)
{
    if (!command)
        return false;
    HWND target;
    auto* record = new CInvokerCommandRecord(command, owned, false);
    {
        CScopedLock lock(m_pendingLock);
        target = m_target;
        if (target)
            m_pending.insert(record);
    }
    if (target && PostMessageW(target, kInvokerMessage, reinterpret_cast<WPARAM>(record), kInvokerTag))
        return true;
    {
        CScopedLock lock(m_pendingLock);
        // A flush on the window's thread may have run it meanwhile.
        if (target && !m_pending.erase(record))
            return true;
    }
    record->command.Detach(); // not taken: the caller keeps it
    delete record;
    return false;
}

bool CWin32ThreadInvokerBase::IsCurrentThread()
{
    HWND target;
    {
        CScopedLock lock(m_pendingLock);
        target = m_target;
    }
    return target && GetWindowThreadProcessId(target, nullptr) == GetCurrentThreadId();
}

bool CWin32ThreadInvokerBase::RunPending(WPARAM wParam, LPARAM lParam)
{
    if (lParam != kInvokerTag || !wParam)
        return false;
    auto* record = reinterpret_cast<CInvokerCommandRecord*>(wParam);
    Velk::System::CRunGate::CRun run(m_runGate);
    bool found;
    {
        CScopedLock lock(m_pendingLock);
        found = m_pending.erase(record) > 0;
        if (found)
            record->state = CInvokerCommandRecord::EState::Running;
    }
    if (found) {
        Execute(*record);
        Finish(record, true);
    }
    return true;
}

void CWin32ThreadInvokerBase::Finish(CInvokerCommandRecord* record, bool ran)
{
    record->command.Reset();
    CScopedLock lock(m_pendingLock);
    if (!record->synchronous || record->state == CInvokerCommandRecord::EState::Abandoned)
        delete record;
    else
        record->state = ran ? CInvokerCommandRecord::EState::Ran : CInvokerCommandRecord::EState::Dropped;
}

std::set<CInvokerCommandRecord*> CWin32ThreadInvokerBase::TakePending()
{
    CScopedLock lock(m_pendingLock);
    std::set<CInvokerCommandRecord*> records;
    records.swap(m_pending);
    for (CInvokerCommandRecord* record : records)
        record->state = CInvokerCommandRecord::EState::Running;
    return records;
}

void CWin32ThreadInvokerBase::SetWindow(HWND window)
{
    CScopedLock lock(m_pendingLock);
    m_target = window;
}

HWND CWin32ThreadInvokerBase::GetWindow()
{
    CScopedLock lock(m_pendingLock);
    return m_target;
}

void CWin32ThreadInvokerBase::Flush()
{
    {
        CScopedLock lock(m_pendingLock);
        m_target = nullptr;
    }
    Velk::System::CRunGate::CRun run(m_runGate);
    for (CInvokerCommandRecord* record : TakePending()) {
        Execute(*record);
        Finish(record, true);
    }
}

void CWin32ThreadInvokerBase::Clear()
{
    Velk::System::CRunGate::CRun run(m_runGate);
    for (CInvokerCommandRecord* record : TakePending())
        Finish(record, false);
}

bool CInvokerLink::RunPending(WPARAM wParam, LPARAM lParam)
{
    CWin32ThreadInvokerBase* invoker;
    {
        std::lock_guard guard(m_mutex);
        invoker = m_invoker;
        if (!invoker)
            return false;
        ++m_busy;
        m_busyThread = GetCurrentThreadId();
    }
    const bool handled = invoker->RunPending(wParam, lParam);
    {
        std::lock_guard guard(m_mutex);
        if (--m_busy == 0)
            m_busyThread = 0;
    }
    m_idle.notify_all();
    return handled;
}

void CInvokerLink::Cut()
{
    std::unique_lock guard(m_mutex);
    m_invoker = nullptr;
    const DWORD self = GetCurrentThreadId();
    m_idle.wait(guard, [&] { return m_busy == 0 || m_busyThread == self; });
}

HWND CHiddenInvokerWindow::Create(CWin32ThreadInvokerBase* invoker, const char* classSuffix, DWORD style, HWND parent)
{
    Destroy();
    const Velk::Core::CCharString className =
        CWin32WindowClassManager::RegisterFrameworkClass(classSuffix, InvokerWindowProc);
    auto link = std::make_shared<CInvokerLink>(invoker);
    m_window = Velk::System::Win32UTF8::CreateWindowExA(0, className.GetString(), nullptr, style, 0, 0, 0, 0, parent,
                                                        nullptr, CWin32WindowClassManager::GetModuleInstance(), &link);
    if (m_window)
        m_link = std::move(link);
    return m_window;
}

void CHiddenInvokerWindow::Destroy()
{
    if (m_link)
        m_link->Cut();
    if (m_window && IsWindow(m_window)) {
        if (GetWindowThreadProcessId(m_window, nullptr) == GetCurrentThreadId())
            DestroyWindow(m_window);
        else
            PostMessageW(m_window, WM_CLOSE, 0, 0); // its own thread closes it
    }
    m_window = nullptr;
    m_link.reset();
}

CWin32ThreadInvoker::CWin32ThreadInvoker(HWND parent)
{
    SetParentWindow(parent);
}

CWin32ThreadInvoker::~CWin32ThreadInvoker()
{
    m_window.Destroy();
}

void CWin32ThreadInvoker::SetParentWindow(HWND parent)
{
    if (!parent) {
        m_window.Destroy();
        SetWindow(nullptr);
        return;
    }
    if (m_window.GetHandle() && IsWindow(m_window.GetHandle()))
        return;
    SetWindow(m_window.Create(this, "::_Velk_GUI_ThreadInvokerWindow64_", WS_DISABLED, parent));
}

CMainThreadInvoker::~CMainThreadInvoker()
{
    m_window.Destroy();
}

void CMainThreadInvoker::ResetOnCurrentThread()
{
    if (!IsCurrentThread())
        m_window.Destroy();
    if (m_window.GetHandle() && IsWindow(m_window.GetHandle()))
        return;
    HWND window = m_window.Create(this, "::_Velk_GUI_MainThreadInvokerWindow_", 0, HWND_MESSAGE);
    Flush();
    SetWindow(window);
}

bool CMainThreadInvoker::HasWindow()
{
    return GetWindow() != nullptr;
}

} // namespace Velk::GUI
