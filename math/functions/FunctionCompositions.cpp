#include <memory>
#include <typeinfo>
#include <vector>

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

// Chains of combinations

namespace Detail {

struct CCombinationChain
{
    // The nodes of class C down the first-operand side, top first, and what lies below them.
    template <class C, class T>
    static const T* Walk(const T* node, std::vector<const C*>& chain)
    {
        while (node != nullptr && typeid(*node) == typeid(C)) {
            const C* combination = static_cast<const C*>(node);
            chain.push_back(combination);
            node = combination->m_func1;
        }
        return node;
    }

    template <class C, class T>
    static T* Clone(const T* operand)
    {
        std::vector<const C*> chain;
        std::unique_ptr<T> below(CloneOrNull(Walk<C>(operand, chain)));
        // Bottom up, each copy built as its copy constructor would, around the copy below it.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            std::unique_ptr<T> second(CloneOrNull((*it)->m_func2));
            std::unique_ptr<IBinaryFunction> combine(CloneOrNull((*it)->m_combineFunction));
            auto* copy = new C(nullptr, second.get(), combine.get(), true);
            second.release();
            combine.release();
            copy->m_func1 = below.release();
            below.reset(copy);
        }
        return below.release();
    }

    template <class C, class T>
    static void Destroy(T* operand)
    {
        // Unlink each owning node from its first operand before destroying it.
        while (operand != nullptr && typeid(*operand) == typeid(C) && static_cast<C*>(operand)->m_owned) {
            C* combination = static_cast<C*>(operand);
            operand = combination->m_func1;
            combination->m_func1 = nullptr;
            delete combination;
        }
        delete operand;
    }
};

IConstant* CloneFirstOperand(const IConstant* operand)
{
    return CCombinationChain::Clone<CConstantsCombination>(operand);
}

IFunction* CloneFirstOperand(const IFunction* operand)
{
    return CCombinationChain::Clone<CFunctionsCombination>(operand);
}

IBinaryFunction* CloneFirstOperand(const IBinaryFunction* operand)
{
    return CCombinationChain::Clone<CBinaryFunctionsCombination>(operand);
}

void DestroyFirstOperand(IConstant* operand) { CCombinationChain::Destroy<CConstantsCombination>(operand); }
void DestroyFirstOperand(IFunction* operand) { CCombinationChain::Destroy<CFunctionsCombination>(operand); }
void DestroyFirstOperand(IBinaryFunction* operand) { CCombinationChain::Destroy<CBinaryFunctionsCombination>(operand); }

} // namespace Detail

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
    const Detail::CReadScope<IConstant> change(m_evaluation, this);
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
    const Detail::CReadScope<IBinaryFunction> change(m_evaluation, this);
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
    const Detail::CReadScope<IFunction> change(m_evaluation, this);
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
    const Detail::CReadScope<IBinaryFunction> change(m_evaluation, this);
    const bool ok = ReadHolder(stream, "value", m_value,
                               [] { return std::pair<IBinaryFunction*, bool>(SharedAverage(), false); });
    return ok || stream.IsIncremental();
}

} // namespace Velk::Math
