#pragma once

#include "math/functions/TNFunctionsCombination.h"

// Conditional functions built by the formula function "if": func1 is the
// condition, func2 the value when it is not 0, func3 the value otherwise.
// Only the chosen branch is evaluated.
template <class T>
class TIfFunction : public T
{
public:
    virtual T* CreateDefault() const = 0;

    TIfFunction(T* func1, T* func2, T* func3, bool owned)
        : m_func1(func1), m_func2(func2), m_func3(func3), m_owned(owned)
    {
    }

    TIfFunction(const TIfFunction& other)
        : m_func1(Velk::Math::Detail::CloneOrNull(other.m_func1))
        , m_func2(Velk::Math::Detail::CloneOrNull(other.m_func2))
        , m_func3(Velk::Math::Detail::CloneOrNull(other.m_func3))
        , m_owned(true)
    {
    }

    TIfFunction& operator=(const TIfFunction&) = delete;

    ~TIfFunction() override
    {
        if (m_owned) {
            delete m_func1;
            delete m_func2;
            delete m_func3;
        }
    }

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        bool ok = Velk::Math::WriteTypedObject(stream, "func1", m_func1);
        ok = Velk::Math::WriteTypedObject(stream, "func2", m_func2) && ok;
        ok = Velk::Math::WriteTypedObject(stream, "func3", m_func3) && ok;
        return ok;
    }

    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        using Velk::Math::Detail::CloneOrNull;
        using Velk::Math::Detail::ReadCombinationMember;
        const Velk::Math::Detail::CReadScope<T> change(m_evaluation, this);
        const bool incremental = stream.IsIncremental();
        if (!m_owned && incremental) {
            m_func1 = CloneOrNull(m_func1);
            m_func2 = CloneOrNull(m_func2);
            m_func3 = CloneOrNull(m_func3);
            m_owned = true;
        }
        const bool owned = m_owned;
        auto makeDefault = [this] { return CreateDefault(); };
        bool ok = ReadCombinationMember(stream, "func1", m_func1, owned, makeDefault);
        ok = ReadCombinationMember(stream, "func2", m_func2, owned, makeDefault) && ok;
        ok = ReadCombinationMember(stream, "func3", m_func3, owned, makeDefault) && ok;
        m_owned = true;
        return ok || incremental;
    }

    T* GetFunc1() const { return m_func1; }
    T* GetFunc2() const { return m_func2; }
    T* GetFunc3() const { return m_func3; }

protected:
    T* m_func1;
    T* m_func2;
    T* m_func3;
    bool m_owned;
    mutable Velk::Math::Detail::CEvaluationCache m_evaluation;

    friend class Velk::Math::Detail::CProgramBuilder;
};

class CConstantsIf : public TIfFunction<Velk::Math::IConstant>
{
public:
    static constexpr const char* ClassId = "{549EE09F-9F56-4242-88D7-AE4A6F915E8B}";

    CConstantsIf();
    CConstantsIf(Velk::Math::IConstant* func1, Velk::Math::IConstant* func2, Velk::Math::IConstant* func3, bool owned)
        : TIfFunction(func1, func2, func3, owned)
    {
    }
    CConstantsIf(const CConstantsIf&) = default;

    Velk::Math::IConstant* CreateDefault() const override;
    double Evaluate() const override
    {
        // Node by node when no program can be built.
        return m_evaluation.Run(*this, typeid(CConstantsIf), [](const void* node, double, double) {
            const auto& self = *static_cast<const CConstantsIf*>(static_cast<const Velk::Math::IConstant*>(node));
            return self.m_func1->Evaluate() == 0.0 ? self.m_func3->Evaluate() : self.m_func2->Evaluate();
        });
    }
    Velk::Math::IConstant* Clone() const override { return Velk::Math::Detail::PreparedClone(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

class CFunctionsIf : public TIfFunction<Velk::Math::IFunction>
{
public:
    static constexpr const char* ClassId = "{73BD765D-A0CB-4069-8B58-A08ABA3A88F7}";

    CFunctionsIf();
    CFunctionsIf(Velk::Math::IFunction* func1, Velk::Math::IFunction* func2, Velk::Math::IFunction* func3, bool owned)
        : TIfFunction(func1, func2, func3, owned)
    {
    }
    CFunctionsIf(const CFunctionsIf&) = default;

    Velk::Math::IFunction* CreateDefault() const override;
    double Evaluate(double x) const override
    {
        // Node by node when no program can be built.
        return m_evaluation.Run(*this, typeid(CFunctionsIf), x, [](const void* node, double at, double) {
            const auto& self = *static_cast<const CFunctionsIf*>(static_cast<const Velk::Math::IFunction*>(node));
            return self.m_func1->Evaluate(at) == 0.0 ? self.m_func3->Evaluate(at) : self.m_func2->Evaluate(at);
        });
    }
    Velk::Math::IFunction* Clone() const override { return Velk::Math::Detail::PreparedClone(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

class CBinaryFunctionsIf : public TIfFunction<Velk::Math::IBinaryFunction>
{
public:
    static constexpr const char* ClassId = "{3CBEA486-8961-436A-8448-1A70D5E80E37}";

    CBinaryFunctionsIf();
    CBinaryFunctionsIf(Velk::Math::IBinaryFunction* func1, Velk::Math::IBinaryFunction* func2,
                       Velk::Math::IBinaryFunction* func3, bool owned)
        : TIfFunction(func1, func2, func3, owned)
    {
    }
    CBinaryFunctionsIf(const CBinaryFunctionsIf&) = default;

    Velk::Math::IBinaryFunction* CreateDefault() const override;
    double Evaluate(double x, double y) const override
    {
        // Node by node when no program can be built.
        return m_evaluation.Run(*this, typeid(CBinaryFunctionsIf), x, y, [](const void* node, double at, double atY) {
            const auto& self = *static_cast<const CBinaryFunctionsIf*>(static_cast<const Velk::Math::IBinaryFunction*>(node));
            return self.m_func1->Evaluate(at, atY) == 0.0 ? self.m_func3->Evaluate(at, atY) : self.m_func2->Evaluate(at, atY);
        });
    }
    Velk::Math::IBinaryFunction* Clone() const override { return Velk::Math::Detail::PreparedClone(*this); }
    const char* GetTypeId() const override { return ClassId; }
};
