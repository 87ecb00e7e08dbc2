#include "audio/plugin/core/CHostDoor.h"

#include "core/system/HeldLocks.h"

#include <algorithm>
#include <utility>

namespace Velk::Audio::Plugin {

namespace {

// This thread's calls of ours, per door. A thread is rarely inside more
// than a few plug-ins at once: the list allocates only when a door is
// entered beyond what it held before, never on the audio path (which makes
// no call of ours).
struct SCallDepth
{
    const CHostDoor* door;
    int depth;
};
thread_local std::vector<SCallDepth> t_calls;

SCallDepth* FindCall(const CHostDoor* door)
{
    for (SCallDepth& call : t_calls)
        if (call.door == door)
            return &call;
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
        const std::lock_guard lock(m_lock);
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
        const std::lock_guard lock(m_lock);
        m_telling.erase(std::find(m_telling.begin(), m_telling.end(), std::this_thread::get_id()));
        m_left.notify_all();
    }
    LeaveCall();
}

void CHostDoor::Cut()
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(m_lock);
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
    if (!IsInCallOnThisThread())
        return false;
    const std::lock_guard lock(m_lock);
    m_finish = std::move(finish);
    m_finishOn = std::this_thread::get_id();
    return true;
}

void CHostDoor::WaitForCalls()
{
    std::unique_lock lock(m_lock);
    m_left.wait(lock, [this] { return m_threadsInCalls == 0; });
}

void CHostDoor::EnterCall()
{
    if (SCallDepth* call = FindCall(this)) {
        ++call->depth;
        return;
    }
    t_calls.push_back({this, 1});
    const std::lock_guard lock(m_lock);
    ++m_threadsInCalls;
}

void CHostDoor::LeaveCall()
{
    SCallDepth* call = FindCall(this);
    if (!call || --call->depth > 0)
        return;
    *call = t_calls.back();
    t_calls.pop_back();
    // A delete made inside this thread's call finishes before that call
    // returns to the host, once the other threads' calls have left (after
    // Cut they run our own code only, never the host's).
    std::function<void()> finish;
    {
        std::unique_lock lock(m_lock);
        --m_threadsInCalls;
        if (m_finish && m_finishOn == std::this_thread::get_id()) {
            m_left.wait(lock, [this] { return m_threadsInCalls == 0; });
            finish = std::exchange(m_finish, nullptr);
        } else if (m_threadsInCalls == 0) {
            m_left.notify_all();
        }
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
