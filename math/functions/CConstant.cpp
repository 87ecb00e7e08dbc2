#include "math/functions/CConstant.h"

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

namespace Velk::Math {

bool WriteConstantValue(Velk::Serialization::IWriteDataStream& stream, double value)
{
    return stream.WriteDouble("value", value);
}

bool ReadConstantValue(const Velk::Serialization::IReadDataStream& stream, double& value)
{
    double read = 0.0;
    if (stream.ReadDouble("value", read)) {
        value = read;
        return true;
    }
    if (stream.IsIncremental())
        return true;
    value = 0.0;
    return false;
}

bool CConstant::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    return WriteConstantValue(stream, m_value);
}

bool CConstant::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    return ReadConstantValue(stream, m_value);
}

} // namespace Velk::Math
