#include "math/functions/CConstant.h"
#include "math/functions/CFunctionsComposition.h"
#include "math/functions/TBinaryFunction.h"
#include "math/functions/TFunction.h"
#include "math/functions/TNFunctionsCombination.h"
#include "math/functions/TOwnershipWithCloneTypeDeSerializer.h"

namespace Velk::Math {

namespace {

using Velk::Serialization::IReadDataStream;
using Velk::Serialization::IWriteDataStream;
using Velk::Serialization::TOwnershipWithCloneTypeDeSerializer;

IFunction* SharedIdentity() { return TFunction<&FunctionsLibrary::Identity>::GetInstance(); }
IBinaryFunction* SharedAverage() { return TBinaryFunction<&FunctionsLibrary::Average>::GetInstance(); }

// Reads one holder; a missing entry on a complete stream, or an entry stored
// as null, leaves the holder with its default so that it stays evaluable.
template <class T, class MakeDefault>
bool ReadHolder(const IReadDataStream& stream, const char* name, Velk::Core::TOwnershipWithClone<T>& holder,
                MakeDefault makeDefault)
{
    TOwnershipWithCloneTypeDeSerializer<T> deserializer(holder);
    const bool read = stream.ReadObject(name, deserializer);
    if ((!read && !stream.IsIncremental()) || holder.Get() == nullptr) {
        auto [object, owned] = makeDefault();
        holder.Set(object, owned);
    }
    return read;
}

} // namespace

// Combinations

CConstantsCombination::CConstantsCombination()
    : TNFunctionsCombination(new CConstant(0.0), new CConstant(0.0), SharedAverage()->Clone(), true)
{
}

IConstant* CConstantsCombination::CreateDefault() const { return new CConstant(0.0); }

CFunctionsCombination::CFunctionsCombination()
    : TNFunctionsCombination(SharedIdentity(), SharedIdentity(), SharedAverage(), false)
{
}

IFunction* CFunctionsCombination::CreateDefault() const { return SharedIdentity()->Clone(); }

CBinaryFunctionsCombination::CBinaryFunctionsCombination()
    : TNFunctionsCombination(SharedAverage(), SharedAverage(), SharedAverage(), false)
{
}

IBinaryFunction* CBinaryFunctionsCombination::CreateDefault() const { return SharedAverage()->Clone(); }

// Compositions

CConstantComposition::CConstantComposition()
    : m_function(SharedIdentity()->Clone(), true), m_constFunction(new CConstant(0.0), true)
{
}

bool CConstantComposition::SerializeTo(IWriteDataStream& stream) const
{
    bool ok = WriteTypedObject(stream, "function", m_function.Get());
    ok = WriteTypedObject(stream, "constFunction", m_constFunction.Get()) && ok;
    return ok;
}

bool CConstantComposition::DeSerializeFrom(const IReadDataStream& stream)
{
    bool ok = ReadHolder(stream, "function", m_function,
                         [] { return std::pair<IFunction*, bool>(SharedIdentity(), false); });
    ok = ReadHolder(stream, "constFunction", m_constFunction,
                    [] { return std::pair<IConstant*, bool>(new CConstant(0.0), true); }) && ok;
    return ok;
}

CBinaryFunctionComposition::CBinaryFunctionComposition()
    : m_function(SharedIdentity(), false), m_binaryFunction(SharedAverage(), false)
{
}

bool CBinaryFunctionComposition::SerializeTo(IWriteDataStream& stream) const
{
    bool ok = WriteTypedObject(stream, "function", m_function.Get());
    ok = WriteTypedObject(stream, "binaryFunction", m_binaryFunction.Get()) && ok;
    return ok;
}

bool CBinaryFunctionComposition::DeSerializeFrom(const IReadDataStream& stream)
{
    bool ok = ReadHolder(stream, "function", m_function,
                         [] { return std::pair<IFunction*, bool>(SharedIdentity(), false); });
    ok = ReadHolder(stream, "binaryFunction", m_binaryFunction,
                    [] { return std::pair<IBinaryFunction*, bool>(SharedAverage(), false); }) && ok;
    return ok || stream.IsIncremental();
}

// Proxies

CFunctionProxy::CFunctionProxy(IFunction* function, bool owned)
    : m_value(function ? function : SharedIdentity(), function ? owned : false)
{
}

bool CFunctionProxy::SerializeTo(IWriteDataStream& stream) const
{
    return WriteTypedObject(stream, "value", m_value.Get());
}

bool CFunctionProxy::DeSerializeFrom(const IReadDataStream& stream)
{
    const bool ok = ReadHolder(stream, "value", m_value,
                               [] { return std::pair<IFunction*, bool>(SharedIdentity(), false); });
    return ok || stream.IsIncremental();
}

CBinaryFunctionProxy::CBinaryFunctionProxy(IBinaryFunction* function, bool owned)
    : m_value(function ? function : SharedAverage(), function ? owned : false)
{
}

bool CBinaryFunctionProxy::SerializeTo(IWriteDataStream& stream) const
{
    return WriteTypedObject(stream, "value", m_value.Get());
}

bool CBinaryFunctionProxy::DeSerializeFrom(const IReadDataStream& stream)
{
    const bool ok = ReadHolder(stream, "value", m_value,
                               [] { return std::pair<IBinaryFunction*, bool>(SharedAverage(), false); });
    return ok || stream.IsIncremental();
}

} // namespace Velk::Math
