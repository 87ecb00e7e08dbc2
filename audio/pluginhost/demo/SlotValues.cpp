#include "audio/pluginhost/demo/SlotValues.h"

#include "audio/pluginhost/core/CAudioPluginPropertyValue.h"
#include "audio/pluginhost/core/HostingInterfaces.h"

namespace Velk::Audio::PluginHost {

void ConnectSlotValue(Velk::DataModel::Objects::IDynamicPropertyValue* value,
                      const Velk::Runtime::INamedObjectsFactory* metadata, double sampleRate, int maxBlockSize)
{
    if (!value)
        return;
    Velk::Audio::DSP::CAudioInitSettings setup;
    setup.sampleRate = sampleRate;
    setup.blockSize = maxBlockSize;
    setup.inputChannels = 2;
    setup.outputChannels = 2;
    ConnectNewPropertyValue(value, metadata, nullptr, nullptr, &setup);
}

CSlotPluginHolder* SlotPluginHolder(const Velk::DataModel::Objects::IDynamicPropertyValue& value)
{
    const auto* hosted = dynamic_cast<const IAudioPluginPropertyValue*>(&value);
    return hosted ? hosted->GetPlugin() : nullptr;
}

std::string SlotPluginName(const Velk::DataModel::Objects::IDynamicPropertyValue& value)
{
    const auto* hosted = dynamic_cast<const IAudioPluginPropertyValue*>(&value);
    return hosted ? std::string(hosted->GetPluginName().GetString()) : std::string();
}

std::vector<std::string> SlotParameterNames(const Velk::DataModel::Objects::IDynamicPropertyValue& value)
{
    std::vector<std::string> names;
    CPluginHolder* holder = SlotPluginHolder(value);
    IAudioPlugin* plugin = holder ? holder->GetItem() : nullptr;
    Velk::Audio::Plugin::IAudioProcessor* processor = plugin ? plugin->GetProcessor() : nullptr;
    const Velk::Audio::Plugin::IPluginParams* params = processor ? processor->GetParams() : nullptr;
    for (int32_t i = 0; params && i < params->GetCount(); ++i)
        if (const auto* param = params->GetAt(i))
            names.emplace_back(param->GetInfo().GetName());
    return names;
}

} // namespace Velk::Audio::PluginHost
