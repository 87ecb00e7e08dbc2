#pragma once

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IValueSerialize.h"
#include "core/serialization/IWriteDataStream.h"
#include "datamodel/persistence/IDataModelPersistencyPolicy.h"

namespace Velk::Runtime {
class IDynamicObject;
class IConstDynamicObjectsDictionary;
class INamedObjectsFactory;
} // namespace Velk::Runtime

namespace Velk::DataModel {

class IConstObjectInfo;

// A model object X is kept as two entries: its metadata items under X + ".meta"
// (written first, read first) and its value under X. The policy (may be null)
// gates every object and every metadata item.

bool ReadValue(const Velk::Serialization::IReadDataStream& stream, const char* name,
               Velk::Serialization::IValueDeSerialize& deserializer);
bool WriteValue(Velk::Serialization::IWriteDataStream& stream, const char* name,
                const Velk::Serialization::IValueSerialize& serializer);

// Handle name + ".meta" and answer whether the value may be loaded / saved.
bool LoadObjectMetaData(const Velk::Serialization::IReadDataStream& stream, const char* name,
                        const IConstObjectInfo* info, const IDataModelPersistencyPolicy* policy);
bool SaveObjectMetaData(Velk::Serialization::IWriteDataStream& stream, const char* name,
                        const IConstObjectInfo* info, const IDataModelPersistencyPolicy* policy);

bool LoadObject(const Velk::Serialization::IReadDataStream& stream, const char* name,
                Velk::Runtime::IDynamicObject* object, const IDataModelPersistencyPolicy* policy);
bool SaveObject(Velk::Serialization::IWriteDataStream& stream, const char* name,
                const Velk::Runtime::IDynamicObject* object, const IDataModelPersistencyPolicy* policy);

// Objects with "persistence_priority" > 0 load first. True when every value
// read succeeded.
bool LoadObjects(const Velk::Serialization::IReadDataStream& stream,
                 const Velk::Runtime::IConstDynamicObjectsDictionary& dictionary,
                 const IDataModelPersistencyPolicy* policy);
// True when every object had a serializer and every write made succeeded.
bool SaveObjects(Velk::Serialization::IWriteDataStream& stream,
                 const Velk::Runtime::IConstDynamicObjectsDictionary& dictionary,
                 const IDataModelPersistencyPolicy* policy);

void LoadMetaDataItems(const Velk::Serialization::IReadDataStream& stream, const char* key,
                       const Velk::Runtime::INamedObjectsFactory* metaData, const IDataModelPersistencyPolicy* policy);
void SaveMetaDataItems(Velk::Serialization::IWriteDataStream& stream, const char* key,
                       const Velk::Runtime::INamedObjectsFactory* metaData, const IDataModelPersistencyPolicy* policy);
bool LoadMetaDataItem(const Velk::Serialization::IReadDataStream& stream, const char* name,
                      const Velk::Runtime::INamedObjectsFactory* metaData, const IDataModelPersistencyPolicy* policy);
bool SaveMetaDataItem(Velk::Serialization::IWriteDataStream& stream, const char* name,
                      const Velk::Runtime::INamedObjectsFactory* metaData, const IDataModelPersistencyPolicy* policy);

} // namespace Velk::DataModel
