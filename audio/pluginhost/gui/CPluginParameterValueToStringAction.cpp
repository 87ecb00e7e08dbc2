#include "audio/pluginhost/gui/CPluginParameterValueToStringAction.h"

#include "audio/pluginhost/gui/HostingLookups.h"

namespace Velk::Audio::PluginHost {

CPluginParameterValueToStringAction::CPluginParameterValueToStringAction(SParameterConversionIds ids)
    : m_ids(std::move(ids))
{
}

CPluginParameterValueToStringAction::~CPluginParameterValueToStringAction()
{
    Disconnect();
}

bool CPluginParameterValueToStringAction::Connect(Velk::AppEngine::IAppModelConnect& registry)
{
    Disconnect();
    Velk::Core::IMessageLog* log = GetMessageLog();
    m_property = Lookups::FindConstCustomProperty(registry, m_ids.propertyId.c_str(), log);
    m_index = Lookups::FindConstParameter(registry, m_ids.indexParamId.c_str(), log);
    m_position = Lookups::FindConstParameter(registry, m_ids.positionParamId.c_str(), log);
    m_value = Lookups::FindString(registry, m_ids.valueStringId.c_str(), log);
    if (m_property)
        m_property->GetValueChangedEventProvider().AddListener(&m_syncHandler);
    if (m_index)
        m_index->GetValueChangedEventProvider().AddListener(&m_syncHandler);
    if (m_position)
        m_position->GetValueChangedEventProvider().AddListener(&m_syncHandler);
    namespace Faces = HostedPlugin::Faces;
    m_followed.Keep(m_property, m_ids.propertyId, CFollowedObjects::ValueChanges<const Faces::IConstCustom>(&m_syncHandler));
    m_followed.Keep(m_index, m_ids.indexParamId, CFollowedObjects::ValueChanges<const Faces::IConstParam>(&m_syncHandler));
    m_followed.Keep(m_position, m_ids.positionParamId,
                    CFollowedObjects::ValueChanges<const Faces::IConstParam>(&m_syncHandler));
    m_followed.Keep(m_value, m_ids.valueStringId);
    m_followed.Start(registry);
    if (m_ids.sync)
        Execute();
    return m_property && m_index && m_position && m_value;
}

void CPluginParameterValueToStringAction::Disconnect()
{
    m_followed.Stop();
    if (m_property)
        m_property->GetValueChangedEventProvider().RemoveListener(&m_syncHandler);
    if (m_index)
        m_index->GetValueChangedEventProvider().RemoveListener(&m_syncHandler);
    if (m_position)
        m_position->GetValueChangedEventProvider().RemoveListener(&m_syncHandler);
    m_property = nullptr;
    m_index = nullptr;
    m_position = nullptr;
    m_value = nullptr;
}

void CPluginParameterValueToStringAction::OnWatchedChanged()
{
    if (m_ids.sync)
        Execute();
}

void CPluginParameterValueToStringAction::Execute()
{
    if (m_busy || !m_followed.AllPresentOrTell(GetRunLog(), "PluginHost::PluginParameterPositionToString") ||
        !m_property || !m_index || !m_position || !m_value)
        return;
    Velk::Audio::Plugin::IPluginParams* params = HostedPlugin::ParamsOf(m_property);
    if (!params)
        return;
    m_busy = true;
    std::string text;
    const int32_t index = HostedPlugin::RoundIndex(m_index->GetValue());
    if (index >= 0 && index < params->GetCount()) {
        if (const Velk::Audio::Plugin::IPluginParam* hosted = params->GetAt(index)) {
            const double position = HostedPlugin::ValueToPosition(m_position->GetInfo(), m_position->GetValue());
            const double value = HostedPlugin::PositionToValue(hosted->GetInfo(), position);
            if (!HostedPlugin::ValueToText(hosted->GetInfo(), value, text))
                text.clear();
        }
    }
    m_value->SetValue(text.c_str());
    m_busy = false;
}

} // namespace Velk::Audio::PluginHost
