#include "audio/pluginhost/gui/CPluginParameterStringToValueAction.h"

#include "audio/pluginhost/gui/HostingLookups.h"
#include "datamodel/objects/IParamValueToText.h"

namespace Velk::Audio::PluginHost {

CPluginParameterStringToValueAction::CPluginParameterStringToValueAction(SParameterConversionIds ids)
    : m_ids(std::move(ids))
{
}

CPluginParameterStringToValueAction::~CPluginParameterStringToValueAction()
{
    Disconnect();
}

bool CPluginParameterStringToValueAction::Connect(Velk::AppEngine::IAppModelConnect& registry)
{
    Disconnect();
    Velk::Core::IMessageLog* log = GetMessageLog();
    m_property = Lookups::FindConstCustomProperty(registry, m_ids.propertyId.c_str(), log);
    m_index = Lookups::FindConstParameter(registry, m_ids.indexParamId.c_str(), log);
    m_position = Lookups::FindParameter(registry, m_ids.positionParamId.c_str(), log);
    m_value = Lookups::FindString(registry, m_ids.valueStringId.c_str(), log);
    if (m_property)
        m_property->GetValueChangedEventProvider().AddListener(&m_syncHandler);
    if (m_index)
        m_index->GetValueChangedEventProvider().AddListener(&m_syncHandler);
    if (m_value) {
        m_value->GetValueChangedEventProvider().AddListener(&m_syncHandler);
        if (m_ids.sync) {
            m_value->GetBeginCaptureEventProvider().AddListener(&m_beginHandler);
            m_value->GetEndCaptureEventProvider().AddListener(&m_endHandler);
        }
    }
    namespace Faces = HostedPlugin::Faces;
    m_followed.Keep(m_property, m_ids.propertyId, CFollowedObjects::ValueChanges<const Faces::IConstCustom>(&m_syncHandler));
    m_followed.Keep(m_index, m_ids.indexParamId, CFollowedObjects::ValueChanges<const Faces::IConstParam>(&m_syncHandler));
    m_followed.Keep(m_position, m_ids.positionParamId);
    m_followed.Keep(m_value, m_ids.valueStringId, [this](Faces::IString* value, bool listen) {
        CFollowedObjects::ValueChanges<Faces::IString>(&m_syncHandler)(value, listen);
        if (!m_ids.sync)
            return;
        if (listen) {
            value->GetBeginCaptureEventProvider().AddListener(&m_beginHandler);
            value->GetEndCaptureEventProvider().AddListener(&m_endHandler);
        } else {
            value->GetBeginCaptureEventProvider().RemoveListener(&m_beginHandler);
            value->GetEndCaptureEventProvider().RemoveListener(&m_endHandler);
        }
    });
    m_followed.Start(registry);
    if (m_ids.sync)
        Execute();
    return m_property && m_index && m_position && m_value;
}

void CPluginParameterStringToValueAction::Disconnect()
{
    m_followed.Stop();
    if (m_property)
        m_property->GetValueChangedEventProvider().RemoveListener(&m_syncHandler);
    if (m_index)
        m_index->GetValueChangedEventProvider().RemoveListener(&m_syncHandler);
    if (m_value) {
        m_value->GetValueChangedEventProvider().RemoveListener(&m_syncHandler);
        m_value->GetBeginCaptureEventProvider().RemoveListener(&m_beginHandler);
        m_value->GetEndCaptureEventProvider().RemoveListener(&m_endHandler);
    }
    m_property = nullptr;
    m_index = nullptr;
    m_position = nullptr;
    m_value = nullptr;
}

void CPluginParameterStringToValueAction::OnWatchedChanged()
{
    if (m_ids.sync)
        Execute();
}

void CPluginParameterStringToValueAction::OnTextCaptureBegun()
{
    if (m_position)
        m_position->BeginCapture();
}

void CPluginParameterStringToValueAction::OnTextCaptureEnded()
{
    if (m_position)
        m_position->EndCapture();
}

void CPluginParameterStringToValueAction::Execute()
{
    if (m_busy || !m_followed.AllPresentOrTell(GetRunLog(), "PluginHost::PluginParameterStringToPosition") ||
        !m_property || !m_index || !m_position || !m_value)
        return;
    Velk::Audio::Plugin::IPluginParams* params = HostedPlugin::ParamsOf(m_property);
    if (!params)
        return;
    const int32_t index = HostedPlugin::RoundIndex(m_index->GetValue());
    if (index < 0 || index >= params->GetCount() || !params->GetAt(index))
        return;
    const Velk::DataModel::Objects::IConstParamInfo& hosted = params->GetAt(index)->GetInfo();
    m_busy = true;
    const char* text = m_value->GetValue();
    double value = 0.0;
    const Velk::DataModel::Objects::IParamValueToText* converter = hosted.GetValueToText();
    if (converter && text && converter->TextToValue(text, &value)) {
        const double position = HostedPlugin::ValueToPosition(hosted, value);
        m_position->SetValue(HostedPlugin::PositionToValue(m_position->GetInfo(), position));
    }
    if (m_ids.sync) {
        // The text in the parameter's own form, whatever was typed.
        const double position = HostedPlugin::ValueToPosition(m_position->GetInfo(), m_position->GetValue());
        std::string canonical;
        if (!HostedPlugin::ValueToText(hosted, HostedPlugin::PositionToValue(hosted, position), canonical))
            canonical.clear();
        m_value->SetValue(canonical.c_str());
    }
    m_busy = false;
}

} // namespace Velk::Audio::PluginHost
