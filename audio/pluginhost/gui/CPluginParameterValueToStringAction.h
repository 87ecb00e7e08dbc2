#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "audio/pluginhost/gui/CFollowedObjects.h"
#include "audio/pluginhost/gui/HostedPluginAccess.h"
#include "core/events/TCommand.h"

#include <string>

namespace Velk::Audio::PluginHost {

// The attributes shared by the two conversions between a hosted
// parameter's text and a skin parameter holding its normalised position.
struct SParameterConversionIds
{
    std::string propertyId;
    std::string indexParamId;
    std::string positionParamId;
    std::string valueStringId;
    bool sync = false;
};

// "PluginHost::PluginParameterPositionToString": the text of the hosted
// parameter (chosen by index) at the position a skin parameter holds.
class CPluginParameterValueToStringAction : public Velk::AppEngine::CBaseCustomAction
{
public:
    explicit CPluginParameterValueToStringAction(SParameterConversionIds ids);
    ~CPluginParameterValueToStringAction() override;

    bool Connect(Velk::AppEngine::IAppModelConnect& registry) override;
    void Disconnect() override;
    void Execute() override;

    const SParameterConversionIds& GetIds() const { return m_ids; }

private:
    void OnWatchedChanged();

    SParameterConversionIds m_ids;
    const HostedPlugin::Faces::IConstCustom* m_property = nullptr;
    const HostedPlugin::Faces::IConstParam* m_index = nullptr;
    const HostedPlugin::Faces::IConstParam* m_position = nullptr;
    HostedPlugin::Faces::IString* m_value = nullptr;
    bool m_busy = false;
    Velk::Core::TCommand<CPluginParameterValueToStringAction> m_syncHandler {
        this, &CPluginParameterValueToStringAction::OnWatchedChanged};
    // Last: stopped before the handlers go.
    CFollowedObjects m_followed;
};

} // namespace Velk::Audio::PluginHost
