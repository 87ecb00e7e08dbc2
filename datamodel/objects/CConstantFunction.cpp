#include "datamodel/objects/CConstantFunction.h"

#include "core/runtime/TStaticFactory.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

namespace Velk::Math {

namespace {

bool WriteValue(Velk::Serialization::IWriteDataStream& stream, double value)
{
    return stream.WriteDouble("value", value);
}

// A missing value keeps the current one on an incremental stream; a full
// stream without it resets to 0 and fails.
bool ReadValue(const Velk::Serialization::IReadDataStream& stream, double& value)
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

} // namespace

bool CConstantFunction::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    return WriteValue(stream, m_value);
}

bool CConstantFunction::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    return ReadValue(stream, m_value);
}

bool CConstantBinaryFunction::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    return WriteValue(stream, m_value);
}

bool CConstantBinaryFunction::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    return ReadValue(stream, m_value);
}

VELK_REGISTER_CLASS(CConstantFunction, IFunction);
VELK_REGISTER_CLASS(CConstantBinaryFunction, IBinaryFunction);

} // namespace Velk::Math
