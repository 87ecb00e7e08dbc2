#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "audio/pluginhost/gui/CFollowedObjects.h"
#include "audio/pluginhost/gui/HostedPluginAccess.h"
#include "core/events/TCommand.h"
#include "datamodel/actions/CPostGuard.h"

#include <string>

namespace Velk::System {
class IThreadInvoker;
}

namespace Velk::Audio::PluginHost {

// "PluginHost::LoadPluginPreset": loads the preset file named by a string
// into the plug-in held in a custom property, and can keep that string equal
// to the plug-in's current preset file. Only plug-ins with a presets manager
// (the framework's own) take presets this way.
class CLoadPluginPresetAction : public Velk::AppEngine::CBaseCustomAction
{
public:
    CLoadPluginPresetAction(std::string propertyId, std::string pathStringId, bool syncPath);
    ~CLoadPluginPresetAction() override;

    bool Connect(Velk::AppEngine::IAppModelConnect& registry) override;
    void Disconnect() override;
    void Execute() override;

    bool IsSyncPath() const { return m_syncPath; }

private:
    void OnPropertyChanged();
    void OnPresetsChanged();
    void UpdatePath();
    void ReleaseHolder();

    std::string m_propertyId;
    std::string m_pathStringId;
    bool m_syncPath;
    const HostedPlugin::Faces::IConstCustom* m_property = nullptr;
    HostedPlugin::Faces::IString* m_path = nullptr;
    Velk::System::IThreadInvoker* m_invoker = nullptr;
    CPluginHolder* m_holder = nullptr;
    Velk::Core::TCommand<CLoadPluginPresetAction> m_propertyHandler {this, &CLoadPluginPresetAction::OnPropertyChanged};
    Velk::Core::TCommand<CLoadPluginPresetAction> m_presetsHandler {this, &CLoadPluginPresetAction::OnPresetsChanged};
    CFollowedObjects m_followed;
    // Last: a posted path update is withdrawn when the action dies.
    Velk::DataModel::Objects::CPostGuard m_posted;
};

} // namespace Velk::Audio::PluginHost
