#pragma once

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/ITypeSerializable.h"
#include "core/serialization/IWriteDataStream.h"

namespace Velk::Math {

class IFunction;
class IBinaryFunction;
class IConstant;

// Deepest nesting of data objects that a stored function tree may take. Each
// typed object takes two levels (its entry and its content), a list one more. A
// deeper tree (a long flat formula is a deep chain of combinations) fails to write
// instead of exhausting the stack, and what is written stays within the depth that
// the binary reader accepts (CMemDataObject::kMaxBinaryDepth) with room for the
// document around it.
constexpr int kMaxStoredFunctionLevels = 960;

namespace Detail {

// Counts the levels that the function writers of this thread are nested in.
class CStoredLevels
{
public:
    explicit CStoredLevels(int levels);
    ~CStoredLevels();
    CStoredLevels(const CStoredLevels&) = delete;
    CStoredLevels& operator=(const CStoredLevels&) = delete;

    // False when these levels would pass kMaxStoredFunctionLevels.
    bool Within() const { return m_within; }

private:
    int m_levels;
    bool m_within;
};

} // namespace Detail

// How the math classes store the functions they hold: as typed objects
// ("isNull", "type", content under the encoded class id), re-created by class id.
// Fails without writing when the tree is nested too deep.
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
