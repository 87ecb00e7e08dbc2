#include "math/functions/CConstantFunction.h"

#include "core/runtime/TStaticFactory.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"
#include "math/functions/CConstant.h"

namespace Velk::Math {

bool CConstantFunction::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    return WriteConstantValue(stream, m_value);
}

bool CConstantFunction::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    return ReadConstantValue(stream, m_value);
}

bool CConstantBinaryFunction::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    return WriteConstantValue(stream, m_value);
}

bool CConstantBinaryFunction::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    return ReadConstantValue(stream, m_value);
}

VELK_REGISTER_CLASS(CConstantFunction, IFunction);
VELK_REGISTER_CLASS(CConstantBinaryFunction, IBinaryFunction);

} // namespace Velk::Math
