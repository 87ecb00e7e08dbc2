#include "audio/plugin/core/CAudioPluginModel.h"

#include "appengine/model/CSkinModel.h"
#include "audio/plugin/core/CHostDoor.h"
#include "audio/plugin/gui/publishing/PluginModelPublishing.h"
#include "core/system/IThreadInvoker.h"

namespace Velk::Audio::Plugin {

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
{
}

CAudioPluginModel::~CAudioPluginModel()
{
    if (m_model) {
        m_model->GetPersistentChangeEvent().RemoveListener(&m_republish);
        m_model->Clear();
    }
}

bool CAudioPluginModel::Load(const char* path)
{
    if (!path || !m_invoker)
        return false;
    m_path = path;
    return m_invoker->Post(&m_load, false);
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
    auto state = std::make_shared<std::unique_ptr<Velk::AppEngine::CModelState>>(
        std::make_unique<Velk::AppEngine::CModelState>());
    if (!(*state)->DeSerializeFrom(stream))
        return {};
    return [this, state] { ApplyState(std::move(*state)); };
}

void CAudioPluginModel::ApplyState(std::unique_ptr<Velk::AppEngine::CModelState> state)
{
    if (!state)
        return;
    // The model's links set the core's values (a restore that turns a link
    // on sets the linked value): the host hears of them once the lock is let
    // go, so a save never waits for a host's callback.
    const CHostDoor::CTellAfter told;
    const std::lock_guard<CStateLock> hold(m_stateLock);
    // Saves give the restore at once.
    m_published = std::make_shared<const Velk::AppEngine::CModelState>(*state);
    if (m_model) {
        m_applying = std::this_thread::get_id();
        m_model->ApplyState(*state);
        m_applying = std::thread::id();
    } else {
        m_pendingState = std::move(state);
    }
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
    m_log.Clear();
    auto model = std::make_unique<Velk::AppEngine::CSkinModel>(m_timers, m_invoker, nullptr, &m_log);
    LoadPluginModelFile(m_path.c_str(), *model, m_connections, &m_log, &m_notifyA, &m_notifyB, nullptr, nullptr,
                        nullptr);
    if (m_log.CountMessages(0) > 0) {
        model->Clear();
        return;
    }
    // The file's MODEL id names it; the core's holder is known by its own name.
    model->SetName(m_name.c_str());
    {
        const CHostDoor::CTellAfter told;
        const std::lock_guard<CStateLock> hold(m_stateLock);
        if (m_model) {
            m_model->GetPersistentChangeEvent().RemoveListener(&m_republish);
            m_model->Clear();
        }
        m_model = std::move(model);
        if (m_pendingState) {
            m_model->ApplyState(*m_pendingState);
            m_pendingState.reset();
        }
        m_model->GetPersistentChangeEvent().AddListener(&m_republish);
    }
    // What the model holds now is what saves give (on its own thread).
    Republish();
}

} // namespace Velk::Audio::Plugin
