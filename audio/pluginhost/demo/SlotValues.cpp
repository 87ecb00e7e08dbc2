#include "audio/pluginhost/demo/SlotValues.h"

#include "audio/pluginhost/core/CAudioPluginPropertyValue.h"
#include "audio/pluginhost/core/HostingInterfaces.h"
#include "audio/pluginhost/core/SerializationHelpers.h"
#include "audio/pluginhost/maps/HostingTables.h"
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

bool SlotMIDIRoutes(const Velk::DataModel::Objects::IDynamicPropertyValue& value, int32_t slot,
                    CHostedPluginFilter::CMIDIRoutes& inputs)
{
    inputs.fill(0);
    const auto* table = dynamic_cast<const CMIDIRoutingTable*>(&value);
    bool output = false;
    for (size_t i = 0; table && i < table->GetConnections().size(); ++i) {
        const CMIDIRoutingTable::MIDIConnection& c = table->GetConnections()[i];
        if (c.sourceType == 0 && c.destinationType == 1 && c.destinationIndex == slot && c.sourceIndex >= 0 &&
            c.sourceIndex < CHostedPluginFilter::kMIDIPorts && c.channel >= 0 && c.channel <= 16)
            inputs[size_t(c.sourceIndex)] |= c.channel == 0 ? 1u : 1u << c.channel;
        if (c.sourceType == 1 && c.sourceIndex == slot && c.destinationType == 0 && c.destinationIndex >= 0)
            output = true;
    }
    return output;
}

bool WriteSlotRouting(Velk::Serialization::IWriteDataStream& stream,
                      const Velk::DataModel::Objects::IDynamicPropertyValue& value)
{
    const auto* table = dynamic_cast<const CMIDIRoutingTable*>(&value);
    return !table || stream.WriteObject("midiRouting", *table);
}

std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue>
ReadSlotRouting(const Velk::Serialization::IReadDataStream& stream)
{
    auto table = std::make_unique<CMIDIRoutingTable>();
    if (!stream.ReadObject("midiRouting", *table))
        return nullptr;
    return table;
}

} // namespace Velk::Audio::PluginHost
