#include "audio/pluginhost/demo/SlotValues.h"

#include "audio/pluginhost/core/CAudioPluginPropertyValue.h"
#include "audio/pluginhost/core/HostingInterfaces.h"
#include "audio/pluginhost/core/SerializationHelpers.h"
#include "core/runtime/CObjectsFactory.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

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

bool WriteSlotValue(Velk::Serialization::IWriteDataStream& stream,
                    const Velk::DataModel::Objects::IDynamicPropertyValue& value)
{
    if (!dynamic_cast<const IAudioPluginPropertyValue*>(&value))
        return stream.WriteString("slotType", "");
    return stream.WriteString("slotType", value.GetTypeId()) && stream.WriteObject("slot", value);
}

std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue>
ReadSlotValue(const Velk::Serialization::IReadDataStream& stream, const Velk::Runtime::INamedObjectsFactory* metadata,
              double sampleRate, int maxBlockSize, bool& ok, bool& present)
{
    using Velk::DataModel::Objects::IDynamicPropertyValue;
    ok = true;
    std::string type;
    present = ReadText(stream, "slotType", type);
    if (!present) {
        // A whole state without a slot empties it; a partial one leaves it.
        present = !stream.IsIncremental();
        return nullptr;
    }
    if (type.empty())
        return nullptr;
    // Only the hosted plug-in classes: a state never creates anything else.
    std::unique_ptr<IDynamicPropertyValue> value(
        static_cast<IDynamicPropertyValue*>(Velk::Runtime::CreateObject(type.c_str(), IDynamicPropertyValue::InterfaceId)));
    if (!value || !dynamic_cast<IAudioPluginPropertyValue*>(value.get())) {
        ok = false;
        return nullptr;
    }
    ConnectSlotValue(value.get(), metadata, sampleRate, maxBlockSize);
    if (!stream.ReadObject("slot", *value)) {
        ok = false;
        return nullptr;
    }
    return value;
}

} // namespace Velk::Audio::PluginHost
