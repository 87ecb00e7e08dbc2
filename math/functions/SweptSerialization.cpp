#include "math/functions/SweptSerialization.h"

#include <string>

#include "math/functions/CSweptValues.h"

namespace Velk::Math::Detail {

namespace {

constexpr int32_t kMaxStoredTable = 1 << 20;

std::string Key(const char* prefix, size_t index) { return prefix + std::to_string(index); }

} // namespace

bool CDoubleTableSerializer::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt((std::string(m_prefix) + "Count").c_str(), m_table.count);
    for (int32_t i = 0; i < m_table.count; ++i)
        ok = stream.WriteDouble(Key(m_prefix, static_cast<size_t>(i)).c_str(), m_table.data[i]) && ok;
    return ok;
}

bool CDoubleTableDeSerializer::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    bool ok = true;
    int count = 0;
    if (stream.ReadInt((std::string(m_prefix) + "Count").c_str(), count)) {
        if (count < 0 || count > kMaxStoredTable)
            return false;
        const int32_t old = m_table.count;
        m_table.SetSize(count, true);
        for (int32_t i = old; i < count; ++i)
            m_table.data[i] = 0.0;
    } else {
        ok = false;
    }
    for (int32_t i = 0; i < m_table.count; ++i) {
        double value = 0.0;
        if (stream.ReadDouble(Key(m_prefix, static_cast<size_t>(i)).c_str(), value))
            m_table.data[i] = value;
        else
            ok = false;
    }
    return ok || stream.IsIncremental();
}

bool WriteSweptRing(Velk::Serialization::IWriteDataStream& stream, const CSweptRing& ring)
{
    bool ok = stream.WriteInt("currentIndex", ring.currentIndex);
    ok = stream.WriteInt("mask", ring.mask) && ok;
    ok = stream.WriteInt("pointsCount", ring.pointsCount) && ok;
    ok = stream.WriteDouble("duration", ring.duration) && ok;
    ok = stream.WriteDouble("pointsPerSecond", ring.pointsPerSecond) && ok;
    return ok;
}

bool ReadSweptRing(const Velk::Serialization::IReadDataStream& stream, CSweptRing& ring)
{
    bool ok = ReadSweptField(stream, "currentIndex", ring.currentIndex);
    ok = ReadSweptField(stream, "mask", ring.mask) && ok;
    ok = ReadSweptField(stream, "pointsCount", ring.pointsCount) && ok;
    ok = ReadSweptField(stream, "duration", ring.duration) && ok;
    ok = ReadSweptField(stream, "pointsPerSecond", ring.pointsPerSecond) && ok;
    return ok;
}

} // namespace Velk::Math::Detail
