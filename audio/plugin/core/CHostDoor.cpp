#include "audio/plugin/core/CHostDoor.h"

#include "core/system/HeldLocks.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Velk::Audio::Plugin {

namespace {

// This thread's calls of ours, per door (a thread is rarely inside more than
// a few plug-ins at once; beyond the table, calls are not counted).
struct SCallDepth
{
    const CHostDoor* door;
    int depth;
};
thread_local std::array<SCallDepth, 8> t_calls {};
thread_local size_t t_callCount = 0;

SCallDepth* FindCall(const CHostDoor* door)
{
    for (size_t i = 0; i < t_callCount; ++i)
        if (t_calls[i].door == door)
            return &t_calls[i];
    return nullptr;
}

// What this thread tells later (see CTellAfter).
struct SDeferred
{
    std::weak_ptr<CHostDoor> door;
    Velk::System::CMTEventProvider* provider;
};
thread_local int t_tellAfterDepth = 0;
thread_local std::vector<SDeferred> t_deferred;

} // namespace

std::shared_ptr<CHostDoor> CHostDoor::Create()
{
    return std::shared_ptr<CHostDoor>(new CHostDoor());
}

CHostDoor::~CHostDoor() = default;

void CHostDoor::Gate(Velk::Core::IEventProvider& events)
{
    if (auto* shared = dynamic_cast<Velk::System::CMTEventProvider*>(&events))
        shared->SetGate(this);
}

bool CHostDoor::EnterNotify(Velk::System::CMTEventProvider& provider)
{
    if (m_cut)
        return false;
    if (t_tellAfterDepth > 0) {
        const bool noted = std::any_of(t_deferred.begin(), t_deferred.end(),
                                       [&provider](const SDeferred& d) { return d.provider == &provider; });
        if (!noted)
            t_deferred.push_back({weak_from_this(), &provider});
        return false;
    }
    Velk::System::CheckNoMarkedLockHeld("a call into the host");
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (m_cut)
            return false;
        m_telling.push_back(std::this_thread::get_id());
    }
    EnterCall();
    return true;
}

void CHostDoor::LeaveNotify()
{
    // The door stays while its owner may go in LeaveCall.
    const std::shared_ptr<CHostDoor> keep = shared_from_this();
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_telling.erase(std::find(m_telling.begin(), m_telling.end(), std::this_thread::get_id()));
        m_left.notify_all();
    }
    LeaveCall();
}

void CHostDoor::Cut()
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_lock);
    m_cut = true;
    // This thread's own call (delete from inside one) is on its stack.
    m_left.wait(lock, [this, self] {
        return std::all_of(m_telling.begin(), m_telling.end(), [self](std::thread::id id) { return id == self; });
    });
}

bool CHostDoor::IsInCallOnThisThread() const
{
    const SCallDepth* call = FindCall(this);
    return call && call->depth > 0;
}

bool CHostDoor::FinishAfterOutermostCall(std::function<void()> finish)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_threadsInCalls == 0)
        return false;
    m_finish = std::move(finish);
    return true;
}

void CHostDoor::EnterCall()
{
    if (SCallDepth* call = FindCall(this)) {
        ++call->depth;
        return;
    }
    if (t_callCount < t_calls.size()) {
        t_calls[t_callCount++] = {this, 1};
        const std::lock_guard<std::mutex> lock(m_lock);
        ++m_threadsInCalls;
    }
}

void CHostDoor::LeaveCall()
{
    SCallDepth* call = FindCall(this);
    if (!call || --call->depth > 0)
        return;
    *call = t_calls[--t_callCount];
    // The last thread to leave a call of ours finishes a delete made
    // meanwhile: its own, or another thread's, whose code after a call into
    // the host would otherwise touch what that delete destroyed.
    std::function<void()> finish;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (--m_threadsInCalls == 0 && m_finish)
            finish = std::exchange(m_finish, nullptr);
    }
    if (finish)
        finish();
}

CHostDoor::CCall::CCall(CHostDoor& door) : m_door(door.shared_from_this())
{
    m_door->EnterCall();
}

CHostDoor::CCall::~CCall()
{
    m_door->LeaveCall();
}

CHostDoor::CTellAfter::CTellAfter()
{
    ++t_tellAfterDepth;
}

CHostDoor::CTellAfter::~CTellAfter()
{
    if (--t_tellAfterDepth > 0 || t_deferred.empty())
        return;
    // Told in the order noted; what a listener tells meanwhile comes after.
    std::vector<SDeferred> tell;
    tell.swap(t_deferred);
    for (const SDeferred& d : tell) {
        const std::shared_ptr<CHostDoor> door = d.door.lock();
        try {
            if (door && !door->IsCut())
                d.provider->Notify();
        } catch (...) {
            // A listener's failure is its own; the others are still told.
        }
    }
}

} // namespace Velk::Audio::Plugin
