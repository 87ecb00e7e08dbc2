#pragma once

#include "appengine/state/CModelState.h"
#include "audio/plugin/core/IAudioPluginModel.h"
#include "audio/plugin/core/IStagedStatePart.h"
#include "core/events/TCommand.h"
#include "core/serialization/ISerializable.h"
#include "core/serialization/CMemMessageLog.h"
#include "core/system/CMTEventProvider.h"
#include "core/system/HeldLocks.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Velk::AppEngine {
class CSkinModel;
class ISkinModel;
} // namespace Velk::AppEngine
namespace Velk::System {
class CRunsUnderWay;
class IThreadInvoker;
class ITimerProvider;
} // namespace Velk::System

namespace Velk::Audio::Plugin {

class IPluginGUIConnections;

// The plug-in core's own model, "vantrel", built from the product's model
// file on the invoker's thread. A load that logs an error keeps nothing;
// the previous model goes when a new one is kept. Its state is the model's
// ("model" in the plug-in state); a state read before the first load is
// applied by that load. Must be destroyed before the objects `connections`
// hands out.
//
// The model is one thread's at a time: its timers' and its invoker's runs,
// its load and a restore's apply (any host thread) take the model's turn,
// and what they tell the host (a link setting a parameter) is told once the
// turn is let go. So a restore waits for the model's own code at most, never
// for a host's callback, and the model's links act on a restore before it
// returns.
class CAudioPluginModel : public virtual IAudioPluginModel,
                          public virtual Velk::Serialization::ISerializable,
                          public virtual IStagedStatePart
{
public:
    CAudioPluginModel(const IPluginGUIConnections& connections, Velk::System::ITimerProvider* timers,
                      Velk::System::IThreadInvoker* invoker, const char* name = "vantrel");
    ~CAudioPluginModel() override;
    CAudioPluginModel(const CAudioPluginModel&) = delete;
    CAudioPluginModel& operator=(const CAudioPluginModel&) = delete;

    // The threads of later loads (until a load, they may be null).
    void SetThreads(Velk::System::ITimerProvider* timers, Velk::System::IThreadInvoker* invoker);
    // Posts the load of `path` to the invoker's thread; false when it could
    // not be posted.
    bool Load(const char* path);
    // The messages of the last load.
    const Velk::CoreUtilities::CMemMessageLog& GetLoadLog() const { return m_log; }

    // IAudioPluginModel. The model is the loaded one, or null (before a
    // load, after a failed first load); the product has no export models.
    const Velk::AppEngine::ISkinModel* GetModel() const override;
    Velk::AppEngine::ISkinModel* GetModel() override;
    const Velk::AppEngine::ISkinModel* GetExportModelA() const override { return nullptr; }
    Velk::AppEngine::ISkinModel* GetExportModelA() override { return nullptr; }
    const Velk::AppEngine::ISkinModel* GetExportModelB() const override { return nullptr; }
    Velk::AppEngine::ISkinModel* GetExportModelB() override { return nullptr; }
    // Re-notified when the model's objects change (the file's change commands).
    Velk::Core::IEventProvider& GetChangedEventProviderA() override { return m_changedA; }
    Velk::Core::IEventProvider& GetChangedEventProviderB() override { return m_changedB; }

    // ISerializable: the model's persistent values.
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;
    // IStagedStatePart: the state is read into a model state of its own,
    // applied to the model (or kept for the first load) by the answer.
    std::function<void()> StageState(const Velk::Serialization::IReadDataStream& stream) override;
    SStaged StageStateForSaves(const Velk::Serialization::IReadDataStream& stream) override;

private:
    class CTurnRun;
    class CTurnTimers;
    class CTurnInvoker;

    void ApplyState(std::unique_ptr<Velk::AppEngine::CModelState> state,
                    std::shared_ptr<const Velk::AppEngine::CModelState> published);

    void RunLoad();
    // The model's values changed: captured on its thread for saves.
    void Republish();
    void NotifyA() { m_changedA.Notify(); }
    void NotifyB() { m_changedB.Notify(); }

    const IPluginGUIConnections& m_connections;
    Velk::System::ITimerProvider* m_timers;
    Velk::System::IThreadInvoker* m_invoker;
    std::string m_name;
    std::string m_path;
    Velk::CoreUtilities::CMemMessageLog m_log;
    Velk::System::CMTEventProvider m_changedA, m_changedB;
    Velk::Core::TCommand<CAudioPluginModel> m_notifyA, m_notifyB, m_load, m_republish;
    // The model's state is saved and restored on hosts' threads while the
    // load runs on the invoker's: the model's place, the state kept for the
    // first load and the published copy are changed and read under this
    // lock only. A save writes the copy (never the model, whose values
    // belong to the thread that changes them); one save at a time writes it.
    using CStateLock = Velk::System::TMarkedMutex<std::mutex, Velk::System::ELockKind::ModelState>;
    mutable CStateLock m_stateLock;
    mutable Velk::System::TMutex<Velk::System::ELockKind::PluginFiles> m_writing;
    // The model's turn (see above), taken before the state lock; held only
    // for the model's own code, nothing calls out under it.
    using CTurnLock = Velk::System::TMarkedMutex<std::recursive_mutex, Velk::System::ELockKind::ModelState>;
    CTurnLock m_turn;
    // The model's runs (CTurnRun), shared with runs its end may outlive.
    const std::shared_ptr<Velk::System::CRunsUnderWay> m_runs;
    // What the model is given as its invoker and, per load, its timers: runs
    // in the turn. They outlive the model they serve.
    std::unique_ptr<CTurnInvoker> m_turnInvoker;
    std::unique_ptr<CTurnTimers> m_turnTimers;
    std::unique_ptr<Velk::AppEngine::CSkinModel> m_model;
    std::unique_ptr<Velk::AppEngine::CModelState> m_pendingState;
    std::shared_ptr<const Velk::AppEngine::CModelState> m_published;
    // The thread applying a restore publishes the restore itself.
    std::atomic<std::thread::id> m_applying {};
};

} // namespace Velk::Audio::Plugin
