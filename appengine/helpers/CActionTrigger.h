#pragma once

#include "core/events/ICommand.h"
#include "datamodel/links/IDisconnect.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Velk::Core {
class IEventProvider;
class ICapture;
class IMessageLog;
template <class T>
class TIConstValue;
} // namespace Velk::Core

namespace Velk::System {
class IThreadInvoker;
}

namespace Velk::DataModel::Objects {
class IConstAction;
}

namespace Velk::Runtime {
class IConstDynamicObjectsDictionary;
class IDynamicObject;
} // namespace Velk::Runtime

namespace Velk::AppEngine {

class CIdentifierWatch;
class CRunBudget;

// Runs an action whenever an event fires: while paused it only remembers
// that a trigger came (one run on resume), a condition of exactly 0 stops
// it, and a capture in progress on the capture target is held open (one
// more nested capture) until the action has run. In asynchronous mode the
// run is posted to the model's thread invoker. Its flags and its count of
// open captures are kept under one lock, so that every capture it begins is
// ended exactly once, whichever thread runs the action; a run posted before
// the trigger went does nothing.
class CActionTrigger : public virtual Velk::DataModel::IDisconnectAndPause, public virtual Velk::Core::ICommand
{
public:
    // Neither is owned; both may be null.
    CActionTrigger(Velk::System::IThreadInvoker* threadInvoker, Velk::Core::ICapture* captureTarget);
    ~CActionTrigger() override;
    CActionTrigger(const CActionTrigger&) = delete;
    CActionTrigger& operator=(const CActionTrigger&) = delete;

    // The event fired.
    void Execute() override;
    // Resuming with a trigger pending runs Execute once.
    void Pause(bool paused) override;
    // Leaves the event, forgets the action and ends every open capture.
    void Disconnect() override;

    // Connect members (the link commands call them). The action is not
    // owned; listening moves from the previous event to the new one.
    void SetAction(Velk::Core::ICommand* action);
    void ConnectAction(Velk::DataModel::Objects::IConstAction* action);
    void ConnectEvent(Velk::Core::IEventProvider* provider);
    void SetCondition(const Velk::Core::TIConstValue<double>* condition);
    void SetAsynchronous(bool asynchronous);
    // Follows the model's objects (not owned) from the first connection of
    // the action or the event until the trigger disconnects: the action and
    // the event of these identifiers (empty: not followed) are let go when
    // their entries go (a collection item, a sub-skin) and taken again when
    // an entry of the name comes back.
    void FollowObjects(const Velk::Runtime::IConstDynamicObjectsDictionary* objects, const char* actionId,
                       const char* eventId);
    // Where a run skipped for the thread's turn budget is told (not owned;
    // the model's own log, which outlives the trigger).
    void SetMessageLog(Velk::Core::IMessageLog* log) { m_log = log; }
    // The run budget of the skin window the trigger belongs to; set before
    // the trigger is connected. Without one, runs are never cut.
    void SetRunBudget(std::shared_ptr<CRunBudget> budget) { m_runBudget = std::move(budget); }

    bool IsPaused() const;
    bool IsPending() const;
    int GetOpenCaptures() const;

private:
    struct SShared;
    class CRunCommand;

    void Run(bool heldCapture, unsigned generation, uint64_t userInput);
    // Runs the action within its window's run budget: as the skin's own
    // work, or (userInput not 0) within the allowance of that input.
    void RunAction(Velk::Core::ICommand& action, uint64_t userInput);
    void BeginHeldCapture();
    void EndHeldCapture();
    void OnObjectChanged(const std::string& identifier, Velk::Runtime::IDynamicObject* object);
    void StartWatch();

    std::shared_ptr<SShared> m_shared;
    Velk::Core::IEventProvider* m_eventProvider = nullptr;
    Velk::Core::ICommand* m_action = nullptr;
    bool m_paused = false;
    bool m_pending = false;
    bool m_asynchronous = false;
    Velk::System::IThreadInvoker* m_threadInvoker;
    const Velk::Core::TIConstValue<double>* m_condition = nullptr;
    Velk::Core::ICapture* m_captureTarget;
    int m_openCaptures = 0;
    unsigned m_generation = 0;
    Velk::Core::IMessageLog* m_log = nullptr;
    const Velk::Runtime::IConstDynamicObjectsDictionary* m_objects = nullptr;
    std::unique_ptr<CIdentifierWatch> m_watch;
    std::string m_actionId;
    std::string m_eventId;
    std::shared_ptr<CRunBudget> m_runBudget;
};

} // namespace Velk::AppEngine
