#include "audio/pluginhost/gui/CListPluginParametersAction.h"

#include "audio/pluginhost/gui/HostingLookups.h"

#include <algorithm>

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
    if (m_sync)
        Execute();
    return m_list != nullptr;
}

void CListPluginParametersAction::Disconnect()
{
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
    if (!m_property || !m_list)
        return;
    std::string text;
    if (Velk::Audio::Plugin::IPluginParams* params = HostedPlugin::ParamsOf(m_property)) {
        const int32_t count = params->GetCount();
        for (int32_t i = 0; i < count; ++i) {
            const Velk::Audio::Plugin::IPluginParam* param = params->GetAt(i);
            const char* name = param ? param->GetInfo().GetName() : nullptr;
            std::string item = name ? name : "";
            std::replace(item.begin(), item.end(), ';', ' ');
            text += item;
            if (i + 1 < count)
                text += ';';
        }
    }
    m_list->SetValue(text.c_str());
}

} // namespace Velk::Audio::PluginHost
