#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "audio/pluginhost/gui/CFollowedObjects.h"
#include "audio/pluginhost/gui/HostedPluginAccess.h"
#include "core/events/TCommand.h"

#include <string>

namespace Velk::Audio::PluginHost {

// "PluginHost::ListPluginParameters": writes the hosted plug-in's parameter
// names into a string, ";" between names (a ";" inside a name becomes " ").
class CListPluginParametersAction : public Velk::AppEngine::CBaseCustomAction
{
public:
    CListPluginParametersAction(std::string propertyId, std::string listStringId, bool sync);
    ~CListPluginParametersAction() override;

    bool Connect(Velk::AppEngine::IAppModelConnect& registry) override;
    void Disconnect() override;
    void Execute() override;

    bool IsSync() const { return m_sync; }

private:
    void OnPropertyChanged();

    std::string m_propertyId;
    std::string m_listStringId;
    bool m_sync;
    const HostedPlugin::Faces::IConstCustom* m_property = nullptr;
    HostedPlugin::Faces::IString* m_list = nullptr;
    Velk::Core::TCommand<CListPluginParametersAction> m_propertyHandler {this,
                                                                         &CListPluginParametersAction::OnPropertyChanged};
    // Last: stopped before the handler goes.
    CFollowedObjects m_followed;
};

} // namespace Velk::Audio::PluginHost
