#pragma once

#include <cstdint>
#include <vector>

#include "core/containers/TDynamicVector.h"
#include "math/functions/CSweptValues.h"
#include "math/functions/IFunction.h"

namespace Velk::Math {

// The recent history of a curve: at (t, y) with t < 0 the recorded curves'
// value at y, -t seconds before the newest curve, interpolated in time.
class CSweptCurvesFunction : public IBinaryFunction
{
public:
    static constexpr const char* ClassId = "{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}";

    CSweptCurvesFunction();
    CSweptCurvesFunction(const CSweptCurvesFunction& other);
    CSweptCurvesFunction& operator=(const CSweptCurvesFunction&) = delete;
    ~CSweptCurvesFunction() override;

    void SetCapacity(unsigned count);
    bool AddCurve(double time, const IFunction& curve);
    void SetDuration(double seconds) { m_ring.duration = seconds; }
    void SetDefaultCurve(const IFunction& curve);

    double Evaluate(double t, double y) const override;
    IBinaryFunction* Clone() const override { return new CSweptCurvesFunction(*this); }
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    const IFunction* GetDefaultCurve() const { return m_defaultValue; }
    int32_t GetCurrentIndex() const { return m_ring.currentIndex; }
    int32_t GetMask() const { return m_ring.mask; }
    int32_t GetPointsCount() const { return m_ring.pointsCount; }
    int32_t GetTableLength() const { return static_cast<int32_t>(m_values.size()); }
    double GetPointsPerSecond() const { return m_ring.pointsPerSecond; }

private:
    void DestroyCurves();
    void Reset();
    double ValueAt(int32_t slot, double y) const;

    IFunction* m_defaultValue;
    std::vector<IFunction*> m_values;
    Velk::Core::TDynamicVector<double> m_times;
    Detail::CSweptRing m_ring;
};

} // namespace Velk::Math
