#pragma once

#include "math/functions/CEvaluationCache.h"
#include "math/functions/FunctionSerialization.h"
#include "math/functions/IFunction.h"
#include "math/functions/TBinaryFunction.h"

namespace Velk::Math {

namespace Detail {

// Reads one member of a combination or conditional function (owned after the
// read). A read that fails on a complete stream puts a default in place; an
// object the combination did not own is never destroyed but replaced by a
// private clone when it has to stay.
template <class M, class MakeDefault>
bool ReadCombinationMember(const Velk::Serialization::IReadDataStream& stream, const char* name,
                           M*& member, bool owned, MakeDefault makeDefault)
{
    M* target = owned ? member : nullptr;
    const bool read = ReadTypedObject(stream, name, target);
    if (!read && !stream.IsIncremental()) {
        if (target != nullptr && target != member)
            delete target;
        target = makeDefault();
    }
    if (owned) {
        if (target != nullptr && target != member)
            delete member;
    }
    if (target != nullptr)
        member = target;
    else if (!owned && member != nullptr)
        member = member->Clone();
    return read;
}

template <class M>
M* CloneOrNull(const M* object)
{
    return object ? object->Clone() : nullptr;
}

// The first operand of a combination, cloned or destroyed without recursing down
// a left-leaning chain of combinations of one class: a long flat formula such as
// x+x+...+x builds one node per operator along that side.
IConstant* CloneFirstOperand(const IConstant* operand);
IFunction* CloneFirstOperand(const IFunction* operand);
IBinaryFunction* CloneFirstOperand(const IBinaryFunction* operand);
void DestroyFirstOperand(IConstant* operand);
void DestroyFirstOperand(IFunction* operand);
void DestroyFirstOperand(IBinaryFunction* operand);

struct CCombinationChain;

} // namespace Detail

// Two operands joined by a combining function of two variables. One
// ownership flag covers the three members.
template <class T>
class TNFunctionsCombination : public T
{
public:
    // Used when a member is missing from a complete stream.
    virtual T* CreateDefault() const = 0;

    TNFunctionsCombination(T* func1, T* func2, IBinaryFunction* combineFunction, bool owned)
        : m_func1(func1), m_func2(func2), m_combineFunction(combineFunction), m_owned(owned)
    {
    }

    TNFunctionsCombination(const TNFunctionsCombination& other)
        : m_func1(Detail::CloneFirstOperand(other.m_func1))
        , m_func2(Detail::CloneOrNull(other.m_func2))
        , m_combineFunction(Detail::CloneOrNull(other.m_combineFunction))
        , m_owned(true)
    {
    }

    TNFunctionsCombination& operator=(const TNFunctionsCombination&) = delete;

    ~TNFunctionsCombination() override { Release(); }

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        bool ok = WriteTypedObject(stream, "func1", m_func1);
        ok = WriteTypedObject(stream, "func2", m_func2) && ok;
        ok = WriteTypedObject(stream, "combineFunction", m_combineFunction) && ok;
        return ok;
    }

    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        const Detail::CReadScope<T> change(m_evaluation, this);
        const bool incremental = stream.IsIncremental();
        if (!m_owned && incremental) {
            // A partial update edits private copies, never shared objects.
            m_func1 = Detail::CloneOrNull(m_func1);
            m_func2 = Detail::CloneOrNull(m_func2);
            m_combineFunction = Detail::CloneOrNull(m_combineFunction);
            m_owned = true;
        }
        const bool owned = m_owned;
        bool ok = Detail::ReadCombinationMember(stream, "func1", m_func1, owned,
                                                [this] { return CreateDefault(); });
        ok = Detail::ReadCombinationMember(stream, "func2", m_func2, owned,
                                           [this] { return CreateDefault(); }) && ok;
        ok = Detail::ReadCombinationMember(stream, "combineFunction", m_combineFunction, owned,
                                           [] { return DefaultCombineFunction(); }) && ok;
        m_owned = true;
        return ok || incremental;
    }

    T* GetFunc1() const { return m_func1; }
    T* GetFunc2() const { return m_func2; }
    IBinaryFunction* GetCombineFunction() const { return m_combineFunction; }
    bool IsOwned() const { return m_owned; }

protected:
    static IBinaryFunction* DefaultCombineFunction()
    {
        return TBinaryFunction<&FunctionsLibrary::Average>::GetInstance()->Clone();
    }

    void Release()
    {
        T* first = m_func1;
        m_func1 = nullptr;
        if (m_owned) {
            delete m_func2;
            delete m_combineFunction;
            Detail::DestroyFirstOperand(first);
        }
        m_func2 = nullptr;
        m_combineFunction = nullptr;
    }

    T* m_func1;
    T* m_func2;
    IBinaryFunction* m_combineFunction;
    bool m_owned;
    mutable Detail::CEvaluationCache m_evaluation;

    friend struct Detail::CCombinationChain;
    friend class Detail::CProgramBuilder;
};

// Combination of two constants.
class CConstantsCombination : public TNFunctionsCombination<IConstant>
{
public:
    static constexpr const char* ClassId = "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}";

    CConstantsCombination();
    CConstantsCombination(IConstant* func1, IConstant* func2, IBinaryFunction* combineFunction, bool owned)
        : TNFunctionsCombination(func1, func2, combineFunction, owned)
    {
    }
    CConstantsCombination(const CConstantsCombination&) = default;

    IConstant* CreateDefault() const override;
    double Evaluate() const override
    {
        // Node by node when no program can be built.
        return m_evaluation.Run(*this, typeid(CConstantsCombination), [](const void* node, double, double) {
            const auto& self = *static_cast<const CConstantsCombination*>(static_cast<const IConstant*>(node));
            return self.m_combineFunction->Evaluate(self.m_func1->Evaluate(), self.m_func2->Evaluate());
        });
    }
    IConstant* Clone() const override { return Detail::PreparedClone(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

// Combination of two functions of one variable.
class CFunctionsCombination : public TNFunctionsCombination<IFunction>
{
public:
    static constexpr const char* ClassId = "{FA439331-DF20-4e00-8922-1FEEE83F9B39}";

    CFunctionsCombination();
    CFunctionsCombination(IFunction* func1, IFunction* func2, IBinaryFunction* combineFunction, bool owned)
        : TNFunctionsCombination(func1, func2, combineFunction, owned)
    {
    }
    CFunctionsCombination(const CFunctionsCombination&) = default;

    IFunction* CreateDefault() const override;
    double Evaluate(double x) const override
    {
        // Node by node when no program can be built.
        return m_evaluation.Run(*this, typeid(CFunctionsCombination), x, [](const void* node, double at, double) {
            const auto& self = *static_cast<const CFunctionsCombination*>(static_cast<const IFunction*>(node));
            return self.m_combineFunction->Evaluate(self.m_func1->Evaluate(at), self.m_func2->Evaluate(at));
        });
    }
    IFunction* Clone() const override { return Detail::PreparedClone(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

// Combination of two functions of two variables.
class CBinaryFunctionsCombination : public TNFunctionsCombination<IBinaryFunction>
{
public:
    static constexpr const char* ClassId = "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}";

    CBinaryFunctionsCombination();
    CBinaryFunctionsCombination(IBinaryFunction* func1, IBinaryFunction* func2,
                                IBinaryFunction* combineFunction, bool owned)
        : TNFunctionsCombination(func1, func2, combineFunction, owned)
    {
    }
    CBinaryFunctionsCombination(const CBinaryFunctionsCombination&) = default;

    IBinaryFunction* CreateDefault() const override;
    double Evaluate(double x, double y) const override
    {
        // Node by node when no program can be built.
        return m_evaluation.Run(*this, typeid(CBinaryFunctionsCombination), x, y, [](const void* node, double at, double atY) {
            const auto& self = *static_cast<const CBinaryFunctionsCombination*>(static_cast<const IBinaryFunction*>(node));
            return self.m_combineFunction->Evaluate(self.m_func1->Evaluate(at, atY), self.m_func2->Evaluate(at, atY));
        });
    }
    IBinaryFunction* Clone() const override { return Detail::PreparedClone(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

} // namespace Velk::Math
