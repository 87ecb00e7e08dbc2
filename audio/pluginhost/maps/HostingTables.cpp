#include "audio/pluginhost/maps/HostingTables.h"

#include "audio/pluginhost/core/HostingUtilities.h"
#include "audio/pluginhost/core/SerializationHelpers.h"
#include "core/runtime/TStaticFactory.h"
#include "core/serialization/TStdContainerSerializer.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace Velk::Audio::PluginHost {

using Velk::DataModel::Objects::IDynamicPropertyValue;
using Velk::Serialization::IReadDataStream;
using Velk::Serialization::IWriteDataStream;
using Velk::Serialization::ListCountName;
using Velk::Serialization::ListItemName;

namespace {

template <class T>
void* AnswerInterface(T* self, const char* id)
{
    if (SameId(id, T::ClassId) || SameId(id, IDynamicPropertyValue::InterfaceId))
        return static_cast<IDynamicPropertyValue*>(self);
    if (SameId(id, Velk::Runtime::IDynamicObject::InterfaceId))
        return static_cast<Velk::Runtime::IDynamicObject*>(self);
    return nullptr;
}

// Reads a list of nested objects with the item prefix; each item through read.
template <class Item, class Read>
bool ReadObjectList(const IReadDataStream& stream, std::vector<Item>& items, const char* prefix, size_t limit,
                    Read&& read)
{
    size_t count = 0;
    if (!Velk::Serialization::ReadStdListCount(stream, prefix, items.size(), count))
        return false;
    if (count > limit)
        return false;
    items.resize(count);
    bool ok = true;
    for (size_t i = 0; i < count; ++i) {
        CFunctionDeSerializer reader([&](const IReadDataStream& s) { return read(s, items[i]); });
        if (!stream.ReadObject(ListItemName(prefix, i).c_str(), reader) && !stream.IsIncremental())
            ok = false;
    }
    return ok;
}

bool ReadEntry(const IReadDataStream& s, CParamsMappingTable::PluginParamIndex& e)
{
    bool ok = s.ReadInt("pluginPropIndex", e.pluginPropIndex);
    ok = s.ReadInt("paramIndex", e.paramIndex) && ok;
    if (!s.ReadDouble("min", e.min) && !s.IsIncremental())
        e.min = 0.0;
    if (!s.ReadDouble("max", e.max) && !s.IsIncremental())
        e.max = 1.0;
    return ok || s.IsIncremental();
}

bool WriteEntry(IWriteDataStream& s, const CParamsMappingTable::PluginParamIndex& e)
{
    bool ok = s.WriteInt("pluginPropIndex", e.pluginPropIndex);
    ok = s.WriteInt("paramIndex", e.paramIndex) && ok;
    ok = s.WriteDouble("min", e.min) && ok;
    return s.WriteDouble("max", e.max) && ok;
}

} // namespace

bool CParamsMappingTable::PluginParamIndexes::Contains(int32_t plugin, int32_t param) const
{
    return std::any_of(entries.begin(), entries.end(),
                       [&](const PluginParamIndex& e) { return e.pluginPropIndex == plugin && e.paramIndex == param; });
}

void CParamsMappingTable::PluginParamIndexes::Add(int32_t plugin, int32_t param)
{
    if (!Contains(plugin, param))
        entries.push_back({plugin, param, 0.0, 1.0});
}

bool CParamsMappingTable::PluginParamIndexes::Remove(int32_t plugin, int32_t param)
{
    const size_t before = entries.size();
    std::erase_if(entries, [&](const PluginParamIndex& e) { return e.pluginPropIndex == plugin && e.paramIndex == param; });
    return entries.size() != before;
}

bool CParamsMappingTable::PluginParamIndexes::RemovePlugin(int32_t plugin)
{
    const size_t before = entries.size();
    std::erase_if(entries, [&](const PluginParamIndex& e) { return e.pluginPropIndex == plugin; });
    return entries.size() != before;
}

void* CParamsMappingTable::GetInterface(const char* interfaceId)
{
    return AnswerInterface(this, interfaceId);
}

const void* CParamsMappingTable::GetConstInterface(const char* interfaceId) const
{
    return AnswerInterface(const_cast<CParamsMappingTable*>(this), interfaceId);
}

bool CParamsMappingTable::IsEqual(const IDynamicPropertyValue* other) const
{
    if (!other || !SameId(other->GetTypeId(), ClassId))
        return false;
    const auto* table = dynamic_cast<const CParamsMappingTable*>(other);
    if (!table || table->m_map.size() != m_map.size())
        return false;
    for (size_t i = 0; i < m_map.size(); ++i)
        if (m_map[i].entries != table->m_map[i].entries)
            return false;
    return true;
}

bool CParamsMappingTable::SerializeTo(IWriteDataStream& stream) const
{
    return stream.WriteObject("map", CFunctionSerializer([this](IWriteDataStream& s) {
        return Velk::Serialization::WriteStdList(s, m_map, "m", [](IWriteDataStream& s2, const char* name,
                                                                   const PluginParamIndexes& list) {
            return s2.WriteObject(name, CFunctionSerializer([&list](IWriteDataStream& s3) {
                return Velk::Serialization::WriteStdList(s3, list.entries, "p",
                                                         [](IWriteDataStream& s4, const char* n, const PluginParamIndex& e) {
                                                             return s4.WriteObject(n, CFunctionSerializer([&e](IWriteDataStream& s5) {
                                                                 return WriteEntry(s5, e);
                                                             }));
                                                         });
            }));
        });
    }));
}

bool CParamsMappingTable::DeSerializeFrom(const IReadDataStream& stream)
{
    CFunctionDeSerializer reader([this](const IReadDataStream& s) {
        return ReadObjectList(s, m_map, "m", kMaxEntries, [](const IReadDataStream& element, PluginParamIndexes& list) {
            if (!element.IsIncremental()) {
                // The single-entry form keeps its fields in the element itself.
                PluginParamIndex single;
                if (element.ReadInt("pluginPropIndex", single.pluginPropIndex) &&
                    element.ReadInt("paramIndex", single.paramIndex)) {
                    ReadEntry(element, single);
                    list.entries.clear();
                    if (single.pluginPropIndex != -1 && single.paramIndex != -1)
                        list.entries.push_back(single);
                    return true;
                }
            }
            const bool ok = ReadObjectList(element, list.entries, "p", kMaxEntries, ReadEntry);
            if (list.entries.size() == 1 &&
                (list.entries[0].pluginPropIndex == -1 || list.entries[0].paramIndex == -1))
                list.entries.clear();
            return ok;
        });
    });
    return stream.ReadObject("map", reader) || stream.IsIncremental();
}

bool CMIDIRoutingTable::MIDIConnection::operator==(const MIDIConnection& o) const
{
    return sourceType == o.sourceType && sourceIndex == o.sourceIndex && destinationType == o.destinationType &&
           destinationIndex == o.destinationIndex && channel == o.channel;
}

bool CMIDIRoutingTable::MIDIConnection::operator<(const MIDIConnection& o) const
{
    return std::tie(sourceType, sourceIndex, destinationType, destinationIndex, channel) <
           std::tie(o.sourceType, o.sourceIndex, o.destinationType, o.destinationIndex, o.channel);
}

bool CMIDIRoutingTable::MIDIConnection::Matches(const MIDIConnection& q) const
{
    return (q.sourceType == -1 || q.sourceType == sourceType) && (q.sourceIndex == -1 || q.sourceIndex == sourceIndex) &&
           (q.destinationType == -1 || q.destinationType == destinationType) &&
           (q.destinationIndex == -1 || q.destinationIndex == destinationIndex) && (q.channel == 0 || q.channel == channel);
}

bool CMIDIRoutingTable::AddConnection(const MIDIConnection& c)
{
    if (c.sourceType < 0 || c.sourceIndex < 0 || c.destinationType < 0 || c.destinationIndex < 0 || c.channel < 0)
        return false;
    if (std::find(m_connections.begin(), m_connections.end(), c) != m_connections.end())
        return false;
    const auto sameEnds = [&](const MIDIConnection& o) {
        return o.sourceType == c.sourceType && o.sourceIndex == c.sourceIndex && o.destinationType == c.destinationType &&
               o.destinationIndex == c.destinationIndex;
    };
    if (c.channel == 0)
        std::erase_if(m_connections, sameEnds);
    else
        std::erase_if(m_connections, [&](const MIDIConnection& o) { return sameEnds(o) && o.channel == 0; });
    m_connections.push_back(c);
    std::sort(m_connections.begin(), m_connections.end());
    return true;
}

const CMIDIRoutingTable::MIDIConnection* CMIDIRoutingTable::Find(const MIDIConnection& query) const
{
    for (const auto& c : m_connections)
        if (c.Matches(query))
            return &c;
    return nullptr;
}

void CMIDIRoutingTable::RemoveMatching(const MIDIConnection& query)
{
    std::erase_if(m_connections, [&](const MIDIConnection& c) { return c.Matches(query); });
}

void* CMIDIRoutingTable::GetInterface(const char* interfaceId)
{
    return AnswerInterface(this, interfaceId);
}

const void* CMIDIRoutingTable::GetConstInterface(const char* interfaceId) const
{
    return AnswerInterface(const_cast<CMIDIRoutingTable*>(this), interfaceId);
}

bool CMIDIRoutingTable::IsEqual(const IDynamicPropertyValue* other) const
{
    if (!other || !SameId(other->GetTypeId(), ClassId))
        return false;
    const auto* table = dynamic_cast<const CMIDIRoutingTable*>(other);
    return table && table->m_connections == m_connections;
}

bool CMIDIRoutingTable::SerializeTo(IWriteDataStream& stream) const
{
    return stream.WriteObject("connections", CFunctionSerializer([this](IWriteDataStream& s) {
        return Velk::Serialization::WriteStdList(s, m_connections, "c", [](IWriteDataStream& s2, const char* name,
                                                                           const MIDIConnection& c) {
            return s2.WriteObject(name, CFunctionSerializer([&c](IWriteDataStream& s3) {
                bool ok = s3.WriteInt("sourceType", c.sourceType);
                ok = s3.WriteInt("sourceIndex", c.sourceIndex) && ok;
                ok = s3.WriteInt("destinationType", c.destinationType) && ok;
                ok = s3.WriteInt("destinationIndex", c.destinationIndex) && ok;
                return s3.WriteInt("channel", c.channel) && ok;
            }));
        });
    }));
}

bool CMIDIRoutingTable::DeSerializeFrom(const IReadDataStream& stream)
{
    CFunctionDeSerializer reader([this](const IReadDataStream& s) {
        return ReadObjectList(s, m_connections, "c", kMaxConnections, [](const IReadDataStream& e, MIDIConnection& c) {
            bool ok = e.ReadInt("sourceType", c.sourceType);
            ok = e.ReadInt("sourceIndex", c.sourceIndex) && ok;
            ok = e.ReadInt("destinationType", c.destinationType) && ok;
            ok = e.ReadInt("destinationIndex", c.destinationIndex) && ok;
            ok = e.ReadInt("channel", c.channel) && ok;
            return ok || e.IsIncremental();
        });
    });
    const bool ok = stream.ReadObject("connections", reader);
    std::sort(m_connections.begin(), m_connections.end());
    return ok || stream.IsIncremental();
}

VELK_REGISTER_CLASS(CParamsMappingTable, Velk::DataModel::Objects::IDynamicPropertyValue);
VELK_REGISTER_CLASS(CMIDIRoutingTable, Velk::DataModel::Objects::IDynamicPropertyValue);

} // namespace Velk::Audio::PluginHost
