#pragma once

#include "datamodel/objects/IDynamicPropertyValue.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velk::Audio::PluginHost {

// Which hosted-plug-in parameters each skin parameter drives, with the part
// of the plug-in parameter's range it covers.
class CParamsMappingTable : public virtual Velk::DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = "{D0A22DA4-83B1-4dd4-A037-7509D066EE26}";
    // Stored tables longer than this are refused as hostile.
    static constexpr size_t kMaxEntries = 65536;

    struct PluginParamIndex
    {
        int32_t pluginPropIndex = -1;
        int32_t paramIndex = -1;
        double min = 0.0;
        double max = 1.0;
        bool operator==(const PluginParamIndex& o) const
        {
            return pluginPropIndex == o.pluginPropIndex && paramIndex == o.paramIndex && min == o.min && max == o.max;
        }
    };

    struct PluginParamIndexes
    {
        std::vector<PluginParamIndex> entries;
        bool Contains(int32_t plugin, int32_t param) const;
        void Add(int32_t plugin, int32_t param);
        bool Remove(int32_t plugin, int32_t param);
        bool RemovePlugin(int32_t plugin);
    };

    explicit CParamsMappingTable(size_t count = 0) : m_map(count) {}

    std::vector<PluginParamIndexes>& GetMap() { return m_map; }
    const std::vector<PluginParamIndexes>& GetMap() const { return m_map; }

    void* GetInterface(const char* interfaceId) override;
    const void* GetConstInterface(const char* interfaceId) const override;
    const char* GetTypeId() const override { return ClassId; }
    IDynamicPropertyValue* Clone() const override { return new CParamsMappingTable(*this); }
    bool IsEqual(const IDynamicPropertyValue* other) const override;
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

private:
    std::vector<PluginParamIndexes> m_map;
};

// MIDI connections between numbered sources and destinations, per channel
// (1-16) or for all channels (0), kept sorted.
class CMIDIRoutingTable : public virtual Velk::DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = "{8AEA2701-2745-4DF5-A676-A38410DC2723}";
    static constexpr size_t kMaxConnections = 65536;

    struct MIDIConnection
    {
        int32_t sourceType = -1;
        int32_t sourceIndex = -1;
        int32_t destinationType = -1;
        int32_t destinationIndex = -1;
        int32_t channel = 0;
        bool operator==(const MIDIConnection& o) const;
        bool operator<(const MIDIConnection& o) const;
        bool Matches(const MIDIConnection& query) const;
    };

    bool AddConnection(const MIDIConnection& connection);
    // The first connection that matches a query with wildcards (-1 fields, channel 0).
    const MIDIConnection* Find(const MIDIConnection& query) const;
    void RemoveMatching(const MIDIConnection& query);
    const std::vector<MIDIConnection>& GetConnections() const { return m_connections; }

    void* GetInterface(const char* interfaceId) override;
    const void* GetConstInterface(const char* interfaceId) const override;
    const char* GetTypeId() const override { return ClassId; }
    IDynamicPropertyValue* Clone() const override { return new CMIDIRoutingTable(*this); }
    bool IsEqual(const IDynamicPropertyValue* other) const override;
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

private:
    std::vector<MIDIConnection> m_connections;
};

} // namespace Velk::Audio::PluginHost

namespace Velk::Audio::MIDI {
using CMIDIRoutingTable = Velk::Audio::PluginHost::CMIDIRoutingTable;
}
