#pragma once

// The register form of evaluation programs, shared by the interpreter and the
// machine-code writer (internal to the math subsystem).
#include <cstdint>

#include "math/functions/FunctionsLibrary.h"

namespace Velk::Math {

class IConstant;
class IFunction;
class IBinaryFunction;

namespace Detail {

// Operations on two values A and B (the instruction is i), then on one value A. Each
// computes exactly what its library function computes (the same expression or call).
#define VELK_BINARY_OPERATIONS(OP) \
    OP(Add, OrderedSum(A, B)) \
    OP(Sub, L::Difference(A, B)) \
    OP(Mul, OrderedProduct(A, B)) \
    OP(Div, L::Division(A, B)) \
    OP(Eq, L::Equality(A, B)) \
    OP(Ne, L::NotEqual(A, B)) \
    OP(Lt, L::LowerThan(A, B)) \
    OP(Le, L::LowerThanEqual(A, B)) \
    OP(Gt, L::GreaterThan(A, B)) \
    OP(Ge, L::GreaterThanEqual(A, B)) \
    OP(And, L::And(A, B)) \
    OP(Or, L::Or(A, B)) \
    OP(Min, L::Min(A, B)) \
    OP(Max, L::Max(A, B)) \
    OP(Avg, OrderedSum(A, B) * 0.5) \
    OP(Pow, std::pow(A, B)) \
    OP(Call2, i->callee.binary(A, B)) /* a library function, called directly */ \
    OP(Node2, i->callee.binaryFunction->Evaluate(A, B)) /* a node called through its interface */

#define VELK_UNARY_OPERATIONS(OP) \
    OP(Neg, L::Negate(A)) \
    OP(Not, L::Not(A)) \
    OP(Abs, L::Abs(A)) \
    OP(Square, L::Square(A)) \
    OP(Sqrt, L::SquareRoot(A)) \
    OP(Exp, std::exp(A)) \
    OP(Log, std::log(A)) \
    OP(Sin, std::sin(A)) \
    OP(Cos, std::cos(A)) \
    OP(Tan, std::tan(A)) \
    OP(Call1, i->callee.unary(A)) \
    OP(Node1, i->callee.function->Evaluate(A))

// Operations as the builder emits them: d = a op b over registers.
enum EOp : uint32_t
{
#define VELK_OP(name, value) k##name,
    VELK_BINARY_OPERATIONS(VELK_OP) VELK_UNARY_OPERATIONS(VELK_OP)
#undef VELK_OP
    kNode0,
    kMove,
    kJumpIfZero,
    kJump,
    kRet,
};

constexpr uint32_t kFirstUnary = kNeg;

// What an instruction calls, when it calls something.
union CCallee
{
    const void* none;
    UnaryLibraryFunction unary;
    BinaryLibraryFunction binary;
    const IConstant* constant;
    const IFunction* function;
    const IBinaryFunction* binaryFunction;
};

// An instruction as the builder emits it.
struct CBuilt
{
    uint32_t op;  // EOp
    uint32_t d;
    uint32_t a;
    uint32_t b;
    CCallee callee;
};

// The registers an instruction reads, and how many.
inline int RegistersRead(const CBuilt& c, uint32_t (&reads)[2])
{
    if (c.op < kFirstUnary) {
        reads[0] = c.a;
        reads[1] = c.b;
        return 2;
    }
    if (c.op < kNode0 || c.op == kMove || c.op == kJumpIfZero || c.op == kRet) {
        reads[0] = c.a;
        return 1;
    }
    return 0;
}

// Whether an instruction writes its register d.
inline bool WritesRegister(const CBuilt& c) { return c.op <= kMove; }

} // namespace Detail

} // namespace Velk::Math
