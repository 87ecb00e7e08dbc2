#pragma once

#include <cstdint>
#include <vector>

#include "core/containers/TDynamicVector.h"
#include "math/functions/IFunction.h"

namespace Velk::Math {

namespace Detail {

// Ring-buffer bookkeeping shared by the swept tables: logical index i lives
// in slot (i AND mask).
struct CSweptRing
{
    int32_t currentIndex = -1;
    int32_t mask = 0;
    int32_t pointsCount = 0;
    double duration = 0.0;
    double pointsPerSecond = 0.0;

    static int32_t TableLength(unsigned count);
    // Finds the interval holding times[current] + x: returns false when the
    // target lies before the oldest point; otherwise i and the weight of point i+1.
    bool Locate(const double* times, double x, int32_t& index, double& weight) const;
    // Checks stored bookkeeping against the table lengths.
    bool IsConsistent(int32_t valueCount, int32_t timeCount) const;
};

} // namespace Detail

// The recent history of a number as a function of how long ago: at x < 0 the
// value -x seconds before the newest point, linearly interpolated; at x >= 0
// the newest value.
class CSweptValues : public IFunction
{
public:
    static constexpr const char* ClassId = "{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}";
    using DoubleVector = Velk::Core::TDynamicVector<double>;

    CSweptValues() = default;
    CSweptValues(const CSweptValues& other);
    CSweptValues& operator=(const CSweptValues&) = delete;
    ~CSweptValues() override = default;

    void SetCapacity(unsigned count);
    bool AddPoint(double time, double value);
    void SetDuration(double seconds) { m_ring.duration = seconds; }
    void SetDefaultValue(double value) { m_defaultValue = value; }

    double Evaluate(double x) const override;
    IFunction* Clone() const override { return new CSweptValues(*this); }
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    double GetDefaultValue() const { return m_defaultValue; }
    double GetDuration() const { return m_ring.duration; }
    double GetPointsPerSecond() const { return m_ring.pointsPerSecond; }
    int32_t GetCurrentIndex() const { return m_ring.currentIndex; }
    int32_t GetMask() const { return m_ring.mask; }
    int32_t GetPointsCount() const { return m_ring.pointsCount; }
    int32_t GetTableLength() const { return m_values.count; }

private:
    void Reset();

    double m_defaultValue = 0.0;
    DoubleVector m_values;
    DoubleVector m_times;
    Detail::CSweptRing m_ring;
};

} // namespace Velk::Math
