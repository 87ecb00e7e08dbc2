#include "audio/pluginhost/gui/CListPluginParametersAction.h"

#include "audio/pluginhost/gui/HostingLookups.h"


namespace Velk::Audio::PluginHost {

CListPluginParametersAction::CListPluginParametersAction(std::string propertyId, std::string listStringId, bool sync)
    : m_propertyId(std::move(propertyId)), m_listStringId(std::move(listStringId)), m_sync(sync)
{
}

CListPluginParametersAction::~CListPluginParametersAction()
{
    Disconnect();
}

bool CListPluginParametersAction::Connect(Velk::AppEngine::IAppModelConnect& registry)
{
    Disconnect();
    m_property = Lookups::FindConstCustomProperty(registry, m_propertyId.c_str(), GetMessageLog());
    if (!m_property)
        return false;
    m_property->GetValueChangedEventProvider().AddListener(&m_propertyHandler);
    m_list = Lookups::FindString(registry, m_listStringId.c_str(), GetMessageLog());
    m_followed.Keep(m_property, m_propertyId,
                    CFollowedObjects::ValueChanges<const HostedPlugin::Faces::IConstCustom>(&m_propertyHandler));
    m_followed.Keep(m_list, m_listStringId);
    m_followed.Start(registry);
    if (m_sync)
        Execute();
    return m_list != nullptr;
}

void CListPluginParametersAction::Disconnect()
{
    m_followed.Stop();
    if (m_property)
        m_property->GetValueChangedEventProvider().RemoveListener(&m_propertyHandler);
    m_property = nullptr;
    m_list = nullptr;
}

void CListPluginParametersAction::OnPropertyChanged()
{
    if (m_sync)
        Execute();
}

void CListPluginParametersAction::Execute()
{
    if (!m_followed.AllPresentOrTell(GetRunLog(), "PluginHost::ListPluginParameters") || !m_property || !m_list)
        return;
    // A property without a plug-in lists nothing.
    const std::string text = HostedPlugin::ListParameterNames(HostedPlugin::ParamsOf(m_property));
    m_list->SetValue(text.c_str());
}

} // namespace Velk::Audio::PluginHost
