#pragma once

#include "core/events/TCommand.h"
#include "core/serialization/CMemMessageLog.h"
#include "core/system/CMTEventProvider.h"

#include <memory>
#include <string>

namespace Velk::AppEngine {
class CSkinModel;
class ISkinModel;
} // namespace Velk::AppEngine
namespace Velk::System {
class IThreadInvoker;
class ITimerProvider;
} // namespace Velk::System

namespace Velk::Audio::Plugin {

class IPluginGUIConnections;

// The plug-in core's own model, "vantrel", built from the product's model
// file on the invoker's thread. A load that logs an error keeps nothing;
// the previous model goes when a new one is kept. Must be destroyed before
// the objects `connections` hands out.
class CAudioPluginModel
{
public:
    CAudioPluginModel(const IPluginGUIConnections& connections, Velk::System::ITimerProvider* timers,
                      Velk::System::IThreadInvoker* invoker, const char* name = "vantrel");
    ~CAudioPluginModel();
    CAudioPluginModel(const CAudioPluginModel&) = delete;
    CAudioPluginModel& operator=(const CAudioPluginModel&) = delete;

    // Posts the load of `path` to the invoker's thread; false when it could
    // not be posted.
    bool Load(const char* path);
    // The loaded model, or null (before a load, after a failed first load).
    Velk::AppEngine::ISkinModel* GetModel() const;
    // The messages of the last load.
    const Velk::CoreUtilities::CMemMessageLog& GetLoadLog() const { return m_log; }
    // Re-notified when the model's objects change (the file's change commands).
    Velk::Core::IEventProvider& GetChangedEventProviderA() { return m_changedA; }
    Velk::Core::IEventProvider& GetChangedEventProviderB() { return m_changedB; }

private:
    void RunLoad();
    void NotifyA() { m_changedA.Notify(); }
    void NotifyB() { m_changedB.Notify(); }

    const IPluginGUIConnections& m_connections;
    Velk::System::ITimerProvider* m_timers;
    Velk::System::IThreadInvoker* m_invoker;
    std::string m_name;
    std::string m_path;
    Velk::CoreUtilities::CMemMessageLog m_log;
    Velk::System::CMTEventProvider m_changedA, m_changedB;
    Velk::Core::TCommand<CAudioPluginModel> m_notifyA, m_notifyB, m_load;
    std::unique_ptr<Velk::AppEngine::CSkinModel> m_model;
};

} // namespace Velk::Audio::Plugin
