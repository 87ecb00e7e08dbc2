#pragma once

#include "math/functions/IFunction.h"

namespace Velk::Math {

// f(x) = value: the default curve of a curve description.
class CConstantFunction : public IFunction
{
public:
    static constexpr const char* ClassId = "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}";

    explicit CConstantFunction(double value = 0.0)
        : m_value(value)
    {
    }

    double Evaluate(double) const override { return m_value; }
    IFunction* Clone() const override { return new CConstantFunction(m_value); }
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    // Where the value lives, for compiled formulas that read it in place.
    const double* GetValuePlace() const { return &m_value; }

private:
    double m_value;
};

// f(x, y) = value: the default surface of a surface description.
class CConstantBinaryFunction : public IBinaryFunction
{
public:
    static constexpr const char* ClassId = "{D21815E0-885C-4996-B493-90E08E953055}";

    explicit CConstantBinaryFunction(double value = 0.0)
        : m_value(value)
    {
    }

    double Evaluate(double, double) const override { return m_value; }
    IBinaryFunction* Clone() const override { return new CConstantBinaryFunction(m_value); }
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    // Where the value lives, for compiled formulas that read it in place.
    const double* GetValuePlace() const { return &m_value; }

private:
    double m_value;
};

} // namespace Velk::Math
