#include "math/functions/CSweptValues.h"

#include <string>

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"
#include "math/functions/FunctionsLibrary.h"
#include "math/functions/SweptSerialization.h"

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

using Detail::CDoubleTableDeSerializer;
using Detail::CDoubleTableSerializer;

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
    ok = Detail::WriteSweptRing(stream, m_ring) && ok;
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
    ok = Detail::ReadSweptRing(stream, m_ring) && ok;
    ok = Detail::ReadSweptField(stream, "defaultValue", m_defaultValue) && ok;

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
