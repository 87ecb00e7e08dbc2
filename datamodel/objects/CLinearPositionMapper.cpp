#include "datamodel/objects/CLinearPositionMapper.h"

#include "datamodel/objects/ParamValueFunctions.h"

namespace Velk::DataModel::Objects {

CLinearPositionMapper::CLinearPositionMapper(int type, double min, double max)
    : m_type(type)
    , m_min(min)
    , m_max(max)
    , m_range(1.0)
{
    UpdateRange();
}

void CLinearPositionMapper::UpdateRange()
{
    const double range = m_max - m_min;
    m_range = range == 0.0 ? 1.0 : range;
}

void CLinearPositionMapper::SetMin(double min)
{
    m_min = min;
    UpdateRange();
}

void CLinearPositionMapper::SetMax(double max)
{
    m_max = max;
    UpdateRange();
}

double CLinearPositionMapper::ValueToPosition(double value) const
{
    return (Velk::DataModel::QuantizeParamValue(value, m_min, m_max, m_type) - m_min) / m_range;
}

double CLinearPositionMapper::PositionToValue(double position) const
{
    return Velk::DataModel::QuantizeParamValue((m_max - m_min) * position + m_min, m_min, m_max, m_type);
}

IParamPositionMapper* CLinearPositionMapper::Clone() const
{
    return new CLinearPositionMapper(*this);
}

} // namespace Velk::DataModel::Objects
