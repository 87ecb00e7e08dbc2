#include "appengine/helpers/CActionTrigger.h"

#include "appengine/access/CRunBudget.h"
#include "appengine/helpers/CIdentifierWatch.h"
#include "core/system/HeldLocks.h"
#include "datamodel/actions/CModelRunScope.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "core/serialization/IMessageLog.h"

#include "core/events/IEventProvider.h"
#include "core/system/IThreadInvoker.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/capture/ICapture.h"
#include "datamodel/capture/TIValue.h"
#include "platform/win32/UserActivation.h"

namespace Velk::AppEngine {

// What a posted run shares with its trigger: the trigger's lock, and the
// trigger itself until it goes.
struct CActionTrigger::SShared
{
    Velk::System::TRecursiveMutex<Velk::System::ELockKind::ActionTrigger> mutex;
    CActionTrigger* trigger = nullptr;
};

class CActionTrigger::CRunCommand : public Velk::Core::ICommand
{
public:
    CRunCommand(std::shared_ptr<SShared> shared, bool heldCapture, unsigned generation)
        : m_shared(std::move(shared))
        , m_heldCapture(heldCapture)
        , m_generation(generation)
        , m_userInput(Velk::Platform::GetUserInputId())
    {
    }
    void Execute() override
    {
        // A run the user's input posted still answers that input, within its
        // allowance; it runs as no input of the user, so that what it posts
        // is the skin's own work.
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->trigger)
            m_shared->trigger->Run(m_heldCapture, m_generation, m_userInput);
    }

private:
    std::shared_ptr<SShared> m_shared;
    bool m_heldCapture;
    unsigned m_generation;
    uint64_t m_userInput;
};

CActionTrigger::CActionTrigger(Velk::System::IThreadInvoker* threadInvoker, Velk::Core::ICapture* captureTarget)
    : m_shared(std::make_shared<SShared>())
    , m_threadInvoker(threadInvoker)
    , m_captureTarget(captureTarget)
{
    m_shared->trigger = this;
}

CActionTrigger::~CActionTrigger()
{
    Disconnect();
    std::lock_guard lock(m_shared->mutex);
    m_shared->trigger = nullptr;
}

void CActionTrigger::BeginHeldCapture()
{
    m_captureTarget->BeginCapture();
    ++m_openCaptures;
}

void CActionTrigger::EndHeldCapture()
{
    if (m_openCaptures <= 0)
        return;
    --m_openCaptures;
    if (m_captureTarget)
        m_captureTarget->EndCapture();
}

void CActionTrigger::Execute()
{
    const Velk::DataModel::Objects::CModelRunScope running;
    Velk::Core::ICommand* action = nullptr;
    bool held = false;
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_paused) {
            m_pending = true;
            return;
        }
        // Exactly 0 stops the trigger; any other value, NaN included, runs it.
        if (m_condition && m_condition->GetValue() == 0.0)
            return;
        held = m_captureTarget && m_captureTarget->IsCaptured();
        if (held)
            BeginHeldCapture();
        if (m_asynchronous && m_threadInvoker) {
            auto* run = new CRunCommand(m_shared, held, m_generation);
            if (!m_threadInvoker->Post(run, true)) {
                delete run;
                if (held)
                    EndHeldCapture();
            }
            return;
        }
        action = m_action;
    }
    // The action runs outside the lock: it may fire this trigger again.
    if (action)
        RunAction(*action, Velk::Platform::GetUserInputId());
    if (!held)
        return;
    std::lock_guard lock(m_shared->mutex);
    EndHeldCapture();
}

void CActionTrigger::Run(bool heldCapture, unsigned generation, uint64_t userInput)
{
    const Velk::DataModel::Objects::CModelRunScope running;
    // Called with the shared lock held, on the invoker's thread. A capture
    // held for this run is ended here and nowhere else (unless Disconnect
    // ended every open capture first).
    if (m_paused) {
        // Resuming runs it again, holding a capture of its own.
        m_pending = true;
    } else if (m_action) {
        RunAction(*m_action, userInput);
    }
    if (heldCapture && generation == m_generation)
        EndHeldCapture();
}

void CActionTrigger::RunAction(Velk::Core::ICommand& action, uint64_t userInput)
{
    // Kept for the run: the trigger may go while its action runs.
    const std::shared_ptr<CRunBudget> budget = m_runBudget;
    if (!budget) {
        action.Execute();
        return;
    }
    if (budget->IsSpent(userInput)) {
        // Named by its event and action (a trigger's script has no name).
        const std::string what = (m_eventId.empty() ? std::string("a trigger") : "the trigger on '" + m_eventId + "'") +
                                 " did not run " + (m_actionId.empty() ? "its action" : "'" + m_actionId + "'");
        const std::string report = budget->TakeCutReport(userInput, what);
        if (!report.empty() && m_log)
            m_log->Log(0, report.c_str(), 0);
        return;
    }
    const CRunBudget::CRun run(*budget, userInput);
    action.Execute();
}

void CActionTrigger::Pause(bool paused)
{
    bool runNow = false;
    {
        std::lock_guard lock(m_shared->mutex);
        if (paused == m_paused)
            return;
        m_paused = paused;
        if (!paused && m_pending) {
            m_pending = false;
            runNow = true;
        }
    }
    if (runNow)
        Execute();
}

void CActionTrigger::Disconnect()
{
    std::lock_guard lock(m_shared->mutex);
    m_watch.reset();
    if (m_eventProvider)
        m_eventProvider->RemoveListener(static_cast<Velk::Core::ICommand*>(this));
    m_eventProvider = nullptr;
    m_action = nullptr;
    while (m_openCaptures > 0)
        EndHeldCapture();
    // Runs still queued no longer own a capture.
    ++m_generation;
}

void CActionTrigger::SetAction(Velk::Core::ICommand* action)
{
    std::lock_guard lock(m_shared->mutex);
    m_action = action;
}

void CActionTrigger::ConnectAction(Velk::DataModel::Objects::IConstAction* action)
{
    std::lock_guard lock(m_shared->mutex);
    StartWatch();
    SetAction(action);
}

void CActionTrigger::ConnectEvent(Velk::Core::IEventProvider* provider)
{
    std::lock_guard lock(m_shared->mutex);
    StartWatch();
    if (provider == m_eventProvider)
        return;
    if (m_eventProvider)
        m_eventProvider->RemoveListener(static_cast<Velk::Core::ICommand*>(this));
    m_eventProvider = provider;
    if (m_eventProvider)
        m_eventProvider->AddListener(static_cast<Velk::Core::ICommand*>(this));
}

void CActionTrigger::FollowObjects(const Velk::Runtime::IConstDynamicObjectsDictionary* objects, const char* actionId,
                                   const char* eventId)
{
    std::lock_guard lock(m_shared->mutex);
    m_actionId = actionId ? actionId : "";
    m_eventId = eventId ? eventId : "";
    m_watch.reset();
    m_objects = objects;
}

void CActionTrigger::StartWatch()
{
    // Called with the lock held; started at the link, not for every object
    // the load adds before it.
    if (m_watch || !m_objects)
        return;
    m_watch = std::make_unique<CIdentifierWatch>(*m_objects, std::vector<std::string> {m_actionId, m_eventId},
                                                 [this](const std::string& identifier,
                                                        Velk::Runtime::IDynamicObject* object) {
                                                     OnObjectChanged(identifier, object);
                                                 });
}

void CActionTrigger::OnObjectChanged(const std::string& identifier, Velk::Runtime::IDynamicObject* object)
{
    // Told while a leaving object still lives: its event is left here.
    if (identifier == m_eventId)
        ConnectEvent(object ? static_cast<Velk::Core::IEventProvider*>(
                                  object->GetInterface(Velk::Runtime::ModelInterfaceIds::kEventProvider))
                            : nullptr);
    if (identifier == m_actionId)
        ConnectAction(object ? static_cast<Velk::DataModel::Objects::IConstAction*>(
                                   object->GetInterface(Velk::Runtime::ModelInterfaceIds::kConstAction))
                             : nullptr);
}

void CActionTrigger::SetCondition(const Velk::Core::TIConstValue<double>* condition)
{
    std::lock_guard lock(m_shared->mutex);
    m_condition = condition;
}

void CActionTrigger::SetAsynchronous(bool asynchronous)
{
    std::lock_guard lock(m_shared->mutex);
    m_asynchronous = asynchronous;
}

bool CActionTrigger::IsPaused() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_paused;
}

bool CActionTrigger::IsPending() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_pending;
}

int CActionTrigger::GetOpenCaptures() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_openCaptures;
}

} // namespace Velk::AppEngine
