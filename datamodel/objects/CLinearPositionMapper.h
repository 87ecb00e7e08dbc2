#pragma once

#include "datamodel/objects/IParamValueToText.h"

namespace Velk::DataModel::Objects {

// Maps values linearly over [min, max] after quantising them by type.
class CLinearPositionMapper : public IParamPositionMapper
{
public:
    CLinearPositionMapper(int type, double min, double max);
    CLinearPositionMapper(const CLinearPositionMapper& other) = default;
    CLinearPositionMapper& operator=(const CLinearPositionMapper& other) = default;
    ~CLinearPositionMapper() override = default;

    double ValueToPosition(double value) const override;
    double PositionToValue(double position) const override;
    IParamPositionMapper* Clone() const override;

    void SetType(int type) { m_type = type; }
    void SetMin(double min);
    void SetMax(double max);

    int GetType() const { return m_type; }
    double GetMin() const { return m_min; }
    double GetMax() const { return m_max; }

private:
    void UpdateRange();

    int m_type;
    double m_min;
    double m_max;
    double m_range; // never 0
};

} // namespace Velk::DataModel::Objects
