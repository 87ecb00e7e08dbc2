#pragma once

#include "core/system/CMTEventProvider.h"
#include "core/system/HeldLocks.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace Velk::Audio::Plugin {

// The one door through which a plug-in instance calls its host. Every event
// a host may listen to (parameters and values, state changed, size, opacity,
// a failed skin load, presets, control settings and MIDI messages, the
// model's changes) is a provider gated here, so no path of ours can tell the
// host around it:
// - it is never passed holding a lock of ours (builds with assertions stop
//   with a message when one is held); what is told inside a CTellAfter scope
//   (a turn, a lock) is noted and told, in order, once the scope has ended;
// - Cut (delete) shuts it and waits for calls into the host under way on
//   other threads;
// - delete while a thread is inside a call of ours (CCall, or a
//   notification passing here) waits for that call to leave; delete from
//   inside one on its own thread finishes as the outermost of them returns:
//   nothing of ours runs on a destroyed plug-in, delete waits only for our
//   own code (after Cut no call of ours reaches the host), and once it
//   returns nothing of the plug-in runs again.
// Made shared: a call under way keeps it while its owner goes.
class CHostDoor : public Velk::System::INotifyGate, public std::enable_shared_from_this<CHostDoor>
{
public:
    static std::shared_ptr<CHostDoor> Create();
    ~CHostDoor() override;
    CHostDoor(const CHostDoor&) = delete;
    CHostDoor& operator=(const CHostDoor&) = delete;

    // Gates `events` (a CMTEventProvider; anything else is left as it is).
    // Before other threads use it.
    void Gate(Velk::Core::IEventProvider& events);

    // INotifyGate
    bool EnterNotify(Velk::System::CMTEventProvider& provider) override;
    void LeaveNotify() override;

    // Delete was called: nothing passes from now on; a call under way on
    // another thread is waited for (it holds no lock of ours).
    void Cut();
    bool IsCut() const { return m_cut.load(); }
    // The calling thread is inside a call of ours: `finish` runs as its
    // outermost one returns, once no other thread is inside one (true).
    // False: none on this thread.
    bool FinishAfterOutermostCall(std::function<void()> finish);
    // Returns once no thread is inside a call of ours (the caller is in none).
    void WaitForCalls();
    // Whether the calling thread is inside a call of ours through this door.
    bool IsInCallOnThisThread() const;

    // One of our entry points, for its length on the calling thread.
    class CCall
    {
    public:
        explicit CCall(CHostDoor& door);
        ~CCall();
        CCall(const CCall&) = delete;
        CCall& operator=(const CCall&) = delete;

    private:
        std::shared_ptr<CHostDoor> m_door;
    };

    // While one lives on a thread, what that thread tells a host (through any
    // door) is noted, and told in order when the outermost one ends: declare
    // it before the lock or turn it covers.
    class CTellAfter
    {
    public:
        CTellAfter();
        ~CTellAfter();
        CTellAfter(const CTellAfter&) = delete;
        CTellAfter& operator=(const CTellAfter&) = delete;
    };

private:
    CHostDoor() = default;
    void EnterCall();
    void LeaveCall();

    std::atomic<bool> m_cut {false};
    // Taken inside the door only, never across a call.
    Velk::System::TMutex<Velk::System::ELockKind::HostDoor> m_lock;
    // A host's listener or an outermost call of ours has returned.
    Velk::System::CMarkedCondition m_left;
    // The threads inside a host's listener now, one element per call.
    std::vector<std::thread::id> m_telling;
    // Threads inside an outermost call of ours now.
    int m_threadsInCalls = 0;
    // What a delete made inside a call left to do, and its thread.
    std::function<void()> m_finish;
    std::thread::id m_finishOn;
};

} // namespace Velk::Audio::Plugin
