// The compact evaluation form of function trees (see CEvaluationCache.h): the
// builder flattens a tree into register code, which is then turned into
// accumulator code and run by a threaded interpreter.
#include "math/functions/CEvaluationCache.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "math/functions/CConstantFunction.h"
#include "math/functions/CConstant.h"
#include "math/functions/CFunctionsComposition.h"
#include "math/functions/EvaluationCode.h"
#include "math/functions/EvaluationMachineCode.h"
#include "math/functions/FunctionsLibraryInline.h"
#include "math/functions/TBinaryFunction.h"
#include "math/functions/TFunction.h"
#include "math/functions/TFunctionsOperation.h"
#include "math/functions/TIfFunction.h"
#include "math/functions/TNFunctionsCombination.h"

namespace Velk::Math::Detail {

std::atomic<uint64_t> g_evaluationEpoch{0};

namespace {

// Machine code for programs: on unless VELK_FORMULA_JIT=0 or a test turned it off
// (-1: not looked at yet).
std::atomic<int> g_machineCode{-1};
// Interpreter runs before a program is compiled: 64 unless VELK_FORMULA_JIT_AFTER says
// otherwise or a holder set it (UINT32_MAX: not looked at yet).
std::atomic<uint32_t> g_machineCodeAfter{UINT32_MAX};

// The interpreter's code addresses, published by the interpreter before it builds.
std::atomic<const void* const*> g_handlers{nullptr};

enum EDomain : uint8_t
{
    kConstantDomain,
    kUnaryDomain,
    kBinaryDomain,
};


// Operations as a program runs them. Each computes into an accumulator or straight
// into a register. An operand comes from a register (R), the accumulator (A, which
// holds the previous result when the next operation alone uses it), the input x (X,
// kept out of memory) or a constant node that the instruction points to (K), read
// where it is so that a changed value is seen without any copying.
#define VELK_BINARY_SOURCES(FORM, name, value, to, result) \
    FORM(name, value, RR##to, r[i->a], r[i->b], result) \
    FORM(name, value, RA##to, r[i->a], acc, result) \
    FORM(name, value, RX##to, r[i->a], x, result) \
    FORM(name, value, RK##to, r[i->a], i->k->GetValue(), result) \
    FORM(name, value, AR##to, acc, r[i->b], result) \
    FORM(name, value, AX##to, acc, x, result) \
    FORM(name, value, AK##to, acc, i->k->GetValue(), result) \
    FORM(name, value, XR##to, x, r[i->b], result) \
    FORM(name, value, XA##to, x, acc, result) \
    FORM(name, value, XX##to, x, x, result) \
    FORM(name, value, XK##to, x, i->k->GetValue(), result) \
    FORM(name, value, KR##to, i->k->GetValue(), r[i->b], result) \
    FORM(name, value, KA##to, i->k->GetValue(), acc, result) \
    FORM(name, value, KX##to, i->k->GetValue(), x, result)
#define VELK_BINARY_FORMS(FORM, name, value) \
    VELK_BINARY_SOURCES(FORM, name, value, toA, acc) VELK_BINARY_SOURCES(FORM, name, value, toR, r[i->d])
#define VELK_UNARY_SOURCES(FORM, name, value, to, result) \
    FORM(name, value, R##to, r[i->a], 0.0, result) \
    FORM(name, value, A##to, acc, 0.0, result) \
    FORM(name, value, X##to, x, 0.0, result)
#define VELK_UNARY_FORMS(FORM, name, value) \
    VELK_UNARY_SOURCES(FORM, name, value, toA, acc) VELK_UNARY_SOURCES(FORM, name, value, toR, r[i->d])

enum ESource : uint32_t
{
    kFromRegister,
    kFromAccumulator,
    kFromX,
    kFromInstruction,
};

constexpr uint32_t kBinarySources = 14;
constexpr uint32_t kUnarySources = 3;
// The form of a pair of sources, as numbered above (never two accumulators or two constants).
constexpr uint32_t kBinaryForm[4][4] = {
    {0, 1, 2, 3},
    {4, UINT32_MAX, 5, 6},
    {7, 8, 9, 10},
    {11, 12, 13, UINT32_MAX},
};

enum ECode : uint32_t
{
#define VELK_CODE(name, value, form, a, b, result) kCode##name##form,
#define VELK_BINARY_CODES(name, value) VELK_BINARY_FORMS(VELK_CODE, name, value)
#define VELK_UNARY_CODES(name, value) VELK_UNARY_FORMS(VELK_CODE, name, value)
    VELK_BINARY_OPERATIONS(VELK_BINARY_CODES) VELK_UNARY_OPERATIONS(VELK_UNARY_CODES)
#undef VELK_BINARY_CODES
#undef VELK_UNARY_CODES
#undef VELK_CODE
    kCodeNode0,
    kCodeLoad,
    kCodeLoadX,
    kCodeStore,
    kCodeJumpIfZeroR,
    kCodeJumpIfZeroA,
    kCodeJump,
    kCodeRetR,
    kCodeRetA,
    kCodeRetX,
};

enum class EShape : uint8_t
{
    kOpaque,
    kUnaryOp,
    kIdentity,
    kConstantFunction,
    kFunctionsCombination,
    kFunctionsIf,
    kFunctionsComposition,
    kFunctionsOperation,
    kFunctionProxy,
    kBinaryOp,
    kX,
    kY,
    kConstantBinaryFunction,
    kBinaryFunctionsCombination,
    kBinaryFunctionsIf,
    kBinaryFunctionComposition,
    kBinaryFunctionProxy,
    kConstant,
    kConstantsCombination,
    kConstantsIf,
    kConstantComposition,
};

struct CKind
{
    EShape shape = EShape::kOpaque;
    uint32_t op = kRet;
    UnaryLibraryFunction unary = nullptr;
    BinaryLibraryFunction binary = nullptr;
};

// The classes a program knows, by exact class: a subclass may evaluate differently.
class CKinds
{
public:
    static const CKinds& Get()
    {
        static const CKinds kinds;
        return kinds;
    }

    CKind Of(const std::type_info& type) const
    {
        const auto it = m_kinds.find(std::type_index(type));
        return it == m_kinds.end() ? CKind{} : it->second;
    }

private:
    CKinds()
    {
        using namespace FunctionsLibrary;
        Unary<&Abs>(kAbs);
        Unary<&Ceil>(kCall1);
        Unary<&Cos>(kCos);
        Unary<&Cosh>(kCall1);
        Unary<&Exp>(kExp);
        Unary<&Floor>(kCall1);
        Unary<&FromdB>(kCall1);
        Unary<&Log>(kLog);
        Unary<&Negate>(kNeg);
        Unary<&NormExp>(kCall1);
        Unary<&NormExp1>(kCall1);
        Unary<&NormExp2>(kCall1);
        Unary<&NormExp3>(kCall1);
        Unary<&NormLog>(kCall1);
        Unary<&NormLog1>(kCall1);
        Unary<&NormLog2>(kCall1);
        Unary<&NormLog3>(kCall1);
        Unary<&NormSymSquare>(kCall1);
        Unary<&NormSymSquareRoot>(kCall1);
        Unary<&Not>(kNot);
        Unary<&Round>(kCall1);
        Unary<&SignedSquare>(kCall1);
        Unary<&SignedSquareRoot>(kCall1);
        Unary<&Sin>(kSin);
        Unary<&Sinh>(kCall1);
        Unary<&Square>(kSquare);
        Unary<&SquareRoot>(kSqrt);
        Unary<&Tan>(kTan);
        Unary<&Tanh>(kCall1);
        Unary<&TodB>(kCall1);
        Add<TFunction<&Identity>>({EShape::kIdentity});

        Binary<&And>(kAnd);
        Binary<&Average>(kAvg);
        Binary<&BitValue>(kCall2);
        Binary<&Difference>(kSub);
        Binary<&Distance>(kCall2);
        Binary<&Division>(kDiv);
        Binary<&Equality>(kEq);
        Binary<&GreaterThan>(kGt);
        Binary<&GreaterThanEqual>(kGe);
        Binary<&LowerThan>(kLt);
        Binary<&LowerThanEqual>(kLe);
        Binary<&Max>(kMax);
        Binary<&Min>(kMin);
        Binary<&Module>(kCall2);
        Binary<&Modulo>(kCall2);
        Binary<&NotEqual>(kNe);
        Binary<&Or>(kOr);
        Binary<&Power>(kPow);
        Binary<&Product>(kMul);
        Binary<&Sum>(kAdd);
        Add<TBinaryFunction<&X>>({EShape::kX});
        Add<TBinaryFunction<&Y>>({EShape::kY});

        Operation<&Sum>(kAdd);
        Operation<&Product>(kMul);
        Operation<&Difference>(kSub);
        Operation<&Division>(kDiv);

        Add<CConstantFunction>({EShape::kConstantFunction});
        Add<CFunctionsCombination>({EShape::kFunctionsCombination});
        Add<::CFunctionsIf>({EShape::kFunctionsIf});
        Add<CFunctionsComposition>({EShape::kFunctionsComposition});
        Add<CFunctionProxy>({EShape::kFunctionProxy});
        Add<CConstantBinaryFunction>({EShape::kConstantBinaryFunction});
        Add<CBinaryFunctionsCombination>({EShape::kBinaryFunctionsCombination});
        Add<::CBinaryFunctionsIf>({EShape::kBinaryFunctionsIf});
        Add<CBinaryFunctionComposition>({EShape::kBinaryFunctionComposition});
        Add<CBinaryFunctionProxy>({EShape::kBinaryFunctionProxy});
        Add<CConstant>({EShape::kConstant});
        Add<CConstantsCombination>({EShape::kConstantsCombination});
        Add<::CConstantsIf>({EShape::kConstantsIf});
        Add<CConstantComposition>({EShape::kConstantComposition});
    }

    template <class C>
    void Add(CKind kind)
    {
        m_kinds.emplace(std::type_index(typeid(C)), kind);
    }
    template <UnaryLibraryFunction F>
    void Unary(uint32_t op)
    {
        Add<TFunction<F>>({EShape::kUnaryOp, op, F, nullptr});
    }
    template <BinaryLibraryFunction F>
    void Binary(uint32_t op)
    {
        Add<TBinaryFunction<F>>({EShape::kBinaryOp, op, nullptr, F});
    }
    template <BinaryLibraryFunction F>
    void Operation(uint32_t op)
    {
        Add<TFunctionsOperation<F>>({EShape::kFunctionsOperation, op, nullptr, F});
    }

    std::unordered_map<std::type_index, CKind> m_kinds;
};

// An instruction as the interpreter runs it.
struct CInstruction
{
    const void* handler;         // the interpreter's code for it
    const CConstantFunction* k;  // a constant operand
    CCallee callee;
    uint32_t code;  // ECode, the handler's place in the interpreter's table
    uint32_t d;
    uint32_t a;
    uint32_t b;
};

enum ELeaf : uint8_t
{
    kConstantFunctionLeaf,
    kConstantBinaryFunctionLeaf,
    kConstantLeaf,
};

// A constant node whose value a program holds in a register.
struct CGuard
{
    const void* leaf;
    uint32_t slot;
    ELeaf type;
    // Its value went into folded values or a chosen branch: a change needs a new program.
    bool folded;
};

double LeafValue(const CGuard& guard)
{
    switch (guard.type) {
    case kConstantFunctionLeaf: return static_cast<const CConstantFunction*>(guard.leaf)->GetValue();
    case kConstantBinaryFunctionLeaf: return static_cast<const CConstantBinaryFunction*>(guard.leaf)->GetValue();
    default: return static_cast<const CConstant*>(guard.leaf)->CConstant::Evaluate();
    }
}

bool SameBits(double a, double b)
{
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// With two NaN operands x86 returns the first one. The library keeps the order
// of its operands; the compiler may swap those of a commutative operation.
inline double OrderedSum(double a, double b)
{
#if defined(__x86_64__)
    asm("addsd %1, %0" : "+x"(a) : "xm"(b));
    return a;
#else
    return a + b;
#endif
}

inline double OrderedProduct(double a, double b)
{
#if defined(__x86_64__)
    asm("mulsd %1, %0" : "+x"(a) : "xm"(b));
    return a;
#else
    return a * b;
#endif
}

struct CCannotBuild
{
};

// Nodes travel as the address of their interface of the domain they are built in.
template <class C, class I>
const C* As(const void* node)
{
    return static_cast<const C*>(static_cast<const I*>(node));
}

// A constant node whose value is copied before each run into a register or into a
// constant that instructions read.
struct CRefresh
{
    const void* leaf;
    ELeaf type;
    double* target;
    CConstantFunction* holder;
};

CProgramResult Interpret(const CProgramEntry* entry, double x, double y);

// Where a constant node keeps its value, for reading it in place.
const double* ValuePlace(const void* leaf, ELeaf type)
{
    switch (type) {
    case kConstantFunctionLeaf: return static_cast<const CConstantFunction*>(leaf)->GetValuePlace();
    case kConstantBinaryFunctionLeaf: return static_cast<const CConstantBinaryFunction*>(leaf)->GetValuePlace();
    default: return static_cast<const CConstant*>(leaf)->GetValuePlace();
    }
}

} // namespace

bool MachineCodeAvailable() { return CMachineCode::Available(); }

size_t MachineCodePrograms() { return CMachineCode::Count(); }

void SetMachineCodeAfter(uint32_t runs) { g_machineCodeAfter.store(runs, std::memory_order_relaxed); }

uint32_t MachineCodeAfter()
{
    uint32_t runs = g_machineCodeAfter.load(std::memory_order_relaxed);
    if (runs == UINT32_MAX) {
        runs = 64;
        if (const char* value = std::getenv("VELK_FORMULA_JIT_AFTER")) {
            char* end = nullptr;
            const unsigned long parsed = std::strtoul(value, &end, 10);
            if (end != value && *end == '\0' && parsed < UINT32_MAX)
                runs = static_cast<uint32_t>(parsed);
        }
        g_machineCodeAfter.store(runs, std::memory_order_relaxed);
    }
    return runs;
}

void UseMachineCode(bool on) { g_machineCode.store(on ? 1 : 0, std::memory_order_relaxed); }

bool UsesMachineCode()
{
    int on = g_machineCode.load(std::memory_order_relaxed);
    if (on < 0) {
        const char* value = std::getenv("VELK_FORMULA_JIT");
        on = value != nullptr && std::strcmp(value, "0") == 0 ? 0 : 1;
        g_machineCode.store(on, std::memory_order_relaxed);
    }
    return on != 0 && MachineCodeAvailable();
}

class __attribute__((visibility("hidden"))) CEvaluationProgram : public CProgramEntry
{
public:
    CEvaluationProgram() : CProgramEntry{&Interpret, 0} {}
    CEvaluationProgram(const CEvaluationProgram&) = delete;
    CEvaluationProgram& operator=(const CEvaluationProgram&) = delete;

    // The program as machine code, run in place of the interpreter when present.
    std::unique_ptr<CMachineCode> m_machineCode;
    std::vector<CInstruction> m_code;
    std::unique_ptr<double[]> m_registers;
    // Folded values and copies of other constant nodes, for instructions to read.
    std::deque<CConstantFunction> m_constants;
    std::vector<std::pair<const CConstantFunction*, double*>> m_functionConstants;
    std::vector<CRefresh> m_otherConstants;
    // Constants whose values went into folded values or a chosen branch.
    std::vector<CGuard> m_folded;
    // Constant nodes whose values changed after they were folded: not folded again.
    std::vector<const void*> m_unfoldable;
    const void* m_changedLeaf = nullptr;
    bool m_checksOthers = false;
    // Interpreter runs left before the program asks to be compiled (0: never asks).
    uint32_t m_untilCompile = 0;
    bool m_compileDue = false;
    // The nodes below the root that the program was built from, each before the
    // nodes it holds, with their versions then.
    std::vector<std::pair<const CEvaluationCache*, uint32_t>> m_nodes;

    // False when the tree changed since the program was built.
    bool IsCurrent()
    {
        if (epoch != g_evaluationEpoch.load(std::memory_order_relaxed) && !Revalidate())
            return false;
        return !m_checksOthers || CheckOtherConstants();
    }

    // Some node somewhere changed: this program stays when none of its own did. A
    // node is looked at only after the node that holds it was found unchanged.
    bool Revalidate()
    {
        const uint64_t epoch = g_evaluationEpoch.load(std::memory_order_relaxed);
        for (const auto& [cache, version] : m_nodes) {
            if (cache->m_version != version)
                return false;
        }
        this->epoch = epoch;
        return true;
    }

    bool CheckOtherConstants()
    {
        for (const CRefresh& refresh : m_otherConstants) {
            const double value = LeafValue({refresh.leaf, 0, refresh.type, false});
            if (refresh.holder != nullptr)
                refresh.holder->SetValue(value);
            else
                *refresh.target = value;
        }
        for (const CGuard& guard : m_folded) {
            if (!SameBits(LeafValue(guard), m_registers[guard.slot])) {
                m_changedLeaf = guard.leaf;
                return false;
            }
        }
        return true;
    }
};

// Builds a program with an explicit stack, so that trees of any depth (a long
// flat formula is a deep chain of combinations) build without recursion.
class CProgramBuilder
{
public:
    explicit CProgramBuilder(std::vector<const void*> unfoldable) : m_unfoldable(std::move(unfoldable)) {}

    std::unique_ptr<CEvaluationProgram> Build(const void* root, const std::type_info& rootClass, EDomain domain,
                                              bool compile)
    {
        m_values = {0.0, 0.0};
        m_slots = {kInputSlot, kInputSlot};
        m_slotGuards = {-1, -1};
        const uint64_t epoch = g_evaluationEpoch.load(std::memory_order_relaxed);
        auto program = std::make_unique<CEvaluationProgram>();
        try {
            Call(domain, root, {0, false}, {1, false}, &rootClass);
            Run();
            Emit(kRet, 0, m_result.reg, 0, nullptr);
            Finish(*program, domain);
            if (UsesMachineCode()) {
                const uint32_t after = MachineCodeAfter();
                if (compile || after == 0)
                    Compile(*program);
                else
                    program->m_untilCompile = after;
            }
        } catch (const CCannotBuild&) {
            return nullptr;
        }
        program->epoch = epoch;
        program->m_unfoldable = std::move(m_unfoldable);
        program->m_nodes = std::move(m_nodes);
        return program;
    }

    // Prepares a tree from its root, when that is a node that keeps a program.
    // Never throws: a tree that could not be prepared builds its program when evaluated.
    template <class I>
    static void Prepare(const I* root, EDomain domain, bool compile)
    {
        if (root == nullptr)
            return;
        try {
            const std::type_info& type = typeid(*root);
            if (const CEvaluationCache* cache = CacheOf(CKinds::Get().Of(type).shape, root))
                cache->Prepare(root, type, domain, compile);
        } catch (...) {
        }
    }

private:
    enum ESlot : uint8_t
    {
        kInputSlot,
        kKnownSlot,     // a value fixed when the program is built
        kVariableSlot,  // a constant node whose value changes: read, not folded
        kTempSlot,
    };

    struct COperand
    {
        uint32_t reg;
        bool owned;  // a temporary that the receiver frees or reuses
    };

    struct CFrame
    {
        EDomain domain;
        CKind kind;
        const void* node;
        COperand in0;
        COperand in1;
        uint8_t stage;
        COperand r0;
        COperand r1;
        size_t fixup;
        int32_t index;
    };

    static COperand Borrowed(COperand operand) { return {operand.reg, false}; }

    static const std::type_info& TypeOf(EDomain domain, const void* node)
    {
        switch (domain) {
        case kConstantDomain: return typeid(*static_cast<const IConstant*>(node));
        case kUnaryDomain: return typeid(*static_cast<const IFunction*>(node));
        default: return typeid(*static_cast<const IBinaryFunction*>(node));
        }
    }

    static CEvaluationCache* CacheOf(EShape shape, const void* node)
    {
        switch (shape) {
        case EShape::kFunctionsCombination: return &As<TNFunctionsCombination<IFunction>, IFunction>(node)->m_evaluation;
        case EShape::kBinaryFunctionsCombination:
            return &As<TNFunctionsCombination<IBinaryFunction>, IBinaryFunction>(node)->m_evaluation;
        case EShape::kConstantsCombination: return &As<TNFunctionsCombination<IConstant>, IConstant>(node)->m_evaluation;
        case EShape::kFunctionsIf: return &As<TIfFunction<IFunction>, IFunction>(node)->m_evaluation;
        case EShape::kBinaryFunctionsIf: return &As<TIfFunction<IBinaryFunction>, IBinaryFunction>(node)->m_evaluation;
        case EShape::kConstantsIf: return &As<TIfFunction<IConstant>, IConstant>(node)->m_evaluation;
        case EShape::kFunctionsComposition:
        case EShape::kFunctionsOperation: return &As<TNFunctionsAggregate<IFunction>, IFunction>(node)->m_evaluation;
        case EShape::kFunctionProxy: return &As<CFunctionProxy, IFunction>(node)->m_evaluation;
        case EShape::kBinaryFunctionProxy: return &As<CBinaryFunctionProxy, IBinaryFunction>(node)->m_evaluation;
        case EShape::kConstantComposition: return &As<CConstantComposition, IConstant>(node)->m_evaluation;
        case EShape::kBinaryFunctionComposition: return &As<CBinaryFunctionComposition, IBinaryFunction>(node)->m_evaluation;
        default: return nullptr;
        }
    }

    // Registers

    uint32_t NewSlot(ESlot kind, double value)
    {
        m_values.push_back(value);
        m_slots.push_back(kind);
        m_slotGuards.push_back(-1);
        return static_cast<uint32_t>(m_values.size() - 1);
    }

    uint32_t NewTemp()
    {
        if (!m_freeTemps.empty()) {
            const uint32_t reg = m_freeTemps.back();
            m_freeTemps.pop_back();
            return reg;
        }
        return NewSlot(kTempSlot, 0.0);
    }

    void Release(COperand operand)
    {
        if (operand.owned)
            m_freeTemps.push_back(operand.reg);
    }

    // The result of a node that has consumed an operand: frees it unless the
    // result is that very register, which then passes on its ownership.
    COperand Settle(COperand result, COperand consumed)
    {
        if (!consumed.owned)
            return result;
        if (consumed.reg == result.reg)
            result.owned = true;
        else
            Release(consumed);
        return result;
    }

    bool Known(COperand operand) const { return m_slots[operand.reg] == kKnownSlot; }

    double Value(COperand operand)
    {
        // A folded leaf must be rebuilt when its value changes.
        const int32_t guard = m_slotGuards[operand.reg];
        if (guard >= 0)
            m_guards[static_cast<size_t>(guard)].folded = true;
        return m_values[operand.reg];
    }

    COperand Leaf(const void* leaf, ELeaf type, double value)
    {
        bool unfoldable = false;
        for (const void* known : m_unfoldable)
            unfoldable = unfoldable || known == leaf;
        const uint32_t slot = NewSlot(unfoldable ? kVariableSlot : kKnownSlot, value);
        m_slotGuards[slot] = static_cast<int32_t>(m_guards.size());
        m_guards.push_back({leaf, slot, type, false});
        return {slot, false};
    }

    // Code

    void Emit(uint32_t op, uint32_t d, uint32_t a, uint32_t b, const void* pointer)
    {
        CBuilt instruction;
        instruction.op = op;
        instruction.d = d;
        instruction.a = a;
        instruction.b = b;
        instruction.callee.none = pointer;
        m_code.push_back(instruction);
    }

    void EmitCall1(uint32_t d, uint32_t a, UnaryLibraryFunction f)
    {
        Emit(kCall1, d, a, 0, nullptr);
        m_code.back().callee.unary = f;
    }

    void EmitCall2(uint32_t d, uint32_t a, uint32_t b, BinaryLibraryFunction f)
    {
        Emit(kCall2, d, a, b, nullptr);
        m_code.back().callee.binary = f;
    }

    COperand UnaryOp(const CKind& kind, COperand in)
    {
        if (Known(in))
            return {NewSlot(kKnownSlot, kind.unary(Value(in))), false};
        const uint32_t d = in.owned ? in.reg : NewTemp();
        if (kind.op == kCall1)
            EmitCall1(d, in.reg, kind.unary);
        else
            Emit(kind.op, d, in.reg, 0, nullptr);
        return {d, true};
    }

    // Consumes both operands.
    COperand BinaryOp(const CKind& kind, COperand a, COperand b)
    {
        if (Known(a) && Known(b)) {
            const double left = Value(a);
            return {NewSlot(kKnownSlot, kind.binary(left, Value(b))), false};
        }
        const uint32_t d = a.owned ? a.reg : b.owned ? b.reg : NewTemp();
        if (kind.op == kCall2)
            EmitCall2(d, a.reg, b.reg, kind.binary);
        else
            Emit(kind.op, d, a.reg, b.reg, nullptr);
        if (a.owned && b.owned && a.reg != b.reg)
            Release(b);
        return {d, true};
    }

    // Builds a node whose value lands in m_result: leaves at once, other nodes
    // through a frame of their own.
    // The root is built as the class whose evaluation runs, whatever its own class.
    void Call(EDomain domain, const void* node, COperand in0, COperand in1, const std::type_info* rootClass = nullptr)
    {
        if (node == nullptr)
            throw CCannotBuild();
        const CKind kind = CKinds::Get().Of(rootClass != nullptr ? *rootClass : TypeOf(domain, node));
        if (rootClass != nullptr && kind.shape == EShape::kOpaque)
            throw CCannotBuild();
        switch (kind.shape) {
        case EShape::kOpaque: {
            uint32_t d = 0;
            if (domain == kConstantDomain) {
                d = NewTemp();
                Emit(kNode0, d, 0, 0, nullptr);
                m_code.back().callee.constant = static_cast<const IConstant*>(node);
            } else if (domain == kUnaryDomain) {
                d = in0.owned ? in0.reg : NewTemp();
                Emit(kNode1, d, in0.reg, 0, nullptr);
                m_code.back().callee.function = static_cast<const IFunction*>(node);
            } else {
                d = NewTemp();
                Emit(kNode2, d, in0.reg, in1.reg, nullptr);
                m_code.back().callee.binaryFunction = static_cast<const IBinaryFunction*>(node);
            }
            m_result = {d, true};
            return;
        }
        case EShape::kUnaryOp: m_result = UnaryOp(kind, in0); return;
        case EShape::kBinaryOp: m_result = BinaryOp(kind, in0, in1); return;
        case EShape::kIdentity:
        case EShape::kX: m_result = in0; return;
        case EShape::kY: m_result = in1; return;
        case EShape::kConstantFunction: {
            const auto* leaf = As<CConstantFunction, IFunction>(node);
            m_result = Leaf(leaf, kConstantFunctionLeaf, leaf->GetValue());
            Release(in0);
            return;
        }
        case EShape::kConstantBinaryFunction: {
            const auto* leaf = As<CConstantBinaryFunction, IBinaryFunction>(node);
            m_result = Leaf(leaf, kConstantBinaryFunctionLeaf, leaf->GetValue());
            return;
        }
        case EShape::kConstant: {
            const auto* leaf = As<CConstant, IConstant>(node);
            m_result = Leaf(leaf, kConstantLeaf, leaf->CConstant::Evaluate());
            return;
        }
        default:
            if (rootClass == nullptr) {
                CEvaluationCache* cache = CacheOf(kind.shape, node);
                cache->m_inOtherProgram = true;
                m_nodes.emplace_back(cache, cache->m_version);
            }
            m_frames.push_back({domain, kind, node, in0, in1, 0, {}, {}, 0, 0});
            return;
        }
    }

    void Finish(CFrame& frame, COperand result)
    {
        m_result = Settle(result, frame.in0);
        m_frames.pop_back();
    }

    template <class T>
    void Combination(CFrame& frame)
    {
        const auto* node = As<TNFunctionsCombination<T>, T>(frame.node);
        switch (frame.stage++) {
        case 0: Call(frame.domain, node->GetFunc1(), Borrowed(frame.in0), Borrowed(frame.in1)); return;
        case 1:
            frame.r0 = m_result;
            Call(frame.domain, node->GetFunc2(), Borrowed(frame.in0), Borrowed(frame.in1));
            return;
        case 2: {
            frame.r1 = m_result;
            const IBinaryFunction* combine = node->GetCombineFunction();
            if (combine == nullptr)
                throw CCannotBuild();
            const CKind kind = CKinds::Get().Of(typeid(*combine));
            if (kind.shape == EShape::kBinaryOp)
                return Finish(frame, BinaryOp(kind, frame.r0, frame.r1));
            Call(kBinaryDomain, combine, Borrowed(frame.r0), Borrowed(frame.r1));
            return;
        }
        default: {
            COperand result = Settle(m_result, frame.r0);
            if (frame.r1.reg != frame.r0.reg)
                result = Settle(result, frame.r1);
            return Finish(frame, result);
        }
        }
    }

    template <class T>
    void Conditional(CFrame& frame)
    {
        const auto* node = As<TIfFunction<T>, T>(frame.node);
        const COperand in0 = Borrowed(frame.in0);
        const COperand in1 = Borrowed(frame.in1);
        switch (frame.stage++) {
        case 0: Call(frame.domain, node->GetFunc1(), in0, in1); return;
        case 1: {
            const COperand condition = m_result;
            if (Known(condition)) {
                // Only the branch that a fixed condition picks is built.
                frame.stage = 4;
                Call(frame.domain, Value(condition) == 0.0 ? node->GetFunc3() : node->GetFunc2(), in0, in1);
                return;
            }
            Emit(kJumpIfZero, 0, condition.reg, 0, nullptr);
            frame.fixup = m_code.size() - 1;
            Release(condition);
            Call(frame.domain, node->GetFunc2(), in0, in1);
            return;
        }
        case 2: {
            const COperand value = m_result;
            const uint32_t target = value.owned ? value.reg : NewTemp();
            if (target != value.reg)
                Emit(kMove, target, value.reg, 0, nullptr);
            frame.r0 = {target, true};
            Emit(kJump, 0, 0, 0, nullptr);
            m_code[frame.fixup].d = static_cast<uint32_t>(m_code.size());
            frame.fixup = m_code.size() - 1;
            Call(frame.domain, node->GetFunc3(), in0, in1);
            return;
        }
        case 3: {
            const COperand value = m_result;
            if (value.reg != frame.r0.reg) {
                Emit(kMove, frame.r0.reg, value.reg, 0, nullptr);
                Release(value);
            }
            m_code[frame.fixup].d = static_cast<uint32_t>(m_code.size());
            return Finish(frame, frame.r0);
        }
        default: return Finish(frame, m_result);
        }
    }

    // Builds the next entry at or after frame.index with the given input, then goes on
    // at the given stage; false when no entry is left.
    bool CallNextEntry(CFrame& frame, const TNFunctionsAggregate<IFunction>& list, COperand input, uint8_t stage)
    {
        int32_t entry = frame.index;
        while (entry < list.GetCount() && list.GetFunction(entry) == nullptr)
            ++entry;
        if (entry >= list.GetCount())
            return false;
        frame.index = entry + 1;
        frame.stage = stage;
        Call(kUnaryDomain, list.GetFunction(entry), input, {});
        return true;
    }

    void Composition(CFrame& frame)
    {
        const auto& list = *As<TNFunctionsAggregate<IFunction>, IFunction>(frame.node);
        switch (frame.stage) {
        case 0:
            // The value runs through the entries, each one consuming the one before.
            frame.r0 = frame.in0;
            frame.in0.owned = false;
            frame.stage = 1;
            return;
        case 1:
            if (!CallNextEntry(frame, list, frame.r0, 2))
                Finish(frame, frame.r0);
            return;
        default:
            frame.r0 = m_result;
            frame.stage = 1;
            return;
        }
    }

    // function(inner): the inner node (of the given domain, on the frame's inputs), then
    // the function of one variable on its value.
    void Applied(CFrame& frame, EDomain innerDomain, const void* inner, const IFunction* function)
    {
        const uint8_t stage = frame.stage++;
        if (stage == 0)
            Call(innerDomain, inner, frame.in0, frame.in1);
        else if (stage == 1)
            Call(kUnaryDomain, function, m_result, {});
        else
            Finish(frame, m_result);
    }

    void Operation(CFrame& frame)
    {
        const auto& list = *As<TNFunctionsAggregate<IFunction>, IFunction>(frame.node);
        switch (frame.stage) {
        case 0:
            frame.index = 1;
            frame.stage = 2;
            if (list.GetCount() == 0 || list.GetFunction(0) == nullptr) {
                frame.r0 = {NewSlot(kKnownSlot, 0.0), false};
                return;
            }
            frame.stage = 1;
            Call(kUnaryDomain, list.GetFunction(0), Borrowed(frame.in0), {});
            return;
        case 1:
            frame.r0 = m_result;
            frame.stage = 2;
            return;
        case 2:
            if (!CallNextEntry(frame, list, Borrowed(frame.in0), 3))
                Finish(frame, frame.r0);
            return;
        default:
            frame.r0 = BinaryOp(frame.kind, frame.r0, m_result);
            frame.stage = 2;
            return;
        }
    }

    void Run()
    {
        while (!m_frames.empty()) {
            CFrame& frame = m_frames.back();
            switch (frame.kind.shape) {
            case EShape::kFunctionsCombination: Combination<IFunction>(frame); break;
            case EShape::kBinaryFunctionsCombination: Combination<IBinaryFunction>(frame); break;
            case EShape::kConstantsCombination: Combination<IConstant>(frame); break;
            case EShape::kFunctionsIf: Conditional<IFunction>(frame); break;
            case EShape::kBinaryFunctionsIf: Conditional<IBinaryFunction>(frame); break;
            case EShape::kConstantsIf: Conditional<IConstant>(frame); break;
            case EShape::kFunctionsComposition: Composition(frame); break;
            case EShape::kFunctionsOperation: Operation(frame); break;
            case EShape::kFunctionProxy:
                if (frame.stage++ == 0) {
                    const COperand in = frame.in0;
                    frame.in0.owned = false;
                    Call(kUnaryDomain, As<CFunctionProxy, IFunction>(frame.node)->GetValue(), in, {});
                } else {
                    Finish(frame, m_result);
                }
                break;
            case EShape::kBinaryFunctionProxy:
                if (frame.stage++ == 0)
                    Call(kBinaryDomain, As<CBinaryFunctionProxy, IBinaryFunction>(frame.node)->GetValue(), frame.in0,
                         frame.in1);
                else
                    Finish(frame, m_result);
                break;
            case EShape::kBinaryFunctionComposition: {
                const auto* node = As<CBinaryFunctionComposition, IBinaryFunction>(frame.node);
                Applied(frame, kBinaryDomain, static_cast<const IBinaryFunction*>(node->GetBinaryFunction()),
                        node->GetFunction());
                break;
            }
            case EShape::kConstantComposition: {
                const auto* node = As<CConstantComposition, IConstant>(frame.node);
                Applied(frame, kConstantDomain, static_cast<const IConstant*>(node->GetConstFunction()), node->GetFunction());
                break;
            }
            default: throw CCannotBuild();
            }
        }
    }

    // Turns the register code into accumulator code: a result used only by the next
    // operation stays in the accumulator, x stays out of memory and constants move
    // into the instructions that use them.
    void Finish(CEvaluationProgram& program, EDomain domain)
    {
        const std::vector<CBuilt>& code = m_code;
        const size_t n = code.size();

        std::vector<bool> target(n + 1, false);
        for (const CBuilt& c : code) {
            if (c.op == kJumpIfZero || c.op == kJump)
                target[c.d] = true;
        }
        // Per register, its open definition: where, how often read since, and where last.
        struct CDefinition
        {
            int64_t at = -1;
            int reads = 0;
            int64_t readAt = -1;
        };
        std::vector<CDefinition> open(m_values.size());
        std::vector<bool> inAccumulator(n, false);
        auto close = [&](const CDefinition& definition) {
            if (definition.at >= 0 && definition.reads == 1 && definition.readAt == definition.at + 1 &&
                !target[static_cast<size_t>(definition.at + 1)])
                inAccumulator[static_cast<size_t>(definition.at)] = true;
        };
        for (size_t k = 0; k < n; ++k) {
            uint32_t regs[2];
            const int count = RegistersRead(code[k], regs);
            for (int s = 0; s < count; ++s) {
                ++open[regs[s]].reads;
                open[regs[s]].readAt = static_cast<int64_t>(k);
            }
            if (WritesRegister(code[k])) {
                close(open[code[k].d]);
                open[code[k].d] = {static_cast<int64_t>(k), 0, -1};
            }
        }
        for (const CDefinition& definition : open)
            close(definition);

        const void* const* handlers = g_handlers.load(std::memory_order_relaxed);
        if (handlers == nullptr)
            throw CCannotBuild();
        std::vector<CInstruction>& out = program.m_code;
        out.reserve(n + n / 2);
        std::vector<uint32_t> moved(n + 1, 0);
        // Constants read from registers, and (instruction, leaf) pairs read from instructions.
        std::vector<bool> readFromRegister(m_values.size(), false);
        auto isConstant = [&](uint32_t reg) { return m_slots[reg] == kKnownSlot || m_slots[reg] == kVariableSlot; };

        for (size_t k = 0; k < n; ++k) {
            moved[k] = static_cast<uint32_t>(out.size());
            const CBuilt& c = code[k];
            CInstruction run;
            run.handler = nullptr;
            run.k = nullptr;
            run.callee = c.callee;
            run.d = c.d;
            run.a = c.a;
            run.b = c.b;
            const uint32_t accumulated = k > 0 && inAccumulator[k - 1] ? code[k - 1].d : UINT32_MAX;
            const uint32_t toRegister = WritesRegister(c) && !inAccumulator[k] ? 1 : 0;
            bool constantTaken = false;
            auto source = [&](uint32_t reg, bool constantAllowed) {
                if (reg == accumulated)
                    return kFromAccumulator;
                if (reg == 0 && domain != kConstantDomain)
                    return kFromX;
                if (constantAllowed && !constantTaken && isConstant(reg)) {
                    constantTaken = true;
                    run.k = ConstantFor(program, reg);
                    return kFromInstruction;
                }
                if (isConstant(reg))
                    readFromRegister[reg] = true;
                return kFromRegister;
            };
            bool emit = true;
            if (c.op < kFirstUnary) {
                const ESource a = source(c.a, true);
                const ESource b = source(c.b, true);
                run.code = c.op * kBinarySources * 2 + toRegister * kBinarySources + kBinaryForm[a][b];
            } else if (c.op < kNode0) {
                run.code = kFirstUnary * kBinarySources * 2 + (c.op - kFirstUnary) * kUnarySources * 2 +
                           toRegister * kUnarySources + source(c.a, false);
            } else {
                switch (c.op) {
                case kNode0: run.code = kCodeNode0; break;
                case kMove: {
                    const ESource a = source(c.a, false);
                    run.code = a == kFromX ? kCodeLoadX : kCodeLoad;
                    emit = a != kFromAccumulator;
                    break;
                }
                case kJumpIfZero: run.code = source(c.a, false) == kFromAccumulator ? kCodeJumpIfZeroA : kCodeJumpIfZeroR; break;
                case kJump: run.code = kCodeJump; break;
                default: {
                    const ESource a = source(c.a, false);
                    run.code = a == kFromAccumulator ? kCodeRetA : a == kFromX ? kCodeRetX : kCodeRetR;
                    break;
                }
                }
            }
            if (emit)
                out.push_back(run);
            if (toRegister && c.op >= kNode0) {
                CInstruction store = run;
                store.code = kCodeStore;
                out.push_back(store);
            }
        }
        moved[n] = static_cast<uint32_t>(out.size());
        for (CInstruction& c : out) {
            if (c.code == kCodeJumpIfZeroR || c.code == kCodeJumpIfZeroA || c.code == kCodeJump)
                c.d = moved[c.d];
            c.handler = handlers[c.code];
        }

        // The values read before each run: leaves not folded, into every place that reads them.
        program.m_registers = std::make_unique<double[]>(m_values.size());
        std::memcpy(program.m_registers.get(), m_values.data(), m_values.size() * sizeof(double));
        for (const CGuard& guard : m_guards) {
            if (guard.folded) {
                program.m_folded.push_back(guard);
                continue;
            }
            if (readFromRegister[guard.slot]) {
                double* place = &program.m_registers[guard.slot];
                if (guard.type == kConstantFunctionLeaf)
                    program.m_functionConstants.emplace_back(static_cast<const CConstantFunction*>(guard.leaf), place);
                else
                    program.m_otherConstants.push_back({guard.leaf, guard.type, place, nullptr});
            }
        }
        for (const auto& [guard, holder] : m_copies)
            program.m_otherConstants.push_back({guard.leaf, guard.type, nullptr, holder});
        program.m_checksOthers = !program.m_otherConstants.empty() || !program.m_folded.empty();
    }

    // The constant node an instruction reads for a constant register: the leaf itself
    // when it is a CConstantFunction, else a copy that the program holds (and refreshes
    // before each run when it is a leaf whose value was not folded).
    const CConstantFunction* ConstantFor(CEvaluationProgram& program, uint32_t reg)
    {
        const int32_t index = m_slotGuards[reg];
        if (index >= 0 && m_guards[static_cast<size_t>(index)].type == kConstantFunctionLeaf)
            return static_cast<const CConstantFunction*>(m_guards[static_cast<size_t>(index)].leaf);
        CConstantFunction* copy = &program.m_constants.emplace_back(m_values[reg]);
        if (index >= 0 && !m_guards[static_cast<size_t>(index)].folded)
            m_copies.emplace_back(m_guards[static_cast<size_t>(index)], copy);
        return copy;
    }

    // Compiles the register code to machine code, which then runs in place of the
    // interpreter: constants not folded are read where their nodes keep them, folded
    // ones are checked by the code itself.
    void Compile(CEvaluationProgram& program)
    {
        std::vector<CMachineSlot> slots(m_values.size());
        for (size_t reg = 0; reg < slots.size(); ++reg) {
            CMachineSlot& slot = slots[reg];
            slot = {CMachineSlot::kTemp, 0.0, nullptr};
            if (reg < 2) {
                slot.kind = reg == 0 ? CMachineSlot::kX : CMachineSlot::kY;
            } else if (m_slots[reg] == kKnownSlot || m_slots[reg] == kVariableSlot) {
                const int32_t index = m_slotGuards[reg];
                if (index >= 0 && !m_guards[static_cast<size_t>(index)].folded) {
                    const CGuard& guard = m_guards[static_cast<size_t>(index)];
                    slot.kind = CMachineSlot::kInPlace;
                    slot.place = ValuePlace(guard.leaf, guard.type);
                } else {
                    slot.kind = CMachineSlot::kLiteral;
                    slot.literal = m_values[reg];
                }
            }
        }
        std::vector<CMachineGuard> guards;
        for (const CGuard& guard : program.m_folded)
            guards.push_back({ValuePlace(guard.leaf, guard.type), m_values[guard.slot]});
        program.m_machineCode = CMachineCode::Make(m_code, slots, guards);
        if (program.m_machineCode == nullptr)
            return;
        program.code = program.m_machineCode->Entry();
        // What only the interpreter reads.
        program.m_functionConstants.clear();
        program.m_otherConstants.clear();
        program.m_checksOthers = !program.m_folded.empty();
        std::vector<CInstruction>().swap(program.m_code);
    }

    std::vector<const void*> m_unfoldable;
    std::vector<double> m_values;
    std::vector<ESlot> m_slots;
    std::vector<int32_t> m_slotGuards;
    std::vector<uint32_t> m_freeTemps;
    std::vector<CGuard> m_guards;
    std::vector<CBuilt> m_code;
    std::vector<std::pair<CGuard, CConstantFunction*>> m_copies;
    std::vector<std::pair<const CEvaluationCache*, uint32_t>> m_nodes;
    std::vector<CFrame> m_frames;
    COperand m_result{0, false};
};

// CEvaluationCache

namespace {

CEvaluationProgram* ProgramOf(CProgramEntry* entry) { return static_cast<CEvaluationProgram*>(entry); }

// The interpreter publishes its code addresses on its first way through.
void PublishHandlers()
{
    if (g_handlers.load(std::memory_order_relaxed) == nullptr)
        Interpret(nullptr, 0.0, 0.0);
}

} // namespace

CEvaluationCache::~CEvaluationCache() { delete ProgramOf(m_program); }

void CEvaluationCache::Changed()
{
    ++m_version;
    delete ProgramOf(m_program);
    m_program = nullptr;
    if (m_inOtherProgram)
        g_evaluationEpoch.fetch_add(1, std::memory_order_relaxed);
}

void CEvaluationCache::Prepare(const void* root, const std::type_info& rootClass, int domain, bool compile) const
{
    CEvaluationProgram* program = ProgramOf(m_program);
    if (program != nullptr && (!compile || (program->m_untilCompile == 0 && !program->m_compileDue)) &&
        program->IsCurrent())
        return;
    Rebuild(root, rootClass, domain, compile);
}

void PrepareEvaluation(const IConstant* root) { CProgramBuilder::Prepare(root, kConstantDomain, false); }
void PrepareEvaluation(const IFunction* root) { CProgramBuilder::Prepare(root, kUnaryDomain, false); }
void PrepareEvaluation(const IBinaryFunction* root) { CProgramBuilder::Prepare(root, kBinaryDomain, false); }
void PrepareMachineCode(const IConstant* root) { CProgramBuilder::Prepare(root, kConstantDomain, true); }
void PrepareMachineCode(const IFunction* root) { CProgramBuilder::Prepare(root, kUnaryDomain, true); }
void PrepareMachineCode(const IBinaryFunction* root) { CProgramBuilder::Prepare(root, kBinaryDomain, true); }

namespace {
thread_local int t_nesting = 0;
} // namespace

COutermostScope::COutermostScope() : m_outermost(t_nesting++ == 0) {}

COutermostScope::~COutermostScope() { --t_nesting; }

bool CEvaluationCache::Rebuild(const void* root, const std::type_info& rootClass, int domain, bool compile) const
{
    CEvaluationProgram* old = ProgramOf(m_program);
    try {
        PublishHandlers();
        std::vector<const void*> unfoldable;
        if (old != nullptr) {
            unfoldable = old->m_unfoldable;
            if (old->m_changedLeaf != nullptr)
                unfoldable.push_back(old->m_changedLeaf);
        }
        std::unique_ptr<CEvaluationProgram> program =
            CProgramBuilder(std::move(unfoldable)).Build(root, rootClass, static_cast<EDomain>(domain), compile);
        delete old;
        m_program = program.release();
    } catch (...) {
        delete old;
        m_program = nullptr;
    }
    return m_program != nullptr;
}

// A program missing, stale, whose folded constants changed or that ran often enough
// to be compiled: built anew, else the tree is walked node by node.
double CEvaluationCache::RunProgram(const void* root, const std::type_info& rootClass, int domain, double x, double y,
                                    NodeWalk walk) const
{
    CEvaluationProgram* program = ProgramOf(m_program);
    const bool compile = program != nullptr && program->m_compileDue;
    if (program == nullptr || compile || !program->IsCurrent()) {
        if (!Rebuild(root, rootClass, domain, compile))
            return walk(root, x, y);
        program = ProgramOf(m_program);
    }
    const CProgramResult result = program->code(program, x, y);
    return result.stale == 0 ? result.value : walk(root, x, y);
}

namespace {

// Runs a program's accumulator code; with no program, publishes its code addresses.
CProgramResult Interpret(const CProgramEntry* entry, double x, double y)
{
    namespace L = FunctionsLibrary::Inline;
    // Threaded code (a GCC and Clang extension): each operation jumps straight to the
    // next one's code.
#define VELK_LABEL(name, value, form, a, b, result) &&op_##name##form,
#define VELK_BINARY_LABELS(name, value) VELK_BINARY_FORMS(VELK_LABEL, name, value)
#define VELK_UNARY_LABELS(name, value) VELK_UNARY_FORMS(VELK_LABEL, name, value)
    static const void* const labels[] = {
        VELK_BINARY_OPERATIONS(VELK_BINARY_LABELS) VELK_UNARY_OPERATIONS(VELK_UNARY_LABELS)
        &&op_Node0, &&op_Load, &&op_LoadX, &&op_Store, &&op_JumpIfZeroR, &&op_JumpIfZeroA, &&op_Jump, &&op_RetR,
        &&op_RetA, &&op_RetX,
    };
#undef VELK_BINARY_LABELS
#undef VELK_UNARY_LABELS
#undef VELK_LABEL
    if (entry == nullptr) {
        g_handlers.store(labels, std::memory_order_relaxed);
        return {0.0, 0};
    }
    auto* program = static_cast<CEvaluationProgram*>(const_cast<CProgramEntry*>(entry));
    if (__builtin_expect(program->m_untilCompile != 0, 0) && --program->m_untilCompile == 0) {
        // Evaluated often: the caller rebuilds it as machine code.
        program->m_compileDue = true;
        return {0.0, 1};
    }
    for (const auto& [leaf, target] : program->m_functionConstants)
        *target = leaf->GetValue();
    if (program->m_checksOthers && !program->CheckOtherConstants())
        return {0.0, 1};
    double* const r = program->m_registers.get();
    r[0] = x;
    r[1] = y;
    const CInstruction* const code = program->m_code.data();
    const CInstruction* i = code;
    double acc = 0.0;
#define VELK_NEXT \
    ++i; \
    goto* i->handler
    goto* i->handler;
#define VELK_HANDLER(name, value, form, a, b, result) \
    op_##name##form : { \
        [[maybe_unused]] const double A = a; \
        [[maybe_unused]] const double B = b; \
        result = value; \
    } \
    VELK_NEXT;
#define VELK_BINARY_HANDLERS(name, value) VELK_BINARY_FORMS(VELK_HANDLER, name, value)
#define VELK_UNARY_HANDLERS(name, value) VELK_UNARY_FORMS(VELK_HANDLER, name, value)
    VELK_BINARY_OPERATIONS(VELK_BINARY_HANDLERS)
    VELK_UNARY_OPERATIONS(VELK_UNARY_HANDLERS)
#undef VELK_BINARY_HANDLERS
#undef VELK_UNARY_HANDLERS
#undef VELK_HANDLER
op_Node0:
    acc = i->callee.constant->Evaluate();
    VELK_NEXT;
op_Load:
    acc = r[i->a];
    VELK_NEXT;
op_LoadX:
    acc = x;
    VELK_NEXT;
op_Store:
    r[i->d] = acc;
    VELK_NEXT;
op_JumpIfZeroR:
    i = r[i->a] == 0.0 ? code + i->d : i + 1;
    goto* i->handler;
op_JumpIfZeroA:
    i = acc == 0.0 ? code + i->d : i + 1;
    goto* i->handler;
op_Jump:
    i = code + i->d;
    goto* i->handler;
op_RetR:
    return {r[i->a], 0};
op_RetA:
    return {acc, 0};
op_RetX:
    return {x, 0};
#undef VELK_NEXT
}

} // namespace

} // namespace Velk::Math::Detail
