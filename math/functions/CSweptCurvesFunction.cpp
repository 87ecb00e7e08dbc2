#include <string>

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"
#include "math/functions/CSweptCurvesFunction.h"
#include "math/functions/FunctionSerialization.h"
#include "math/functions/SweptSerialization.h"
#include "math/functions/CConstantFunction.h"

namespace Velk::Math {

namespace {

using Velk::Serialization::IReadDataStream;
using Velk::Serialization::IWriteDataStream;

constexpr int32_t kMaxStoredTable = 1 << 20;

std::string Key(const char* prefix, size_t index) { return prefix + std::to_string(index); }

class CCurveTableSerializer : public Velk::Serialization::ISerialize
{
public:
    explicit CCurveTableSerializer(const std::vector<IFunction*>& table) : m_table(table) {}
    bool SerializeTo(IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt("valueCount", static_cast<int>(m_table.size()));
        for (size_t i = 0; i < m_table.size(); ++i)
            ok = WriteTypedObject(stream, Key("value", i).c_str(), m_table[i]) && ok;
        return ok;
    }

private:
    const std::vector<IFunction*>& m_table;
};

class CCurveTableDeSerializer : public Velk::Serialization::IDeSerialize
{
public:
    explicit CCurveTableDeSerializer(std::vector<IFunction*>& table) : m_table(table) {}
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        bool ok = true;
        int count = 0;
        if (stream.ReadInt("valueCount", count)) {
            if (count < 0 || count > kMaxStoredTable)
                return false;
            while (m_table.size() > static_cast<size_t>(count)) {
                delete m_table.back();
                m_table.pop_back();
            }
            m_table.resize(static_cast<size_t>(count), nullptr);
        } else {
            ok = false;
        }
        for (size_t i = 0; i < m_table.size(); ++i) {
            IFunction* target = m_table[i];
            if (ReadTypedObject(stream, Key("value", i).c_str(), target)) {
                // A slot stored as null stays as it was.
                if (target != nullptr && target != m_table[i]) {
                    delete m_table[i];
                    m_table[i] = target;
                }
            } else {
                ok = false;
            }
        }
        return ok || stream.IsIncremental();
    }

private:
    std::vector<IFunction*>& m_table;
};

} // namespace

CSweptCurvesFunction::CSweptCurvesFunction() : m_defaultValue(new CConstantFunction(0.0)) {}

CSweptCurvesFunction::CSweptCurvesFunction(const CSweptCurvesFunction& other)
    : IBinaryFunction()
    , m_defaultValue(other.m_defaultValue->Clone())
    , m_values(other.m_values.size(), nullptr)
    , m_times(other.m_times)
    , m_ring(other.m_ring)
{
    for (size_t i = 0; i < other.m_values.size(); ++i)
        m_values[i] = other.m_values[i] ? other.m_values[i]->Clone() : nullptr;
}

CSweptCurvesFunction::~CSweptCurvesFunction()
{
    DestroyCurves();
    delete m_defaultValue;
}

void CSweptCurvesFunction::DestroyCurves()
{
    for (IFunction* curve : m_values)
        delete curve;
    m_values.clear();
}

void CSweptCurvesFunction::SetCapacity(unsigned count)
{
    const int32_t length = Detail::CSweptRing::TableLength(count);
    DestroyCurves();
    m_values.assign(static_cast<size_t>(length), nullptr);
    m_times.SetSizeNoCopy(0, true);
    m_times.SetSizeNoCopy(length, true);
    for (int32_t i = 0; i < length; ++i)
        m_times.data[i] = 0.0;
    m_ring.currentIndex = -1;
    m_ring.mask = length - 1;
    m_ring.pointsCount = 0;
}

bool CSweptCurvesFunction::AddCurve(double time, const IFunction& curve)
{
    if (m_values.empty() || static_cast<int32_t>(m_values.size()) != m_times.count)
        return false;
    Detail::CSweptRing& r = m_ring;
    if (r.currentIndex != -1 && !(time > m_times.data[r.currentIndex & r.mask]))
        return false;
    IFunction* copy = curve.Clone();
    const int32_t length = r.mask + 1;
    r.pointsCount = r.pointsCount + 1 < length ? r.pointsCount + 1 : length;
    r.currentIndex = (r.currentIndex + 1) & r.mask;
    delete m_values[static_cast<size_t>(r.currentIndex)];
    m_values[static_cast<size_t>(r.currentIndex)] = copy;
    m_times.data[r.currentIndex] = time;
    if (r.pointsCount > 1) {
        const double oldest = m_times.data[(r.currentIndex - r.pointsCount + 1) & r.mask];
        r.pointsPerSecond = (r.pointsCount - 1) / (time - oldest);
    }
    return true;
}

void CSweptCurvesFunction::SetDefaultCurve(const IFunction& curve)
{
    IFunction* copy = curve.Clone();
    delete m_defaultValue;
    m_defaultValue = copy;
}

double CSweptCurvesFunction::Evaluate(double t, double y) const
{
    const Detail::CSweptRing& r = m_ring;
    if (r.pointsCount <= 0 || r.currentIndex < 0)
        return m_defaultValue->Evaluate(y);
    if (t >= 0.0) {
        return ValueAt(r.currentIndex & r.mask, y);
    }
    if (r.pointsCount == 1)
        return m_defaultValue->Evaluate(y);
    int32_t index = 0;
    double weight = 0.0;
    if (!r.Locate(m_times.data, t, index, weight))
        return m_defaultValue->Evaluate(y);
    const double p = ValueAt(index, y);
    const double q = ValueAt((index + 1) & r.mask, y);
    return weight * (q - p) + p;
}

double CSweptCurvesFunction::ValueAt(int32_t slot, double y) const
{
    // Reading guarantees curves in the slots of valid points; stay safe anyway.
    const IFunction* curve = m_values[static_cast<size_t>(slot)];
    if (curve == nullptr)
        return m_defaultValue->Evaluate(y);
    return curve->Evaluate(y);
}

bool CSweptCurvesFunction::SerializeTo(IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("version", 1);
    CCurveTableSerializer values(m_values);
    ok = stream.WriteObject("values", values) && ok;
    Detail::CDoubleTableSerializer times(m_times, "time");
    ok = stream.WriteObject("times", times) && ok;
    ok = Detail::WriteSweptRing(stream, m_ring) && ok;
    ok = WriteTypedObject(stream, "defaultValue", m_defaultValue) && ok;
    return ok;
}

bool CSweptCurvesFunction::DeSerializeFrom(const IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    int version = 0;
    stream.ReadInt("version", version);  // not counted
    CCurveTableDeSerializer values(m_values);
    bool ok = stream.ReadObject("values", values);
    Detail::CDoubleTableDeSerializer times(m_times, "time");
    if (!stream.ReadObject("times", times)) {
        ok = false;
        if (!incremental)
            m_times.SetSizeNoCopy(0, true);
    }
    ok = Detail::ReadSweptRing(stream, m_ring) && ok;

    IFunction* target = m_defaultValue;
    const bool defaultRead = ReadTypedObject(stream, "defaultValue", target);
    if (defaultRead && target != nullptr) {
        if (target != m_defaultValue) {
            delete m_defaultValue;
            m_defaultValue = target;
        }
    } else {
        // A default stored as null counts as a failed read: there is always a default.
        ok = false;
        if (target != nullptr && target != m_defaultValue)
            delete target;
        if (!incremental) {
            delete m_defaultValue;
            m_defaultValue = new CConstantFunction(0.0);
        }
    }

    bool consistent = m_ring.IsConsistent(static_cast<int32_t>(m_values.size()), m_times.count);
    if (consistent) {
        // Every valid point must hold a curve.
        for (int32_t n = 0; n < m_ring.pointsCount && consistent; ++n) {
            const int32_t slot = (m_ring.currentIndex - n) & m_ring.mask;
            consistent = m_values[static_cast<size_t>(slot)] != nullptr;
        }
    }
    if (!consistent) {
        Reset();
        return incremental;
    }
    return ok || incremental;
}

void CSweptCurvesFunction::Reset()
{
    DestroyCurves();
    m_times.SetSizeNoCopy(0, true);
    m_ring.mask = 0;
    m_ring.currentIndex = 0;
    m_ring.pointsCount = 0;
    delete m_defaultValue;
    m_defaultValue = new CConstantFunction(0.0);
}

} // namespace Velk::Math
