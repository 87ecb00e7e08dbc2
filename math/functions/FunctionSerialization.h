#pragma once

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/ITypeSerializable.h"
#include "core/serialization/IWriteDataStream.h"

namespace Velk::Math {

class IFunction;
class IBinaryFunction;
class IConstant;

// How the math classes store the functions they hold: as typed objects
// ("isNull", "type", content under the encoded class id), re-created by class id.
bool WriteTypedObject(Velk::Serialization::IWriteDataStream& stream, const char* name,
                      const Velk::Serialization::ITypeSerializable* object);

// Reads the typed object stored under name into target: in place when target
// already has the stored class, else a new object from the registry (or null).
// Never destroys what target held before; the caller compares and destroys.
bool ReadTypedObject(const Velk::Serialization::IReadDataStream& stream, const char* name, IFunction*& target);
bool ReadTypedObject(const Velk::Serialization::IReadDataStream& stream, const char* name, IBinaryFunction*& target);
bool ReadTypedObject(const Velk::Serialization::IReadDataStream& stream, const char* name, IConstant*& target);

// The same on the typed entry itself (the stream holding "isNull" and "type").
bool ReadTypedEntry(const Velk::Serialization::IReadDataStream& entry, IFunction*& target);
bool ReadTypedEntry(const Velk::Serialization::IReadDataStream& entry, IBinaryFunction*& target);
bool ReadTypedEntry(const Velk::Serialization::IReadDataStream& entry, IConstant*& target);

// Whether a typed entry carries its "type" string.
bool TypedEntryHasType(const Velk::Serialization::IReadDataStream& entry);

} // namespace Velk::Math
