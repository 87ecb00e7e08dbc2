#include "math/functions/CSweptValues.h"

#include <string>
#include <type_traits>

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"
#include "math/functions/FunctionsLibrary.h"

namespace Velk::Math {

namespace Detail {

namespace {
// Largest table accepted from SetCapacity or a stream (2^20 slots).
constexpr int32_t kMaxTableLength = 1 << 20;
} // namespace

int32_t CSweptRing::TableLength(unsigned count)
{
    int32_t length = 2;
    while (length < kMaxTableLength && static_cast<unsigned>(length) < count)
        length *= 2;
    return length;
}

bool CSweptRing::Locate(const double* times, double x, int32_t& index, double& weight) const
{
    // 64-bit index arithmetic: a stored or extreme rate cannot overflow it.
    const int64_t k = currentIndex;
    const int64_t lo = k - pointsCount;
    const double target = times[k & mask] + x;
    int64_t i = k + TruncateToInt32(pointsPerSecond * x + 0.5);
    if (i < lo + 1)
        i = lo + 1;
    if (i > k - 1)
        i = k - 1;
    while (i < k - 1 && target > times[i & mask])
        ++i;
    while (i > lo && times[i & mask] > target)
        --i;
    if (i == lo)
        return false;
    const double a = times[i & mask];
    const double b = times[(i + 1) & mask];
    index = static_cast<int32_t>(i & mask);
    weight = (target - a) / (b - a);
    return true;
}

bool CSweptRing::IsConsistent(int32_t valueCount, int32_t timeCount) const
{
    if (valueCount != timeCount || mask < 1 || mask >= kMaxTableLength)
        return false;
    const int32_t length = mask + 1;
    if ((length & mask) != 0 || valueCount != length)
        return false;
    // Bookkeeping must stay inside the table so that evaluation never reads
    // outside it.
    if (pointsCount < 0 || pointsCount > length)
        return false;
    if (currentIndex < -1 || currentIndex > mask)
        return false;
    if (currentIndex == -1 && pointsCount != 0)
        return false;
    return true;
}

} // namespace Detail

namespace {

using Velk::Serialization::IReadDataStream;
using Velk::Serialization::IWriteDataStream;

constexpr int32_t kMaxStoredTable = 1 << 20;

std::string Key(const char* prefix, size_t index) { return prefix + std::to_string(index); }

class CDoubleTableSerializer : public Velk::Serialization::ISerialize
{
public:
    CDoubleTableSerializer(const CSweptValues::DoubleVector& table, const char* prefix)
        : m_table(table), m_prefix(prefix)
    {
    }
    bool SerializeTo(IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt((std::string(m_prefix) + "Count").c_str(), m_table.count);
        for (int32_t i = 0; i < m_table.count; ++i)
            ok = stream.WriteDouble(Key(m_prefix, static_cast<size_t>(i)).c_str(), m_table.data[i]) && ok;
        return ok;
    }

private:
    const CSweptValues::DoubleVector& m_table;
    const char* m_prefix;
};

class CDoubleTableDeSerializer : public Velk::Serialization::IDeSerialize
{
public:
    CDoubleTableDeSerializer(CSweptValues::DoubleVector& table, const char* prefix) : m_table(table), m_prefix(prefix) {}
    bool DeSerializeFrom(const IReadDataStream& stream) override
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

private:
    CSweptValues::DoubleVector& m_table;
    const char* m_prefix;
};

template <class V>
bool ReadField(const IReadDataStream& stream, const char* name, V& field)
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

} // namespace

CSweptValues::CSweptValues(const CSweptValues& other)
    : IFunction()
    , m_defaultValue(other.m_defaultValue)
    , m_values(other.m_values)
    , m_times(other.m_times)
    , m_ring(other.m_ring)
{
}

void CSweptValues::SetCapacity(unsigned count)
{
    const int32_t length = Detail::CSweptRing::TableLength(count);
    m_values.SetSizeNoCopy(0, true);
    m_times.SetSizeNoCopy(0, true);
    m_values.SetSizeNoCopy(length, true);
    m_times.SetSizeNoCopy(length, true);
    for (int32_t i = 0; i < length; ++i) {
        m_values.data[i] = 0.0;
        m_times.data[i] = 0.0;
    }
    m_ring.currentIndex = -1;
    m_ring.mask = length - 1;
    m_ring.pointsCount = 0;
}

bool CSweptValues::AddPoint(double time, double value)
{
    if (m_values.count == 0 || m_times.count != m_values.count)
        return false;
    Detail::CSweptRing& r = m_ring;
    if (r.currentIndex != -1 && !(time > m_times.data[r.currentIndex & r.mask]))
        return false;
    const int32_t length = r.mask + 1;
    r.pointsCount = r.pointsCount + 1 < length ? r.pointsCount + 1 : length;
    r.currentIndex = (r.currentIndex + 1) & r.mask;
    m_values.data[r.currentIndex] = value;
    m_times.data[r.currentIndex] = time;
    if (r.pointsCount > 1) {
        const double oldest = m_times.data[(r.currentIndex - r.pointsCount + 1) & r.mask];
        r.pointsPerSecond = (r.pointsCount - 1) / (time - oldest);
    }
    return true;
}

double CSweptValues::Evaluate(double x) const
{
    const Detail::CSweptRing& r = m_ring;
    if (r.pointsCount <= 0 || r.currentIndex < 0)
        return m_defaultValue;
    if (x >= 0.0)
        return m_values.data[r.currentIndex & r.mask];
    if (r.pointsCount == 1)
        return m_defaultValue;
    int32_t index = 0;
    double weight = 0.0;
    if (!r.Locate(m_times.data, x, index, weight))
        return m_defaultValue;
    const double p = m_values.data[index];
    const double q = m_values.data[(index + 1) & r.mask];
    return weight * (q - p) + p;
}

bool CSweptValues::SerializeTo(IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("version", 1);
    CDoubleTableSerializer values(m_values, "value");
    ok = stream.WriteObject("values", values) && ok;
    CDoubleTableSerializer times(m_times, "time");
    ok = stream.WriteObject("times", times) && ok;
    ok = stream.WriteInt("currentIndex", m_ring.currentIndex) && ok;
    ok = stream.WriteInt("mask", m_ring.mask) && ok;
    ok = stream.WriteInt("pointsCount", m_ring.pointsCount) && ok;
    ok = stream.WriteDouble("duration", m_ring.duration) && ok;
    ok = stream.WriteDouble("pointsPerSecond", m_ring.pointsPerSecond) && ok;
    ok = stream.WriteDouble("defaultValue", m_defaultValue) && ok;
    return ok;
}

bool CSweptValues::DeSerializeFrom(const IReadDataStream& stream)
{
    int version = 0;
    bool ok = stream.ReadInt("version", version);
    CDoubleTableDeSerializer values(m_values, "value");
    ok = stream.ReadObject("values", values) && ok;
    CDoubleTableDeSerializer times(m_times, "time");
    ok = stream.ReadObject("times", times) && ok;
    ok = ReadField(stream, "currentIndex", m_ring.currentIndex) && ok;
    ok = ReadField(stream, "mask", m_ring.mask) && ok;
    ok = ReadField(stream, "pointsCount", m_ring.pointsCount) && ok;
    ok = ReadField(stream, "duration", m_ring.duration) && ok;
    ok = ReadField(stream, "pointsPerSecond", m_ring.pointsPerSecond) && ok;
    ok = ReadField(stream, "defaultValue", m_defaultValue) && ok;

    if (!m_ring.IsConsistent(m_values.count, m_times.count)) {
        Reset();
        return stream.IsIncremental();
    }
    return ok || stream.IsIncremental();
}

void CSweptValues::Reset()
{
    m_values.SetSizeNoCopy(0, true);
    m_times.SetSizeNoCopy(0, true);
    m_ring.mask = 0;
    m_ring.currentIndex = 0;
    m_ring.pointsCount = 0;
    m_defaultValue = 0.0;
}

} // namespace Velk::Math
