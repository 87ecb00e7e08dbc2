#include "math/formula/FormulaBuilders.h"

#include <cstring>
#include <memory>
#include <vector>

#include "math/formula/CFormulaParse.h"

#include "math/functions/CConstantFunction.h"
#include "math/functions/CConstant.h"
#include "math/functions/CFunctionsComposition.h"
#include "math/functions/TBinaryFunction.h"
#include "math/functions/TFunction.h"
#include "math/functions/TIfFunction.h"
#include "math/functions/TNFunctionsCombination.h"

// The generated recognizers define their token types as macros: include them last.
#include "math/formula/FormulaLexer.h"
#include "math/formula/FormulaParser.h"

using namespace Velk::Math;

namespace {

using Node = const VelkFormulaNode*;

// Per result type: the constant, combination, conditional and application classes.
template <class T>
struct TKind;

template <>
struct TKind<IConstant>
{
    using Constant = CConstant;
    using Combination = CConstantsCombination;
    using If = CConstantsIf;
    static IConstant* Apply(IFunction* f, IConstant* child) { return new CConstantComposition(f, child, true); }
};

template <>
struct TKind<IFunction>
{
    using Constant = CConstantFunction;
    using Combination = CFunctionsCombination;
    using If = CFunctionsIf;
    static IFunction* Apply(IFunction* f, IFunction* child)
    {
        auto* composition = new CFunctionsComposition(2, true);
        composition->SetFunction(0, child);
        composition->SetFunction(1, f);
        return composition;
    }
};

template <>
struct TKind<IBinaryFunction>
{
    using Constant = CConstantBinaryFunction;
    using Combination = CBinaryFunctionsCombination;
    using If = CBinaryFunctionsIf;
    static IBinaryFunction* Apply(IFunction* f, IBinaryFunction* child)
    {
        return new CBinaryFunctionComposition(f, child, true);
    }
};

unsigned ChildCount(Node node) { return node ? node->childCount : 0; }

Node Child(Node node, unsigned index) { return Velk::Math::Detail::FormulaChild(node, index); }

const char* NodeText(Node node) { return node ? node->text : nullptr; }

bool Same(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// The name of a PARAM node: its single IDENT child.
const char* ParameterName(Node node) { return ChildCount(node) == 1 ? NodeText(Child(node, 0)) : nullptr; }

template <UnaryLibraryFunction F>
IFunction* CloneOf() { return TFunction<F>::GetInstance()->Clone(); }

template <BinaryLibraryFunction F>
IBinaryFunction* CloneOf2() { return TBinaryFunction<F>::GetInstance()->Clone(); }

constexpr double kPi = 3.141592653589793;

} // namespace

// TLocalFormulaBuilder

template <class T>
T* TLocalFormulaBuilder<T>::Parse(const char* text)
{
    const Velk::Math::Detail::CFormulaParse parse(text, kMaxNesting);
    if (parse.GetRoot() == nullptr)
        return nullptr;
    m_depth = 0;
    try {
        return Build(parse.GetRoot());
    } catch (...) {
        return nullptr;
    }
}

namespace {

// The library function of a binary operator token, a new clone; null for other tokens.
IBinaryFunction* OperatorFunction(Node node)
{
    using namespace FunctionsLibrary;
    switch (node->type) {
    case OR: return CloneOf2<&Or>();
    case AND: return CloneOf2<&And>();
    case EQUALS: return CloneOf2<&Equality>();
    case NOTEQUALS: return CloneOf2<&NotEqual>();
    case LTH: return CloneOf2<&LowerThan>();
    case LTEQ: return CloneOf2<&LowerThanEqual>();
    case GT: return CloneOf2<&GreaterThan>();
    case GTEQ: return CloneOf2<&GreaterThanEqual>();
    case PLUS: return CloneOf2<&Sum>();
    case MINUS: return CloneOf2<&Difference>();
    case MULT: return CloneOf2<&Product>();
    case DIV: return CloneOf2<&Division>();
    case MOD: return CloneOf2<&Modulo>();
    case POW: return CloneOf2<&Power>();
    default: return nullptr;
    }
}

bool IsOperator(Node node)
{
    if (node == nullptr)
        return false;
    switch (node->type) {
    case OR: case AND: case EQUALS: case NOTEQUALS: case LTH: case LTEQ: case GT: case GTEQ:
    case PLUS: case MINUS: case MULT: case DIV: case MOD: case POW:
        return true;
    default:
        return false;
    }
}

} // namespace

template <class T>
T* TLocalFormulaBuilder<T>::Build(Node node)
{
    if (node == nullptr || m_depth >= kMaxDepth)
        return nullptr;
    // Counts real nesting only: the operator chains below are built in a loop.
    struct CDepthGuard
    {
        int& depth;
        explicit CDepthGuard(int& d) : depth(d) { ++depth; }
        ~CDepthGuard() { --depth; }
    } guard(m_depth);

    using namespace FunctionsLibrary;
    switch (node->type) {
    case PARAM: return BuildParameter(node);
    case NEGATE: return ApplyFunction(node, CloneOf<&Negate>());
    case NOT: return ApplyFunction(node, CloneOf<&Not>());
    case INTEGER:
    case FLOAT: {
        double value = 0.0;
        const Velk::Core::CCharString text(NodeText(node));
        if (!text.ToDouble(value))
            return nullptr;
        return MakeConstant(value);
    }
    case BOOLEAN: {
        const char* text = NodeText(node);
        if (Same(text, "true"))
            return MakeConstant(1.0);
        if (Same(text, "false"))
            return MakeConstant(0.0);
        return nullptr;
    }
    case IDENT:
        switch (ChildCount(node)) {
        case 1: return BuildOneArgumentCall(node);
        case 2: return BuildTwoArgumentCall(node);
        case 3: return BuildThreeArgumentCall(node);
        default: return nullptr;
        }
    default:
        return IsOperator(node) ? BuildOperatorChain(node) : nullptr;
    }
}

template <class T>
T* TLocalFormulaBuilder<T>::BuildOperatorChain(Node node)
{
    // Binary levels are left-associative, so a flat formula is a chain of operators
    // down the left side: walk it, then build from the bottom up, each operator's left
    // operand before its right one, as a recursive build would.
    std::vector<Node> chain;
    for (Node n = node; IsOperator(n) && ChildCount(n) == 2; n = Child(n, 0))
        chain.push_back(n);
    if (chain.empty())
        return nullptr;
    std::unique_ptr<T> built(Build(Child(chain.back(), 0)));
    for (auto it = chain.rbegin(); it != chain.rend() && built != nullptr; ++it) {
        std::unique_ptr<IBinaryFunction> function(OperatorFunction(*it));
        std::unique_ptr<T> right(Build(Child(*it, 1)));
        if (right == nullptr)
            return nullptr;
        auto* combination = new typename TKind<T>::Combination(built.get(), right.get(), function.get(), true);
        built.release();
        right.release();
        function.release();
        built.reset(combination);
    }
    return built.release();
}

template <class T>
T* TLocalFormulaBuilder<T>::BuildOperator(Node node, IBinaryFunction* function)
{
    if (function == nullptr)
        return nullptr;
    T* left = nullptr;
    T* right = nullptr;
    if (ChildCount(node) == 2) {
        left = Build(Child(node, 0));
        if (left != nullptr)
            right = Build(Child(node, 1));
    }
    if (left == nullptr || right == nullptr) {
        delete left;
        delete function;
        return nullptr;
    }
    return new typename TKind<T>::Combination(left, right, function, true);
}

template <class T>
T* TLocalFormulaBuilder<T>::MakeConstant(double value)
{
    return new typename TKind<T>::Constant(value);
}

template <class T>
IFunction* TLocalFormulaBuilder<T>::LibraryFunction(const char* name)
{
    using namespace FunctionsLibrary;
    if (name == nullptr) return nullptr;
    if (Same(name, "exp")) return CloneOf<&Exp>();
    if (Same(name, "log")) return CloneOf<&Log>();
    if (Same(name, "cosh")) return CloneOf<&Cosh>();
    if (Same(name, "sinh")) return CloneOf<&Sinh>();
    if (Same(name, "tanh")) return CloneOf<&Tanh>();
    if (Same(name, "sqrt")) return CloneOf<&SquareRoot>();
    if (Same(name, "abs")) return CloneOf<&Abs>();
    if (Same(name, "cos")) return CloneOf<&Cos>();
    if (Same(name, "sin")) return CloneOf<&Sin>();
    if (Same(name, "tan")) return CloneOf<&Tan>();
    if (Same(name, "floor")) return CloneOf<&Floor>();
    if (Same(name, "ceil")) return CloneOf<&Ceil>();
    if (Same(name, "round")) return CloneOf<&Round>();
    return nullptr;
}

template <class T>
IBinaryFunction* TLocalFormulaBuilder<T>::LibraryBinaryFunction(const char* name)
{
    using namespace FunctionsLibrary;
    if (Same(name, "min")) return CloneOf2<&Min>();
    if (Same(name, "max")) return CloneOf2<&Max>();
    if (Same(name, "bitvalue")) return CloneOf2<&BitValue>();
    return nullptr;
}

template <class T>
T* TLocalFormulaBuilder<T>::CommonOneArgumentCall(Node node)
{
    IFunction* function = LibraryFunction(NodeText(node));
    return function ? ApplyFunction(node, function) : nullptr;
}

template <class T>
T* TLocalFormulaBuilder<T>::CommonTwoArgumentCall(Node node)
{
    IBinaryFunction* function = LibraryBinaryFunction(NodeText(node));
    return function ? BuildOperator(node, function) : nullptr;
}

template <class T>
T* TLocalFormulaBuilder<T>::CommonThreeArgumentCall(Node node)
{
    if (!Same(NodeText(node), "if") || ChildCount(node) != 3)
        return nullptr;
    T* condition = Build(Child(node, 0));
    T* whenTrue = condition ? Build(Child(node, 1)) : nullptr;
    T* whenFalse = whenTrue ? Build(Child(node, 2)) : nullptr;
    if (whenFalse == nullptr) {
        delete condition;
        delete whenTrue;
        return nullptr;
    }
    return new typename TKind<T>::If(condition, whenTrue, whenFalse, true);
}

// Shared application: the child built, then f applied to it.
template <class T>
static T* ApplyToChild(TLocalFormulaBuilder<T>& builder, Node node, IFunction* function)
{
    if (function == nullptr)
        return nullptr;
    T* child = ChildCount(node) == 1 ? builder.Build(Child(node, 0)) : nullptr;
    if (child == nullptr) {
        delete function;
        return nullptr;
    }
    return TKind<T>::Apply(function, child);
}

// CConstantFormulaBuilder

IConstant* CConstantFormulaBuilder::BuildParameter(Node node)
{
    return Same(ParameterName(node), "pi") ? MakeConstant(kPi) : nullptr;
}

IConstant* CConstantFormulaBuilder::ApplyFunction(Node node, IFunction* function)
{
    return ApplyToChild<IConstant>(*this, node, function);
}

// CFunctionFormulaBuilder

CFunctionFormulaBuilder::CFunctionFormulaBuilder(const char* variableName)
    : m_variableName(variableName ? variableName : "x")
{
}

IFunction* CFunctionFormulaBuilder::BuildParameter(Node node)
{
    const char* name = ParameterName(node);
    if (name == nullptr)
        return nullptr;
    if (Same(name, "pi"))
        return MakeConstant(kPi);
    if (m_variableName == name)
        return CloneOf<&FunctionsLibrary::Identity>();
    return nullptr;
}

IFunction* CFunctionFormulaBuilder::ApplyFunction(Node node, IFunction* function)
{
    return ApplyToChild<IFunction>(*this, node, function);
}

// CBinaryFunctionFormulaBuilder

CBinaryFunctionFormulaBuilder::CBinaryFunctionFormulaBuilder(const char* firstVariableName,
                                                             const char* secondVariableName)
    : m_firstVariableName(firstVariableName ? firstVariableName : "x")
    , m_secondVariableName(secondVariableName ? secondVariableName : "y")
{
}

IBinaryFunction* CBinaryFunctionFormulaBuilder::BuildParameter(Node node)
{
    const char* name = ParameterName(node);
    if (name == nullptr)
        return nullptr;
    if (Same(name, "pi"))
        return MakeConstant(kPi);
    if (m_firstVariableName == name)
        return CloneOf2<&FunctionsLibrary::X>();
    if (m_secondVariableName == name)
        return CloneOf2<&FunctionsLibrary::Y>();
    return nullptr;
}

IBinaryFunction* CBinaryFunctionFormulaBuilder::ApplyFunction(Node node, IFunction* function)
{
    return ApplyToChild<IBinaryFunction>(*this, node, function);
}

// TParametrizedFunctionFormulaBuilder

template <class T>
T* TParametrizedFunctionFormulaBuilder<T>::BuildParameter(Node node)
{
    if (T* built = Base::BuildParameter(node))
        return built;
    const char* name = ParameterName(node);
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    auto* placeholder = new typename TKind<T>::Constant(0.0);
    m_function.AddConstantPlaceholder(name, placeholder);
    return placeholder;
}

template <class T>
T* TParametrizedFunctionFormulaBuilder<T>::BuildOneArgumentCall(Node node)
{
    const char* name = NodeText(node);
    IFunction* library = Base::LibraryFunction(name);
    if (library != nullptr)
        return this->ApplyFunction(node, library);
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    auto* proxy = new CFunctionProxy(nullptr, false);
    m_function.AddFunctionPlaceholder(name, proxy);
    return this->ApplyFunction(node, proxy);
}

template <class T>
T* TParametrizedFunctionFormulaBuilder<T>::BuildTwoArgumentCall(Node node)
{
    const char* name = NodeText(node);
    IBinaryFunction* library = Base::LibraryBinaryFunction(name);
    if (library != nullptr)
        return this->BuildOperator(node, library);
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    auto* proxy = new CBinaryFunctionProxy(nullptr, false);
    m_function.AddBinaryFunctionPlaceholder(name, proxy);
    return this->BuildOperator(node, proxy);
}

template class TLocalFormulaBuilder<IConstant>;
template class TLocalFormulaBuilder<IFunction>;
template class TLocalFormulaBuilder<IBinaryFunction>;
template class TParametrizedFunctionFormulaBuilder<IConstant>;
template class TParametrizedFunctionFormulaBuilder<IFunction>;
template class TParametrizedFunctionFormulaBuilder<IBinaryFunction>;

// Entry points

namespace {

template <class T, class Builder, class... Names>
TIParametrizedFunction<T>* BuildParametrized(const char* text, Names... names)
{
    auto* function = new TParametrizedFunction<T>();
    T* built = nullptr;
    try {
        Builder builder(*function, names...);
        built = builder.Parse(text);
    } catch (...) {
        built = nullptr;
    }
    if (built == nullptr) {
        delete function;
        return nullptr;
    }
    function->SetFunction(built);
    return function;
}

} // namespace

IConstant* BuildConstantFormula(const char* text)
{
    try {
        CConstantFormulaBuilder builder;
        IConstant* built = builder.Parse(text);
        Velk::Math::Detail::PrepareEvaluation(built);
        return built;
    } catch (...) {
        return nullptr;
    }
}

IFunction* BuildFunctionFormula(const char* text, const char* variableName)
{
    try {
        CFunctionFormulaBuilder builder(variableName);
        IFunction* built = builder.Parse(text);
        Velk::Math::Detail::PrepareEvaluation(built);
        return built;
    } catch (...) {
        return nullptr;
    }
}

TIParametrizedFunction<IConstant>* BuildParametrizedConstantFormula(const char* text)
{
    return BuildParametrized<IConstant, TParametrizedFunctionFormulaBuilder<IConstant>>(text);
}

TIParametrizedFunction<IFunction>* BuildParametrizedFunctionFormula(const char* text, const char* variableName)
{
    return BuildParametrized<IFunction, CParametrizedFunctionFormulaBuilder>(text, variableName);
}

TIParametrizedFunction<IBinaryFunction>* BuildParametrizedBinaryFunctionFormula(const char* text,
                                                                                 const char* firstVariableName,
                                                                                 const char* secondVariableName)
{
    return BuildParametrized<IBinaryFunction, CParametrizedBinaryFunctionFormulaBuilder>(text, firstVariableName,
                                                                                         secondVariableName);
}
