#pragma once

#include "math/functions/TNFunctionsAggregate.h"
#include "math/functions/TOwnershipWithClone.h"

namespace Velk::Math {

// Feeds x through a list of functions: [f, g] gives g(f(x)); empty entries are skipped.
class CFunctionsComposition : public TNFunctionsAggregate<IFunction>
{
public:
    static constexpr const char* ClassId = "{C6B18AB7-10C4-46c3-975E-91255060ECA9}";

    CFunctionsComposition(int32_t count = 0, bool owned = true) : TNFunctionsAggregate(count, owned) {}
    CFunctionsComposition(const CFunctionsComposition&) = default;

    double Evaluate(double x) const override
    {
        // Node by node when no program can be built.
        return m_evaluation.Run(*this, typeid(CFunctionsComposition), x, [](const void* node, double at, double) {
            const auto& self = *static_cast<const CFunctionsComposition*>(static_cast<const IFunction*>(node));
            double v = at;
            for (const IFunction* f : self.m_functions) {
                if (f != nullptr)
                    v = f->Evaluate(v);
            }
            return v;
        });
    }
    IFunction* Clone() const override { return Detail::PreparedClone(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

// function(constFunction()).
class CConstantComposition : public IConstant
{
public:
    static constexpr const char* ClassId = "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}";

    CConstantComposition();
    CConstantComposition(IFunction* function, IConstant* constFunction, bool owned)
        : m_function(function, owned), m_constFunction(constFunction, owned)
    {
    }
    CConstantComposition(const CConstantComposition&) = default;

    double Evaluate() const override
    {
        // Node by node when no program can be built.
        return m_evaluation.Run(*this, typeid(CConstantComposition), [](const void* node, double, double) {
            const auto& self = *static_cast<const CConstantComposition*>(static_cast<const IConstant*>(node));
            return self.m_function->Evaluate(self.m_constFunction->Evaluate());
        });
    }
    IConstant* Clone() const override { return Detail::PreparedClone(*this); }
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    IFunction* GetFunction() const { return m_function.Get(); }
    IConstant* GetConstFunction() const { return m_constFunction.Get(); }

private:
    Velk::Core::TOwnershipWithClone<IFunction> m_function;
    Velk::Core::TOwnershipWithClone<IConstant> m_constFunction;
    mutable Detail::CEvaluationCache m_evaluation;

    friend class Detail::CProgramBuilder;
};

// function(binaryFunction(x, y)).
class CBinaryFunctionComposition : public IBinaryFunction
{
public:
    static constexpr const char* ClassId = "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}";

    CBinaryFunctionComposition();
    CBinaryFunctionComposition(IFunction* function, IBinaryFunction* binaryFunction, bool owned)
        : m_function(function, owned), m_binaryFunction(binaryFunction, owned)
    {
    }
    CBinaryFunctionComposition(const CBinaryFunctionComposition&) = default;

    double Evaluate(double x, double y) const override
    {
        // Node by node when no program can be built.
        return m_evaluation.Run(*this, typeid(CBinaryFunctionComposition), x, y, [](const void* node, double at, double atY) {
            const auto& self = *static_cast<const CBinaryFunctionComposition*>(static_cast<const IBinaryFunction*>(node));
            return self.m_function->Evaluate(self.m_binaryFunction->Evaluate(at, atY));
        });
    }
    IBinaryFunction* Clone() const override { return Detail::PreparedClone(*this); }
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    IFunction* GetFunction() const { return m_function.Get(); }
    IBinaryFunction* GetBinaryFunction() const { return m_binaryFunction.Get(); }

private:
    Velk::Core::TOwnershipWithClone<IFunction> m_function;
    Velk::Core::TOwnershipWithClone<IBinaryFunction> m_binaryFunction;
    mutable Detail::CEvaluationCache m_evaluation;

    friend class Detail::CProgramBuilder;
};

// Forwards to a function that can be replaced after a formula is built.
class CFunctionProxy : public IFunction
{
public:
    static constexpr const char* ClassId = "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}";

    // A null function stands for the shared identity, held without ownership.
    CFunctionProxy(IFunction* function = nullptr, bool owned = false);
    CFunctionProxy(const CFunctionProxy&) = default;

    double Evaluate(double x) const override
    {
        // Node by node when no program can be built.
        return m_evaluation.Run(*this, typeid(CFunctionProxy), x, [](const void* node, double at, double) {
            const auto& self = *static_cast<const CFunctionProxy*>(static_cast<const IFunction*>(node));
            return self.m_value->Evaluate(at);
        });
    }
    IFunction* Clone() const override { return Detail::PreparedClone(*this); }
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    IFunction* GetValue() const { return m_value.Get(); }
    // Replaces the held function; an owned one that differs is destroyed.
    void SetValue(IFunction* function, bool owned)
    {
        m_value.Set(function, owned);
        m_evaluation.Changed();
    }

private:
    Velk::Core::TOwnershipWithClone<IFunction> m_value;
    mutable Detail::CEvaluationCache m_evaluation;

    friend class Detail::CProgramBuilder;
};

class CBinaryFunctionProxy : public IBinaryFunction
{
public:
    static constexpr const char* ClassId = "{3F409A8F-20F5-4531-80DA-99441215C125}";

    // A null function stands for the shared average, held without ownership.
    CBinaryFunctionProxy(IBinaryFunction* function = nullptr, bool owned = false);
    CBinaryFunctionProxy(const CBinaryFunctionProxy&) = default;

    double Evaluate(double x, double y) const override
    {
        // Node by node when no program can be built.
        return m_evaluation.Run(*this, typeid(CBinaryFunctionProxy), x, y, [](const void* node, double at, double atY) {
            const auto& self = *static_cast<const CBinaryFunctionProxy*>(static_cast<const IBinaryFunction*>(node));
            return self.m_value->Evaluate(at, atY);
        });
    }
    IBinaryFunction* Clone() const override { return Detail::PreparedClone(*this); }
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    IBinaryFunction* GetValue() const { return m_value.Get(); }
    void SetValue(IBinaryFunction* function, bool owned)
    {
        m_value.Set(function, owned);
        m_evaluation.Changed();
    }

private:
    Velk::Core::TOwnershipWithClone<IBinaryFunction> m_value;
    mutable Detail::CEvaluationCache m_evaluation;

    friend class Detail::CProgramBuilder;
};

} // namespace Velk::Math
