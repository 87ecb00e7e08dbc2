#include "math/functions/CConstant.h"

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

namespace Velk::Math {

bool CConstant::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    return stream.WriteDouble("value", m_value);
}

bool CConstant::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    double value = 0.0;
    if (stream.ReadDouble("value", value)) {
        m_value = value;
        return true;
    }
    if (stream.IsIncremental())
        return true;
    m_value = 0.0;
    return false;
}

} // namespace Velk::Math
