#pragma once

#include "core/containers/CCharString.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"

namespace Velk::DataModel {

// Reads of the well-known metadata items of model objects. Every item object
// created to answer is given back to its factory before returning.

// The value of a numeric ("persistent", "locked", ...) or text item; false
// when there is no factory or no such item.
bool ReadMetaDataNumber(const Velk::Runtime::INamedObjectsFactory* metaData, const char* name, double& value);
bool ReadMetaDataText(const Velk::Runtime::INamedObjectsFactory* metaData, const char* name,
                      Velk::Core::CCharString& text);

// "persistent" > 0, true without the item.
bool IsPersistent(const IConstObjectInfo* info);
// "read_only" > 0.
bool IsReadOnly(const IConstObjectInfo* info);
// "persistence_priority" > 0, through the object's description.
bool HasPersistencePriority(const Velk::Runtime::IDynamicObject* object);
// "is_reference" > 0.
bool IsReference(const IConstObjectInfo* info);
// The "locked" item as a writable parameter, or empty.
ModelFaces::TMetaDataItem<ModelFaces::IParam> GetLockedItem(const Velk::Runtime::INamedObjectsFactory* metaData);

// Interface id of the first model face the object has: parameter, string,
// curve, surface, custom property, object group; null for none.
const char* GetModelObjectTypeId(const Velk::Runtime::IDynamicObject* object);

// Sets every writable value of the object to its description's default; a
// writable group resets its members, recursively, and answers true.
bool ResetToDefaultValues(Velk::Runtime::IDynamicObject* object);

} // namespace Velk::DataModel
