#pragma once

#include "core/containers/CCharString.h"
#include "math/functions/IFunction.h"
#include "math/functions/TParametrizedFunction.h"

struct VelkFormulaNode;

// Builders that turn a parsed formula into a tree of function objects. Each
// is made on the stack for one formula. Every operation returns a new object
// owned by the caller, or null; functions handed to ApplyFunction and
// BuildOperator are owned by the builder from then on (destroyed on failure).
template <class T>
class TLocalFormulaBuilder
{
public:
    using Node = const VelkFormulaNode*;

    // Deepest nesting of calls, parentheses and unary operators a formula may
    // build; deeper texts fail instead of exhausting the stack (formulas come from
    // downloaded skins). Chains of binary operators do not nest: they build in a loop.
    static constexpr int kMaxDepth = 200;
    // Deepest parenthesis nesting the parser is given.
    static constexpr int kMaxNesting = 64;

    TLocalFormulaBuilder() = default;
    TLocalFormulaBuilder(const TLocalFormulaBuilder&) = delete;
    TLocalFormulaBuilder& operator=(const TLocalFormulaBuilder&) = delete;
    virtual ~TLocalFormulaBuilder() = default;

    virtual T* BuildParameter(Node node) = 0;
    virtual T* ApplyFunction(Node node, Velk::Math::IFunction* function) = 0;
    virtual T* BuildOneArgumentCall(Node node) = 0;
    virtual T* BuildTwoArgumentCall(Node node) = 0;
    virtual T* BuildThreeArgumentCall(Node node) = 0;

    T* Parse(const char* text);
    T* Build(Node node);
    T* BuildOperator(Node node, Velk::Math::IBinaryFunction* function);

protected:
    // Constant of the builder's kind.
    T* MakeConstant(double value);
    T* BuildOperatorChain(Node node);
    // The library one-argument function of a name, a new clone, or null.
    static Velk::Math::IFunction* LibraryFunction(const char* name);
    static Velk::Math::IBinaryFunction* LibraryBinaryFunction(const char* name);
    T* CommonOneArgumentCall(Node node);
    T* CommonTwoArgumentCall(Node node);
    T* CommonThreeArgumentCall(Node node);

private:
    int m_depth = 0;
};

class CConstantFormulaBuilder : public TLocalFormulaBuilder<Velk::Math::IConstant>
{
public:
    Velk::Math::IConstant* BuildParameter(Node node) override;
    Velk::Math::IConstant* ApplyFunction(Node node, Velk::Math::IFunction* function) override;
    Velk::Math::IConstant* BuildOneArgumentCall(Node node) override { return CommonOneArgumentCall(node); }
    Velk::Math::IConstant* BuildTwoArgumentCall(Node node) override { return CommonTwoArgumentCall(node); }
    Velk::Math::IConstant* BuildThreeArgumentCall(Node node) override { return CommonThreeArgumentCall(node); }
};

class CFunctionFormulaBuilder : public TLocalFormulaBuilder<Velk::Math::IFunction>
{
public:
    explicit CFunctionFormulaBuilder(const char* variableName = "x");

    Velk::Math::IFunction* BuildParameter(Node node) override;
    Velk::Math::IFunction* ApplyFunction(Node node, Velk::Math::IFunction* function) override;
    Velk::Math::IFunction* BuildOneArgumentCall(Node node) override { return CommonOneArgumentCall(node); }
    Velk::Math::IFunction* BuildTwoArgumentCall(Node node) override { return CommonTwoArgumentCall(node); }
    Velk::Math::IFunction* BuildThreeArgumentCall(Node node) override { return CommonThreeArgumentCall(node); }

private:
    Velk::Core::CCharString m_variableName;
};

class CBinaryFunctionFormulaBuilder : public TLocalFormulaBuilder<Velk::Math::IBinaryFunction>
{
public:
    CBinaryFunctionFormulaBuilder(const char* firstVariableName = "x", const char* secondVariableName = "y");

    Velk::Math::IBinaryFunction* BuildParameter(Node node) override;
    Velk::Math::IBinaryFunction* ApplyFunction(Node node, Velk::Math::IFunction* function) override;
    Velk::Math::IBinaryFunction* BuildOneArgumentCall(Node node) override { return CommonOneArgumentCall(node); }
    Velk::Math::IBinaryFunction* BuildTwoArgumentCall(Node node) override { return CommonTwoArgumentCall(node); }
    Velk::Math::IBinaryFunction* BuildThreeArgumentCall(Node node) override { return CommonThreeArgumentCall(node); }

private:
    Velk::Core::CCharString m_firstVariableName;
    Velk::Core::CCharString m_secondVariableName;
};

template <class T>
struct TFormulaBuilderOf;
template <>
struct TFormulaBuilderOf<Velk::Math::IConstant> { using Type = CConstantFormulaBuilder; };
template <>
struct TFormulaBuilderOf<Velk::Math::IFunction> { using Type = CFunctionFormulaBuilder; };
template <>
struct TFormulaBuilderOf<Velk::Math::IBinaryFunction> { using Type = CBinaryFunctionFormulaBuilder; };

// A builder that takes unknown names as parameters of the parametrized
// function it fills.
template <class T>
class TParametrizedFunctionFormulaBuilder : public TFormulaBuilderOf<T>::Type
{
public:
    using Base = typename TFormulaBuilderOf<T>::Type;
    using Node = typename Base::Node;

    template <class... Args>
    explicit TParametrizedFunctionFormulaBuilder(TParametrizedFunction<T>& function, Args... names)
        : Base(names...), m_function(function)
    {
    }

    T* BuildParameter(Node node) override;
    T* BuildOneArgumentCall(Node node) override;
    T* BuildTwoArgumentCall(Node node) override;

private:
    TParametrizedFunction<T>& m_function;
};

class CParametrizedFunctionFormulaBuilder : public TParametrizedFunctionFormulaBuilder<Velk::Math::IFunction>
{
public:
    using TParametrizedFunctionFormulaBuilder::TParametrizedFunctionFormulaBuilder;
};

class CParametrizedBinaryFunctionFormulaBuilder : public TParametrizedFunctionFormulaBuilder<Velk::Math::IBinaryFunction>
{
public:
    using TParametrizedFunctionFormulaBuilder::TParametrizedFunctionFormulaBuilder;
};

// Formula entry points; null for any text that does not build.
Velk::Math::IConstant* BuildConstantFormula(const char* text);
Velk::Math::IFunction* BuildFunctionFormula(const char* text, const char* variableName = "x");
Velk::Math::TIParametrizedFunction<Velk::Math::IConstant>* BuildParametrizedConstantFormula(const char* text);
Velk::Math::TIParametrizedFunction<Velk::Math::IFunction>* BuildParametrizedFunctionFormula(
    const char* text, const char* variableName = "x");
Velk::Math::TIParametrizedFunction<Velk::Math::IBinaryFunction>* BuildParametrizedBinaryFunctionFormula(
    const char* text, const char* firstVariableName = "x", const char* secondVariableName = "y");
