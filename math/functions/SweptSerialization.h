#pragma once

#include <type_traits>

#include "core/containers/TDynamicVector.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/ISerialize.h"
#include "core/serialization/IWriteDataStream.h"

namespace Velk::Math::Detail {

struct CSweptRing;

// Stored form of a table of doubles in the swept functions: prefix + "Count", then
// prefix + index for each value.
class CDoubleTableSerializer : public Velk::Serialization::ISerialize
{
public:
    CDoubleTableSerializer(const Velk::Core::TDynamicVector<double>& table, const char* prefix)
        : m_table(table), m_prefix(prefix)
    {
    }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;

private:
    const Velk::Core::TDynamicVector<double>& m_table;
    const char* m_prefix;
};

class CDoubleTableDeSerializer : public Velk::Serialization::IDeSerialize
{
public:
    CDoubleTableDeSerializer(Velk::Core::TDynamicVector<double>& table, const char* prefix)
        : m_table(table), m_prefix(prefix)
    {
    }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

private:
    Velk::Core::TDynamicVector<double>& m_table;
    const char* m_prefix;
};

// Reads one number; a stream that is not incremental resets a field it lacks.
template <class V>
bool ReadSweptField(const Velk::Serialization::IReadDataStream& stream, const char* name, V& field)
{
    V value{};
    bool read;
    if constexpr (std::is_same_v<V, double>)
        read = stream.ReadDouble(name, value);
    else
        read = stream.ReadInt(name, value);
    if (read)
        field = value;
    else if (!stream.IsIncremental())
        field = V{};
    return read;
}

// The ring bookkeeping fields ("currentIndex" ... "pointsPerSecond"); every field is
// written or read, the result says whether all were.
bool WriteSweptRing(Velk::Serialization::IWriteDataStream& stream, const CSweptRing& ring);
bool ReadSweptRing(const Velk::Serialization::IReadDataStream& stream, CSweptRing& ring);

} // namespace Velk::Math::Detail
