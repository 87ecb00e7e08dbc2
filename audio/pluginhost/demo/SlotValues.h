#pragma once

#include "audio/pluginhost/demo/CHostedPluginFilter.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::DataModel::Objects {
class IDynamicPropertyValue;
}
namespace Velk::Serialization {
class IReadDataStream;
class IWriteDataStream;
}
namespace Velk::Runtime {
class INamedObjectsFactory;
}

// What the plug-in slot's core asks of a hosted value, for code that cannot
// include the hosting interfaces beside the plug-in core's headers.
namespace Velk::Audio::PluginHost {

// Connects a new value of the slot to its metadata and a stereo audio set-up.
void ConnectSlotValue(Velk::DataModel::Objects::IDynamicPropertyValue* value,
                      const Velk::Runtime::INamedObjectsFactory* metadata, double sampleRate, int maxBlockSize);
// The shared holder of the value's instance, or null (not a hosted value, or
// nothing loaded).
CSlotPluginHolder* SlotPluginHolder(const Velk::DataModel::Objects::IDynamicPropertyValue& value);
// The name of the value's plug-in, empty when it is not a hosted value.
std::string SlotPluginName(const Velk::DataModel::Objects::IDynamicPropertyValue& value);
// The names of the parameters of the value's instance (none when not loaded).
std::vector<std::string> SlotParameterNames(const Velk::DataModel::Objects::IDynamicPropertyValue& value);

// The slot in a state: the value's class ("slotType", empty for no plug-in)
// and its keys ("slot": module, identifier, state, I/O map, options).
bool WriteSlotValue(Velk::Serialization::IWriteDataStream& stream,
                    const Velk::DataModel::Objects::IDynamicPropertyValue& value);
// The value a state holds, connected like a new value of the slot before its
// keys are read (so a stored module loads only from the plug-in folders).
// Null with `ok` false when the state names no hosted plug-in class or its
// keys do not read; null with `ok` true for no plug-in (or, in a partial
// state, no slot at all: `present` false).
std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue>
ReadSlotValue(const Velk::Serialization::IReadDataStream& stream, const Velk::Runtime::INamedObjectsFactory* metadata,
              double sampleRate, int maxBlockSize, bool& ok, bool& present);

// The MIDI routes of slot `slot` that a routing table holds (none for any
// other value); true when the slot's own MIDI goes out to a port.
bool SlotMIDIRoutes(const Velk::DataModel::Objects::IDynamicPropertyValue& value, int32_t slot,
                    CHostedPluginFilter::CMIDIRoutes& inputs);
// The routing in a state ("midiRouting"), when the value is a routing table.
bool WriteSlotRouting(Velk::Serialization::IWriteDataStream& stream,
                      const Velk::DataModel::Objects::IDynamicPropertyValue& value);
// The routing table a state holds; null when it holds none that reads.
std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue>
ReadSlotRouting(const Velk::Serialization::IReadDataStream& stream);

} // namespace Velk::Audio::PluginHost
