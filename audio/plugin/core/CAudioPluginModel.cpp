#include "audio/plugin/core/CAudioPluginModel.h"

#include "appengine/model/CSkinModel.h"
#include "audio/plugin/core/CHostDoor.h"
#include "audio/plugin/gui/publishing/PluginModelPublishing.h"
#include "core/system/CRunGate.h"
#include "core/system/IThreadInvoker.h"
#include "core/system/ITimerProvider.h"

#include <unordered_map>

namespace Velk::Audio::Plugin {

// One of the model's commands run in the model's turn, counted among the
// model's runs: none starts once the model is going, and the model's end
// waits for those under way on other threads (a timer's, an invoker's), so
// that nothing of it runs after it is gone. Touches nothing of its own after
// the command: the command may take its timer off (and this run with it).
class CAudioPluginModel::CTurnRun : public Velk::Core::ICommand
{
public:
    CTurnRun(CAudioPluginModel& owner, Velk::Core::ICommand* command, bool owned)
        : m_owner(owner)
        , m_runs(owner.m_runs)
        , m_command(command)
        , m_owned(owned)
    {
    }
    ~CTurnRun() override
    {
        if (m_owned)
            delete m_command;
    }
    CTurnRun(const CTurnRun&) = delete;
    CTurnRun& operator=(const CTurnRun&) = delete;

    void Execute() override
    {
        const std::shared_ptr<Velk::System::CRunsUnderWay> runs = m_runs;
        const Velk::System::CRunsUnderWay::CRun run(*runs);
        if (run)
            Run(m_owner.m_turn, m_command);
    }
    // A refused post leaves an owned command with its caller.
    void Disown() { m_owned = false; }

    static void Run(CTurnLock& turn, Velk::Core::ICommand* command)
    {
        const CHostDoor::CTellAfter told;
        const std::lock_guard<CTurnLock> hold(turn);
        command->Execute();
    }

private:
    CAudioPluginModel& m_owner;
    const std::shared_ptr<Velk::System::CRunsUnderWay> m_runs;
    Velk::Core::ICommand* m_command;
    bool m_owned;
};

// The timers of one load's model, each run in the turn.
class CAudioPluginModel::CTurnTimers : public Velk::System::ITimerProvider
{
public:
    CTurnTimers(CAudioPluginModel& owner, Velk::System::ITimerProvider& timers)
        : m_owner(owner)
        , m_timers(timers)
    {
    }
    ~CTurnTimers() override
    {
        for (auto& [command, run] : m_runs)
            m_timers.RemoveTimer(run, true);
    }
    CTurnTimers(const CTurnTimers&) = delete;
    CTurnTimers& operator=(const CTurnTimers&) = delete;

    void AddTimer(int periodMs, Velk::Core::ICommand* command) override
    {
        Velk::Core::ICommand* run = nullptr;
        {
            const std::lock_guard hold(m_lock);
            Velk::Core::ICommand*& known = m_runs[command];
            if (!known)
                known = new CTurnRun(m_owner, command, false);
            run = known;
        }
        m_timers.AddTimer(periodMs, run);
    }
    void RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand) override
    {
        Velk::Core::ICommand* run = nullptr;
        {
            const std::lock_guard hold(m_lock);
            if (auto found = m_runs.find(command); found != m_runs.end()) {
                run = found->second;
                m_runs.erase(found);
            }
        }
        if (run)
            m_timers.RemoveTimer(run, true);
        if (deleteCommand)
            delete command;
    }

private:
    CAudioPluginModel& m_owner;
    Velk::System::ITimerProvider& m_timers;
    Velk::System::TMutex<Velk::System::ELockKind::CommandQueue> m_lock;
    std::unordered_map<Velk::Core::ICommand*, Velk::Core::ICommand*> m_runs;
};

// The model's invoker: each command runs in the turn. An invoker that runs
// commands on the caller's thread at once (under a lock of its own) runs
// them in the caller's turn, taken first, so the turn always comes before
// that lock; what they tell is told once both are let go.
class CAudioPluginModel::CTurnInvoker : public Velk::System::IThreadInvoker
{
public:
    explicit CTurnInvoker(CAudioPluginModel& owner) : m_owner(owner) {}
    CTurnInvoker(const CTurnInvoker&) = delete;
    CTurnInvoker& operator=(const CTurnInvoker&) = delete;

    void SetInvoker(Velk::System::IThreadInvoker* invoker) { m_invoker = invoker; }
    Velk::System::IThreadInvoker* GetInvoker() const { return m_invoker; }

    bool Invoke(Velk::Core::ICommand* command, bool owned) override
    {
        auto* run = new CTurnRun(m_owner, command, owned);
        const CHostDoor::CTellAfter told;
        std::unique_lock<CTurnLock> turn(m_owner.m_turn, std::defer_lock);
        if (m_invoker->IsInvokerThread())
            turn.lock();
        return m_invoker->Invoke(run, true);
    }
    bool Post(Velk::Core::ICommand* command, bool owned) override
    {
        auto* run = new CTurnRun(m_owner, command, owned);
        const CHostDoor::CTellAfter told;
        std::unique_lock<CTurnLock> turn(m_owner.m_turn, std::defer_lock);
        if (m_invoker->IsInvokerThread())
            turn.lock();
        if (m_invoker->Post(run, true))
            return true;
        run->Disown();
        delete run;
        return false;
    }
    bool IsInvokerThread() override { return m_invoker->IsInvokerThread(); }

private:
    CAudioPluginModel& m_owner;
    Velk::System::IThreadInvoker* m_invoker = nullptr;
};

CAudioPluginModel::CAudioPluginModel(const IPluginGUIConnections& connections, Velk::System::ITimerProvider* timers,
                                     Velk::System::IThreadInvoker* invoker, const char* name)
    : m_connections(connections)
    , m_timers(timers)
    , m_invoker(invoker)
    , m_name(name ? name : "")
    , m_notifyA(this, &CAudioPluginModel::NotifyA)
    , m_notifyB(this, &CAudioPluginModel::NotifyB)
    , m_load(this, &CAudioPluginModel::RunLoad)
    , m_republish(this, &CAudioPluginModel::Republish)
    , m_runs(std::make_shared<Velk::System::CRunsUnderWay>())
    , m_turnInvoker(std::make_unique<CTurnInvoker>(*this))
{
    m_turnInvoker->SetInvoker(invoker);
}

CAudioPluginModel::~CAudioPluginModel()
{
    // A run under way on another thread (a timer's, an invoker's) is waited
    // for; one posted that comes later does nothing.
    m_runs->Close();
    const std::lock_guard<CTurnLock> turn(m_turn);
    if (m_model) {
        m_model->GetPersistentChangeEvent().RemoveListener(&m_republish);
        m_model->Clear();
    }
    m_model.reset();
    m_turnTimers.reset();
}

void CAudioPluginModel::SetThreads(Velk::System::ITimerProvider* timers, Velk::System::IThreadInvoker* invoker)
{
    m_timers = timers;
    m_invoker = invoker;
    m_turnInvoker->SetInvoker(invoker);
}

bool CAudioPluginModel::Load(const char* path)
{
    if (!path || !m_invoker)
        return false;
    m_path = path;
    return m_turnInvoker->Post(&m_load, false);
}

const Velk::AppEngine::ISkinModel* CAudioPluginModel::GetModel() const
{
    return m_model.get();
}

Velk::AppEngine::ISkinModel* CAudioPluginModel::GetModel()
{
    return m_model.get();
}

bool CAudioPluginModel::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    std::shared_ptr<const Velk::AppEngine::CModelState> published;
    {
        const std::lock_guard<CStateLock> hold(m_stateLock);
        published = m_published;
    }
    if (!published)
        return Velk::AppEngine::CModelState().SerializeTo(stream);
    const std::lock_guard writing(m_writing);
    return published->SerializeTo(stream);
}

bool CAudioPluginModel::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    const std::function<void()> apply = StageState(stream);
    if (!apply)
        return false;
    apply();
    return true;
}

std::function<void()> CAudioPluginModel::StageState(const Velk::Serialization::IReadDataStream& stream)
{
    return StageStateForSaves(stream).apply;
}

CAudioPluginModel::SStaged CAudioPluginModel::StageStateForSaves(const Velk::Serialization::IReadDataStream& stream)
{
    auto state = std::make_shared<std::unique_ptr<Velk::AppEngine::CModelState>>(
        std::make_unique<Velk::AppEngine::CModelState>());
    if (!(*state)->DeSerializeFrom(stream))
        return {};
    // Applying may change the state it is given: saves keep their own copy.
    auto published = std::make_shared<const Velk::AppEngine::CModelState>(**state);
    return {[this, state, published] { ApplyState(std::move(*state), published); }, published};
}

void CAudioPluginModel::ApplyState(std::unique_ptr<Velk::AppEngine::CModelState> state,
                                   std::shared_ptr<const Velk::AppEngine::CModelState> published)
{
    if (!state)
        return;
    // In the model's turn: its timers wait, and its links act on the
    // restore here (they set the core's values), told once the turn is let
    // go, so neither a save nor this restore waits for a host's callback.
    const CHostDoor::CTellAfter told;
    const std::lock_guard<CTurnLock> turn(m_turn);
    {
        const std::lock_guard<CStateLock> hold(m_stateLock);
        // Saves give the restore at once.
        m_published = std::move(published);
        if (!m_model) {
            m_pendingState = std::move(state);
            return;
        }
    }
    m_applying = std::this_thread::get_id();
    m_model->ApplyState(*state);
    m_applying = std::thread::id();
}

void CAudioPluginModel::Republish()
{
    // Inside ApplyState on this thread: the restore is published already.
    if (m_applying.load() == std::this_thread::get_id())
        return;
    auto state = std::make_shared<Velk::AppEngine::CModelState>();
    const std::lock_guard<CStateLock> hold(m_stateLock);
    if (!m_model)
        return;
    m_model->CaptureState(*state, nullptr, false);
    m_published = std::move(state);
}

void CAudioPluginModel::RunLoad()
{
    const CHostDoor::CTellAfter told;
    const std::lock_guard<CTurnLock> turn(m_turn);
    m_log.Clear();
    auto timers = m_timers ? std::make_unique<CTurnTimers>(*this, *m_timers) : nullptr;
    auto model = std::make_unique<Velk::AppEngine::CSkinModel>(
        timers.get(), m_turnInvoker->GetInvoker() ? m_turnInvoker.get() : nullptr, nullptr, &m_log);
    LoadPluginModelFile(m_path.c_str(), *model, m_connections, &m_log, &m_notifyA, &m_notifyB, nullptr, nullptr,
                        nullptr);
    if (m_log.CountMessages(0) > 0) {
        model->Clear();
        return;
    }
    // The file's MODEL id names it; the core's holder is known by its own name.
    model->SetName(m_name.c_str());
    std::unique_ptr<Velk::AppEngine::CSkinModel> previous;
    {
        const std::lock_guard<CStateLock> hold(m_stateLock);
        if (m_model) {
            m_model->GetPersistentChangeEvent().RemoveListener(&m_republish);
            m_model->Clear();
        }
        previous = std::move(m_model);
        m_model = std::move(model);
        if (m_pendingState) {
            m_model->ApplyState(*m_pendingState);
            m_pendingState.reset();
        }
        m_model->GetPersistentChangeEvent().AddListener(&m_republish);
    }
    // The previous model's timers go after it.
    previous.reset();
    m_turnTimers = std::move(timers);
    // What the model holds now is what saves give (on its own thread).
    Republish();
}

} // namespace Velk::Audio::Plugin
