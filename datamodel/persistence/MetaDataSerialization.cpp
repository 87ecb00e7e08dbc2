#include "datamodel/persistence/MetaDataSerialization.h"

#include "core/containers/IConstValueIterator.h"
#include "core/serialization/CDataStreamAttribute.h"
#include "datamodel/objects/IObjectInfo.h"
#include "datamodel/persistence/ModelObjectInfo.h"
#include "datamodel/persistence/SerializationText.h"
#include "datamodel/runtime/CDepthGuard.h"
#include "datamodel/runtime/CollectNames.h"
#include "datamodel/runtime/IDynamicObjectsDictionary.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::DataModel {

using namespace ModelFaces;
using Velk::Runtime::INamedObjectsFactory;
using Velk::Serialization::IReadDataStream;
using Velk::Serialization::IValueDeSerialize;
using Velk::Serialization::IValueSerializable;
using Velk::Serialization::IWriteDataStream;

namespace {

// Metadata items may have metadata of their own; a factory whose items lead
// back to it must not recurse without end.
constexpr int kMaxMetaDataDepth = 16;
thread_local int t_metaDataDepth = 0;

std::vector<std::string> GetItemNames(const INamedObjectsFactory* metaData)
{
    return Velk::Runtime::CollectNames(metaData ? metaData->GetNames() : nullptr);
}

std::string MetaKey(const char* name)
{
    return std::string(name ? name : "") + ".meta";
}

// One metadata item: its own metadata first, then (unless the policy refuses
// the item) its value.
bool SaveItem(IWriteDataStream& stream, const char* name, const INamedObjectsFactory* metaData,
              const IValueSerializable& serializer, const IDataModelPersistencyPolicy* policy)
{
    TMetaDataItem<IConstObjectInfo> info(metaData, name);
    if (!SaveObjectMetaData(stream, name, info.Get(), policy))
        return true;
    return WriteValue(stream, name, serializer);
}

bool LoadItem(const IReadDataStream& stream, const char* name, const INamedObjectsFactory* metaData,
              IValueDeSerialize& deserializer, const IDataModelPersistencyPolicy* policy)
{
    TMetaDataItem<IConstObjectInfo> info(metaData, name);
    if (!LoadObjectMetaData(stream, name, info.Get(), policy))
        return true;
    return ReadValue(stream, name, deserializer);
}

// The items of an object's metadata written into its ".meta" object: the first
// qualifying item (already found) and every later item that qualifies.
class CMetaDataValueSerializer : public virtual Velk::Serialization::ISerialize
{
public:
    CMetaDataValueSerializer(const INamedObjectsFactory* metaData, std::vector<std::string> names, size_t first,
                             const IValueSerializable* firstSerializer, const IDataModelPersistencyPolicy* policy)
        : m_metaData(metaData)
        , m_names(std::move(names))
        , m_first(first)
        , m_firstSerializer(firstSerializer)
        , m_policy(policy)
    {
    }

    bool SerializeTo(IWriteDataStream& stream) const override
    {
        const bool result = SaveItem(stream, m_names[m_first].c_str(), m_metaData, *m_firstSerializer, m_policy);
        for (size_t i = m_first + 1; i < m_names.size(); ++i)
            SaveMetaDataItem(stream, m_names[i].c_str(), m_metaData, m_policy);
        return result;
    }

private:
    const INamedObjectsFactory* m_metaData;
    std::vector<std::string> m_names;
    size_t m_first;
    const IValueSerializable* m_firstSerializer;
    const IDataModelPersistencyPolicy* m_policy;
};

class CMetaDataValueDeserializer : public virtual Velk::Serialization::IDeSerialize
{
public:
    CMetaDataValueDeserializer(const INamedObjectsFactory* metaData, std::vector<std::string> names, size_t first,
                               IValueDeSerialize* firstDeserializer, const IDataModelPersistencyPolicy* policy)
        : m_metaData(metaData)
        , m_names(std::move(names))
        , m_first(first)
        , m_firstDeserializer(firstDeserializer)
        , m_policy(policy)
    {
    }

    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        m_done = true;
        const bool result =
            LoadItem(stream, m_names[m_first].c_str(), m_metaData, *m_firstDeserializer, m_policy);
        for (size_t i = m_first + 1; i < m_names.size(); ++i)
            LoadMetaDataItem(stream, m_names[i].c_str(), m_metaData, m_policy);
        return result;
    }

    bool IsDone() const { return m_done; }

private:
    bool m_done = false;
    const INamedObjectsFactory* m_metaData;
    std::vector<std::string> m_names;
    size_t m_first;
    IValueDeSerialize* m_firstDeserializer;
    const IDataModelPersistencyPolicy* m_policy;
};

} // namespace

bool ReadValue(const IReadDataStream& stream, const char* name, IValueDeSerialize& deserializer)
{
    Velk::Serialization::CReadDataStreamAttribute holder(stream, name);
    return deserializer.DeSerialize(holder);
}

bool WriteValue(IWriteDataStream& stream, const char* name, const Velk::Serialization::IValueSerialize& serializer)
{
    Velk::Serialization::CWriteDataStreamAttribute holder(stream, name);
    return serializer.Serialize(holder);
}

bool SaveMetaDataItem(IWriteDataStream& stream, const char* name, const INamedObjectsFactory* metaData,
                      const IDataModelPersistencyPolicy* policy)
{
    if (policy && !policy->CanSaveMetaDataItem(stream.GetContext(), metaData, name))
        return true;
    TMetaDataItem<IValueSerializable> serializer(metaData, name);
    if (!serializer)
        return true;
    return SaveItem(stream, name, metaData, *serializer.Get(), policy);
}

bool LoadMetaDataItem(const IReadDataStream& stream, const char* name, const INamedObjectsFactory* metaData,
                      const IDataModelPersistencyPolicy* policy)
{
    if (policy && !policy->CanLoadMetaDataItem(stream.GetContext(), metaData, name))
        return true;
    TMetaDataItem<IValueDeSerialize> deserializer(metaData, name);
    if (!deserializer)
        return true;
    return LoadItem(stream, name, metaData, *deserializer.Get(), policy);
}

void SaveMetaDataItems(IWriteDataStream& stream, const char* key, const INamedObjectsFactory* metaData,
                       const IDataModelPersistencyPolicy* policy)
{
    Velk::Runtime::CDepthGuard depth(t_metaDataDepth, kMaxMetaDataDepth);
    if (depth.TooDeep() || !metaData)
        return;
    std::vector<std::string> names = GetItemNames(metaData);
    for (size_t i = 0; i < names.size(); ++i) {
        const char* name = names[i].c_str();
        if (policy && !policy->CanSaveMetaDataItem(stream.GetContext(), metaData, name))
            continue;
        TMetaDataItem<IValueSerializable> serializer(metaData, name);
        if (!serializer)
            continue;
        if (policy) {
            TMetaDataItem<IConstObjectInfo> info(metaData, name);
            if (!policy->CanSave(stream.GetContext(), info.Get()))
                continue;
        }
        CMetaDataValueSerializer items(metaData, std::move(names), i, serializer.Get(), policy);
        stream.WriteObject(key, items);
        return;
    }
}

void LoadMetaDataItems(const IReadDataStream& stream, const char* key, const INamedObjectsFactory* metaData,
                       const IDataModelPersistencyPolicy* policy)
{
    Velk::Runtime::CDepthGuard depth(t_metaDataDepth, kMaxMetaDataDepth);
    if (depth.TooDeep() || !metaData)
        return;
    std::vector<std::string> names = GetItemNames(metaData);
    for (size_t i = 0; i < names.size(); ++i) {
        const char* name = names[i].c_str();
        if (policy && !policy->CanLoadMetaDataItem(stream.GetContext(), metaData, name))
            continue;
        TMetaDataItem<IValueDeSerialize> deserializer(metaData, name);
        if (!deserializer)
            continue;
        CMetaDataValueDeserializer items(metaData, std::move(names), i, deserializer.Get(), policy);
        stream.ReadObject(key, items);
        if (!items.IsDone() && !stream.IsIncremental()) {
            // No ".meta" entry in a complete source: every accepted item goes
            // back to its default.
            Velk::Serialization::CEmptyDataObject empty(stream.GetContext(), false);
            items.DeSerializeFrom(empty);
        }
        return;
    }
}

bool SaveObjectMetaData(IWriteDataStream& stream, const char* name, const IConstObjectInfo* info,
                        const IDataModelPersistencyPolicy* policy)
{
    const INamedObjectsFactory* metaData = info ? info->GetMetaDataFactory() : nullptr;
    if (!metaData)
        return true;
    SaveMetaDataItems(stream, MetaKey(name).c_str(), metaData, policy);
    return !policy || policy->CanSave(stream.GetContext(), info);
}

bool LoadObjectMetaData(const IReadDataStream& stream, const char* name, const IConstObjectInfo* info,
                        const IDataModelPersistencyPolicy* policy)
{
    const INamedObjectsFactory* metaData = info ? info->GetMetaDataFactory() : nullptr;
    if (!metaData)
        return true;
    LoadMetaDataItems(stream, MetaKey(name).c_str(), metaData, policy);
    return !policy || policy->CanLoad(stream.GetContext(), info);
}

bool SaveObject(IWriteDataStream& stream, const char* name, const Velk::Runtime::IDynamicObject* object,
                const IDataModelPersistencyPolicy* policy)
{
    const auto* serializer = QueryConst<Velk::Serialization::IValueSerialize>(object);
    if (!serializer)
        return false;
    if (!SaveObjectMetaData(stream, name, QueryConst<IConstObjectInfo>(object), policy))
        return true;
    return WriteValue(stream, name, *serializer);
}

bool LoadObject(const IReadDataStream& stream, const char* name, Velk::Runtime::IDynamicObject* object,
                const IDataModelPersistencyPolicy* policy)
{
    auto* deserializer = Query<IValueDeSerialize>(object);
    if (!deserializer)
        return false;
    if (!LoadObjectMetaData(stream, name, QueryConst<IConstObjectInfo>(object), policy))
        return true;
    return ReadValue(stream, name, *deserializer);
}

namespace {

std::vector<std::string> GetEntryNames(const Velk::Runtime::IConstDynamicObjectsDictionary& dictionary)
{
    return Velk::Runtime::CollectNames(dictionary.GetNames());
}

} // namespace

bool LoadObjects(const IReadDataStream& stream, const Velk::Runtime::IConstDynamicObjectsDictionary& dictionary,
                 const IDataModelPersistencyPolicy* policy)
{
    // Names first: a listener of a loaded value may change the dictionary, so
    // each object is looked up again when its turn comes.
    const std::vector<std::string> names = GetEntryNames(dictionary);
    std::vector<char> priority(names.size(), 0);
    for (size_t i = 0; i < names.size(); ++i)
        priority[i] = HasPersistencePriority(dictionary.GetObject(names[i].c_str())) ? 1 : 0;
    bool result = true;
    for (int pass = 1; pass >= 0; --pass) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (priority[i] != pass)
                continue;
            const char* name = names[i].c_str();
            Velk::Runtime::IDynamicObject* object = dictionary.GetObject(name);
            auto* deserializer = Query<IValueDeSerialize>(object);
            if (!deserializer)
                continue;
            if (LoadObjectMetaData(stream, name, QueryConst<IConstObjectInfo>(object), policy))
                result = ReadValue(stream, name, *deserializer) && result;
        }
    }
    return result;
}

bool SaveObjects(IWriteDataStream& stream, const Velk::Runtime::IConstDynamicObjectsDictionary& dictionary,
                 const IDataModelPersistencyPolicy* policy)
{
    bool result = true;
    for (const std::string& name : GetEntryNames(dictionary))
        result = SaveObject(stream, name.c_str(), dictionary.GetObject(name.c_str()), policy) && result;
    return result;
}

} // namespace Velk::DataModel
