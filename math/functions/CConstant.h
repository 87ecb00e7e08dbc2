#pragma once

#include "math/functions/IFunction.h"

namespace Velk::Math {

// The stored form of every constant-valued function: one double, "value". A missing value
// keeps the current one on an incremental stream; a full stream without it resets the
// value to 0 and fails.
bool WriteConstantValue(Velk::Serialization::IWriteDataStream& stream, double value);
bool ReadConstantValue(const Velk::Serialization::IReadDataStream& stream, double& value);

// A registered constant holding one double, stored as "value".
class CConstant : public IConstant
{
public:
    static constexpr const char* ClassId = "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}";

    explicit CConstant(double value = 0.0) : m_value(value) {}
    ~CConstant() override = default;

    double Evaluate() const override { return m_value; }
    IConstant* Clone() const override { return new CConstant(m_value); }
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    void SetValue(double value) { m_value = value; }
    // Where the value lives, for compiled formulas that read it in place.
    const double* GetValuePlace() const { return &m_value; }

private:
    double m_value;
};

} // namespace Velk::Math
