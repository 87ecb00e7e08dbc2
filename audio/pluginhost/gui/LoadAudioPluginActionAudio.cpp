// The load-plug-in action's audio I/O command: the routing window, then the
// plug-in re-created with the new routing.
#include "audio/pluginhost/gui/CLoadAudioPluginAction.h"

#include "audio/pluginhost/gui/CAudioPluginIOWindow.h"
#include "audio/pluginhost/maps/CProcessorIOMap.h"
#include "core/runtime/CObjectsFactory.h"
#include "core/serialization/CMemDataObject.h"
#include "datamodel/values/CCustomPropertyLoading.h"

#include <algorithm>
#include <string>

namespace Velk::Audio::PluginHost {

namespace {

using Velk::DataModel::Objects::IDynamicPropertyValue;

int32_t RoundedCount(const CLoadAudioPluginAction::IConstParam* param)
{
    if (!param)
        return -1;
    const double value = std::clamp(param->GetValue(), 0.0, 4096.0);
    return int32_t(value + 0.5);
}

} // namespace

bool CLoadAudioPluginAction::RecreatePluginValue(const std::function<void(IAudioPluginPropertyValue&)>& change)
{
    IAudioPluginPropertyValue* value = GetPropertyValue();
    if (!m_pluginProperty || !value)
        return false;
    Velk::Serialization::CMemDataObject state;
    if (!value->SerializeTo(state))
        return false;
    std::unique_ptr<IDynamicPropertyValue> created(static_cast<IDynamicPropertyValue*>(
        Velk::Runtime::CreateObject(value->GetTypeId(), IDynamicPropertyValue::InterfaceId)));
    if (!created)
        return false;
    PrepareNewPropertyValue(created.get());
    created->DeSerializeFrom(state);
    if (auto* hosted =
            static_cast<IAudioPluginPropertyValue*>(created->GetInterface(IAudioPluginPropertyValue::InterfaceId)))
        change(*hosted);
    if (m_delayLoadHandler)
        m_delayLoadHandler->Attach(created.get());
    m_pluginProperty->BeginCapture();
    m_pluginProperty->SetValue(*created);
    m_pluginProperty->EndCapture();
    return true;
}

void CLoadAudioPluginAction::EditAudioIO()
{
    IAudioPluginPropertyValue* value = GetPropertyValue();
    Velk::Audio::Plugin::IAudioProcessor* processor = GetProcessor();
    if (!m_pluginProperty || !value || !processor)
        return;
    Velk::Audio::DSP::CProcessorIOMap map = value->GetIOMap();
    // Without one of the two counts the other one is taken; without both,
    // a stereo host.
    int32_t channels = std::max(RoundedCount(m_connectedInputsParam), RoundedCount(m_connectedOutputsParam));
    if (channels < 0)
        channels = 2;
    CAudioPluginIOWindow window(map, *processor, channels, channels);
    const char* custom = m_customNameString ? m_customNameString->GetValue() : nullptr;
    std::string title = custom && *custom ? custom : value->GetPluginName().GetString();
    title += " Audio I/O";
    window.SetTitle(title.c_str());
    if (!window.ShowModal(m_widget))
        return;
    if (map == value->GetIOMap())
        return;
    RecreatePluginValue([&](IAudioPluginPropertyValue& created) { created.SetIOMap(map); });
}

} // namespace Velk::Audio::PluginHost
