#include "audio/pluginhost/gui/CLoadPluginPresetAction.h"

#include "audio/pluginhost/gui/HostedPresetsManager.h"
#include "audio/pluginhost/gui/HostingLookups.h"
#include "core/ownership/IRefCountItem.h"

namespace Velk::Audio::PluginHost {

CLoadPluginPresetAction::CLoadPluginPresetAction(std::string propertyId, std::string pathStringId, bool syncPath)
    : m_propertyId(std::move(propertyId)), m_pathStringId(std::move(pathStringId)), m_syncPath(syncPath)
{
}

CLoadPluginPresetAction::~CLoadPluginPresetAction()
{
    m_posted.Withdraw();
    Disconnect();
}

bool CLoadPluginPresetAction::Connect(Velk::AppEngine::IAppModelConnect& registry)
{
    Disconnect();
    m_invoker = registry.GetThreadInvoker();
    m_property = Lookups::FindConstCustomProperty(registry, m_propertyId.c_str(), GetMessageLog());
    if (m_property)
        m_property->GetValueChangedEventProvider().AddListener(&m_propertyHandler);
    m_path = Lookups::FindString(registry, m_pathStringId.c_str(), GetMessageLog());
    m_followed.Keep(m_property, m_propertyId,
                    CFollowedObjects::ValueChanges<const HostedPlugin::Faces::IConstCustom>(&m_propertyHandler));
    m_followed.Keep(m_path, m_pathStringId);
    // A plug-in whose property went is let go; one that comes is taken.
    m_followed.SetChanged([this] {
        if (m_property)
            OnPropertyChanged();
        else
            ReleaseHolder();
    });
    m_followed.Start(registry);
    OnPropertyChanged();
    UpdatePath();
    return m_property && m_path;
}

void CLoadPluginPresetAction::Disconnect()
{
    m_followed.Stop();
    if (m_property)
        m_property->GetValueChangedEventProvider().RemoveListener(&m_propertyHandler);
    ReleaseHolder();
    m_property = nullptr;
    m_path = nullptr;
    m_invoker = nullptr;
}

void CLoadPluginPresetAction::ReleaseHolder()
{
    if (!m_holder)
        return;
    if (Velk::Core::IEventProvider* events = PresetsChangedEvents(PresetsManagerOf(m_holder->GetItem())))
        events->RemoveListener(&m_presetsHandler);
    m_holder->Release();
    m_holder = nullptr;
}

void CLoadPluginPresetAction::OnPropertyChanged()
{
    if (!m_syncPath || !m_property)
        return;
    CPluginHolder* holder = HostedPlugin::HolderOf(m_property);
    if (holder == m_holder)
        return;
    ReleaseHolder();
    if (!holder)
        return;
    holder->AddRef();
    m_holder = holder;
    if (Velk::Core::IEventProvider* events = PresetsChangedEvents(PresetsManagerOf(m_holder->GetItem())))
        events->AddListener(&m_presetsHandler);
}

void CLoadPluginPresetAction::OnPresetsChanged()
{
    if (!m_syncPath || !m_holder)
        return;
    if (m_invoker)
        m_posted.Post(*m_invoker, [this] { UpdatePath(); });
    else
        UpdatePath();
}

void CLoadPluginPresetAction::UpdatePath()
{
    if (!m_path || !m_holder)
        return;
    std::string file;
    if (CurrentPresetFile(PresetsManagerOf(m_holder->GetItem()), file))
        m_path->SetValue(file.c_str());
}

void CLoadPluginPresetAction::Execute()
{
    if (!m_followed.AllPresentOrTell(GetRunLog(), "PluginHost::LoadPluginPreset") || !m_property || !m_path)
        return;
    const char* path = m_path->GetValue();
    if (!path || !*path)
        return;
    LoadPresetFile(PresetsManagerOf(HostedPlugin::PluginOf(m_property)), path);
}

} // namespace Velk::Audio::PluginHost
