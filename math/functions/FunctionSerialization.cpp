#include "math/functions/FunctionSerialization.h"

#include "core/serialization/CTypeSerializer.h"
#include "math/functions/IFunction.h"

namespace Velk::Math {

namespace {

using Velk::Serialization::IReadDataStream;

template <class T>
bool ReadNamed(const IReadDataStream& stream, const char* name, T*& target)
{
    Velk::Serialization::TRuntimeDeSerializer<T> reader(target);
    return stream.ReadObject(name, reader);
}

template <class T>
bool ReadEntry(const IReadDataStream& entry, T*& target)
{
    Velk::Serialization::TRuntimeDeSerializer<T> reader(target);
    return reader.DeSerializeFrom(entry);
}

thread_local int t_storedLevels = 0;

} // namespace

namespace Detail {

CStoredLevels::CStoredLevels(int levels) : m_levels(levels), m_within(t_storedLevels + levels <= kMaxStoredFunctionLevels)
{
    if (m_within)
        t_storedLevels += m_levels;
}

CStoredLevels::~CStoredLevels()
{
    if (m_within)
        t_storedLevels -= m_levels;
}

} // namespace Detail

bool WriteTypedObject(Velk::Serialization::IWriteDataStream& stream, const char* name,
                      const Velk::Serialization::ITypeSerializable* object)
{
    const Detail::CStoredLevels levels(2);
    if (!levels.Within())
        return false;
    Velk::Serialization::CTypeSerializer writer(object);
    return stream.WriteObject(name, writer);
}

bool ReadTypedObject(const IReadDataStream& stream, const char* name, IFunction*& target)
{
    return ReadNamed(stream, name, target);
}

bool ReadTypedObject(const IReadDataStream& stream, const char* name, IBinaryFunction*& target)
{
    return ReadNamed(stream, name, target);
}

bool ReadTypedObject(const IReadDataStream& stream, const char* name, IConstant*& target)
{
    return ReadNamed(stream, name, target);
}

bool ReadTypedEntry(const IReadDataStream& entry, IFunction*& target) { return ReadEntry(entry, target); }
bool ReadTypedEntry(const IReadDataStream& entry, IBinaryFunction*& target) { return ReadEntry(entry, target); }
bool ReadTypedEntry(const IReadDataStream& entry, IConstant*& target) { return ReadEntry(entry, target); }

bool TypedEntryHasType(const IReadDataStream& entry)
{
    Velk::Serialization::CTypeDeSerializerTester tester;
    tester.DeSerializeFrom(entry);
    if (tester.IsIncremental())
        return tester.HasType();
    char* type = nullptr;
    const bool has = entry.ReadString("type", &type);
    delete[] type;
    return has;
}

} // namespace Velk::Math
