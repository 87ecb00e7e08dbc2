#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "core/serialization/CMemDataObject.h"
#include "math/functions/CConstantFunction.h"
#include "math/formula/FormulaBuilders.h"
#include "math/functions/CConstant.h"
#include "math/functions/CFunctionsComposition.h"
#include "math/functions/CSweptValues.h"
#include "math/functions/FunctionSerialization.h"
#include "math/functions/TBinaryFunction.h"
#include "math/functions/TFunction.h"
#include "math/functions/TFunctionsOperation.h"
#include "math/functions/TIfFunction.h"
#include "math/functions/TNFunctionsCombination.h"
#include "tests/math/AllocationCounter.h"
#include "tests/math/EvaluationModes.h"

// Trees evaluate through a program built once per tree. These tests compare it
// with a walk of the tree node by node, the way each class defines its value,
// also after the tree or its constants change.
using namespace Velk::Math;
using Velk::Serialization::CMemDataObject;
using namespace FunctionsLibrary;

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

template <class C, class T>
const C* Exactly(const T& node)
{
    return typeid(node) == typeid(C) ? static_cast<const C*>(&node) : nullptr;
}

double Walk(const IConstant& c);
double Walk(const IFunction& f, double x);
double Walk(const IBinaryFunction& f, double x, double y);

template <BinaryLibraryFunction F>
bool WalkOperation(const IFunction& f, double x, double& value)
{
    const auto* op = Exactly<TFunctionsOperation<F>>(f);
    if (op == nullptr)
        return false;
    value = op->GetCount() > 0 && op->GetFunction(0) ? Walk(*op->GetFunction(0), x) : 0.0;
    for (int32_t i = 1; i < op->GetCount(); ++i) {
        if (op->GetFunction(i))
            value = F(value, Walk(*op->GetFunction(i), x));
    }
    return true;
}

double Walk(const IConstant& c)
{
    if (const auto* n = Exactly<CConstantsCombination>(c))
        return Walk(*n->GetCombineFunction(), Walk(*n->GetFunc1()), Walk(*n->GetFunc2()));
    if (const auto* n = Exactly<CConstantsIf>(c))
        return Walk(*n->GetFunc1()) == 0.0 ? Walk(*n->GetFunc3()) : Walk(*n->GetFunc2());
    if (const auto* n = Exactly<CConstantComposition>(c))
        return Walk(*n->GetFunction(), Walk(*n->GetConstFunction()));
    return c.Evaluate();
}

double Walk(const IFunction& f, double x)
{
    if (const auto* n = Exactly<CFunctionsCombination>(f))
        return Walk(*n->GetCombineFunction(), Walk(*n->GetFunc1(), x), Walk(*n->GetFunc2(), x));
    if (const auto* n = Exactly<CFunctionsIf>(f))
        return Walk(*n->GetFunc1(), x) == 0.0 ? Walk(*n->GetFunc3(), x) : Walk(*n->GetFunc2(), x);
    if (const auto* n = Exactly<CFunctionsComposition>(f)) {
        for (int32_t i = 0; i < n->GetCount(); ++i) {
            if (n->GetFunction(i))
                x = Walk(*n->GetFunction(i), x);
        }
        return x;
    }
    if (const auto* n = Exactly<CFunctionProxy>(f))
        return Walk(*n->GetValue(), x);
    double value = 0.0;
    if (WalkOperation<&Sum>(f, x, value) || WalkOperation<&Product>(f, x, value) ||
        WalkOperation<&Difference>(f, x, value) || WalkOperation<&Division>(f, x, value))
        return value;
    return f.Evaluate(x);
}

double Walk(const IBinaryFunction& f, double x, double y)
{
    if (const auto* n = Exactly<CBinaryFunctionsCombination>(f))
        return Walk(*n->GetCombineFunction(), Walk(*n->GetFunc1(), x, y), Walk(*n->GetFunc2(), x, y));
    if (const auto* n = Exactly<CBinaryFunctionsIf>(f))
        return Walk(*n->GetFunc1(), x, y) == 0.0 ? Walk(*n->GetFunc3(), x, y) : Walk(*n->GetFunc2(), x, y);
    if (const auto* n = Exactly<CBinaryFunctionComposition>(f))
        return Walk(*n->GetFunction(), Walk(*n->GetBinaryFunction(), x, y));
    if (const auto* n = Exactly<CBinaryFunctionProxy>(f))
        return Walk(*n->GetValue(), x, y);
    return f.Evaluate(x, y);
}

const double kInputs[] = {-3.5, -1.0, -0.0, 0.0, 0.25, 0.5, 1.0, 2.0, 7.25, 1e300,
                          std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};

void ExpectSameAsWalk(const IFunction& f, const std::string& what)
{
    for (double x : kInputs) {
        const double walked = Walk(f, x);
        const double evaluated = f.Evaluate(x);
        EXPECT_TRUE(SameBits(walked, evaluated)) << what << " at " << x << ": " << evaluated << " vs " << walked;
    }
}

void ExpectSameAsWalk(const IBinaryFunction& f, const std::string& what)
{
    for (double x : kInputs) {
        for (double y : {-2.0, 0.0, 0.5, 3.0, std::numeric_limits<double>::quiet_NaN()}) {
            const double walked = Walk(f, x, y);
            const double evaluated = f.Evaluate(x, y);
            EXPECT_TRUE(SameBits(walked, evaluated)) << what << " at " << x << ", " << y;
        }
    }
}

template <UnaryLibraryFunction F>
IFunction* U() { return TFunction<F>::GetInstance()->Clone(); }
template <BinaryLibraryFunction F>
IBinaryFunction* B() { return TBinaryFunction<F>::GetInstance()->Clone(); }

IFunction* Identity() { return U<&FunctionsLibrary::Identity>(); }

// A subclass evaluates as it likes: never flattened as its base class.
class CDoubledCombination : public CFunctionsCombination
{
public:
    using CFunctionsCombination::CFunctionsCombination;
    double Evaluate(double x) const override { return 2.0 * CFunctionsCombination::Evaluate(x); }
    IFunction* Clone() const override { return new CDoubledCombination(*this); }
};

// Random formulas over the whole language.
std::string RandomFormula(std::mt19937& random, int depth)
{
    auto pick = [&](uint32_t n) { return random() % n; };
    if (depth <= 0 || pick(5) == 0) {
        switch (pick(4)) {
        case 0: return "x";
        case 1: return std::to_string(pick(7));
        case 2: return "0." + std::to_string(pick(100));
        default: return pick(2) ? "pi" : "true";
        }
    }
    static const char* const binary[] = {"+", "-", "*", "/", "%", "^", "<", "<=", ">", ">=", "==", "!=", "and", "or"};
    static const char* const unary[] = {"sin", "cos", "exp", "log", "sqrt", "abs", "floor", "ceil", "round", "tanh"};
    const std::string a = RandomFormula(random, depth - 1);
    switch (pick(6)) {
    case 0:
    case 1:
    case 2: return "(" + a + " " + binary[pick(14)] + " " + RandomFormula(random, depth - 1) + ")";
    case 3: return std::string(unary[pick(10)]) + "(" + a + ")";
    case 4: return (pick(2) ? "min(" : "max(") + a + ", " + RandomFormula(random, depth - 1) + ")";
    default:
        return "if(" + a + ", " + RandomFormula(random, depth - 1) + ", " + RandomFormula(random, depth - 1) + ")" +
               (pick(2) ? "" : " * -x");
    }
}

// The variable x of a formula (not the letter) replaced, every time or every second time.
std::string ReplaceX(const std::string& text, const std::string& by, bool everyOther = false)
{
    std::string out;
    int seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool alone = text[i] == 'x' && (i == 0 || !std::isalpha(static_cast<unsigned char>(text[i - 1]))) &&
                           (i + 1 == text.size() || !std::isalpha(static_cast<unsigned char>(text[i + 1])));
        if (alone && (!everyOther || seen++ % 2 == 0))
            out += by;
        else
            out += text[i];
    }
    return out;
}

} // namespace

class EvaluationProgramTest : public VelkMathTest::CEvaluationModeTest
{
};
VELK_EVALUATION_MODES(EvaluationProgramTest);

TEST_P(EvaluationProgramTest, RandomFormulasEvaluateAsTheirTrees)
{
    std::mt19937 random(424242u);
    for (int i = 0; i < 400; ++i) {
        const std::string text = RandomFormula(random, 1 + i % 6);
        std::unique_ptr<IFunction> f(BuildFunctionFormula(text.c_str(), "x"));
        ASSERT_NE(nullptr, f) << text;
        ExpectSameAsWalk(*f, text);
        std::string constantText = ReplaceX(text, "3");
        std::unique_ptr<IConstant> c(BuildConstantFormula(constantText.c_str()));
        ASSERT_NE(nullptr, c) << constantText;
        EXPECT_TRUE(SameBits(Walk(*c), c->Evaluate())) << constantText;
    }
    for (int i = 0; i < 100; ++i) {
        const std::string text = ReplaceX(RandomFormula(random, 4), random() % 2 ? "y" : "x*y", true);
        std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> p(BuildParametrizedBinaryFunctionFormula(text.c_str()));
        ASSERT_NE(nullptr, p) << text;
        ExpectSameAsWalk(*p->GetFunction(), text);
    }
}

TEST_P(EvaluationProgramTest, EveryKindOfNodeEvaluatesAsItsTree)
{
    // Lists with empty entries, operations, proxies, compositions of every kind, a
    // node the program does not know (recorded values) and a subclass of a known one.
    auto* swept = new CSweptValues();
    swept->SetCapacity(4);
    swept->AddPoint(0.0, 1.0);
    swept->AddPoint(1.0, 3.0);

    auto* list = new CFunctionsComposition(4, true);
    list->SetFunction(0, U<&Square>());
    list->SetFunction(2, swept);
    list->SetFunction(3, U<&Sin>());

    auto* sum = new TFunctionsOperation<&Sum>(3, true);
    sum->SetFunction(1, U<&Exp>());
    sum->SetFunction(2, new CConstantFunction(0.5));
    auto* quotient = new TFunctionsOperation<&Division>(3, true);
    quotient->SetFunction(0, Identity());
    quotient->SetFunction(1, new CConstantFunction(4.0));
    quotient->SetFunction(2, U<&Abs>());
    auto* empty = new TFunctionsOperation<&Product>(0, true);

    auto* proxy = new CFunctionProxy(new CFunctionsIf(U<&Not>(), U<&Negate>(), U<&Tanh>(), true), true);
    auto* doubled = new CDoubledCombination(Identity(), new CConstantFunction(1.0), B<&Sum>(), true);

    auto* inner = new CFunctionsCombination(sum, quotient, new CBinaryFunctionProxy(B<&Max>(), true), true);
    auto* middle = new CFunctionsCombination(list, inner, new CBinaryFunctionsCombination(B<&X>(), B<&Y>(), B<&Power>(), true), true);
    auto* outer = new CFunctionsCombination(middle, proxy, new CBinaryFunctionComposition(U<&Log>(), B<&Module>(), true), true);
    CFunctionsCombination root(outer, new CFunctionsCombination(doubled, empty, B<&Sum>(), true), B<&Difference>(), true);
    ExpectSameAsWalk(root, "mixed");
    std::unique_ptr<IFunction> copy(root.Clone());
    ExpectSameAsWalk(*copy, "mixed copy");

    // Surfaces and constants with compositions, conditions and proxies.
    CBinaryFunctionsIf surface(
        new CBinaryFunctionsCombination(B<&X>(), B<&Y>(), B<&GreaterThan>(), true),
        new CBinaryFunctionComposition(new CFunctionsComposition(0, true), new CBinaryFunctionProxy(B<&Distance>(), true), true),
        new CBinaryFunctionsCombination(new CConstantBinaryFunction(2.0), B<&Y>(), new CBinaryFunctionsCombination(B<&Y>(), B<&X>(), B<&Division>(), true), true),
        true);
    ExpectSameAsWalk(surface, "surface");

    CConstantsIf constant(new CConstant(1.0),
                          new CConstantComposition(U<&Cos>(), new CConstantsCombination(new CConstant(2.0), new CConstant(3.0), B<&BitValue>(), true), true),
                          new CConstant(5.0), true);
    EXPECT_TRUE(SameBits(Walk(constant), constant.Evaluate()));
}

TEST_P(EvaluationProgramTest, ChangedConstantsAndNodesAreSeen)
{
    // Folded constants: (2 + 3) * x.
    std::unique_ptr<IFunction> f(BuildFunctionFormula("(2 + 3) * x + 1", "x"));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(11.0, f->Evaluate(2.0));
    auto* sum = static_cast<CFunctionsCombination*>(f.get());
    auto* product = static_cast<CFunctionsCombination*>(sum->GetFunc1());
    auto* five = static_cast<CFunctionsCombination*>(product->GetFunc1());
    static_cast<CConstantFunction*>(five->GetFunc1())->SetValue(10.0);
    EXPECT_EQ(27.0, f->Evaluate(2.0));
    static_cast<CConstantFunction*>(five->GetFunc1())->SetValue(-1.0);
    EXPECT_EQ(5.0, f->Evaluate(2.0));
    // A constant that is only read.
    static_cast<CConstantFunction*>(sum->GetFunc2())->SetValue(0.5);
    EXPECT_EQ(4.5, f->Evaluate(2.0));

    // A fixed condition picks its branch; changing it picks the other.
    std::unique_ptr<IFunction> g(BuildFunctionFormula("if(1, x, -x)", "x"));
    EXPECT_EQ(3.0, g->Evaluate(3.0));
    auto* condition = static_cast<CConstantFunction*>(static_cast<CFunctionsIf*>(g.get())->GetFunc1());
    condition->SetValue(0.0);
    EXPECT_EQ(-3.0, g->Evaluate(3.0));
    condition->SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(3.0, g->Evaluate(3.0));

    // An inner node read from a stream.
    std::unique_ptr<IFunction> h(BuildFunctionFormula("x * 2 + sin(x) * 3", "x"));
    EXPECT_EQ(8.0 + std::sin(4.0) * 3.0, h->Evaluate(4.0));
    std::unique_ptr<IFunction> replacement(BuildFunctionFormula("x - 10", "x"));
    CMemDataObject stream;
    ASSERT_TRUE(replacement->SerializeTo(stream));
    auto* left = static_cast<CFunctionsCombination*>(h.get())->GetFunc1();
    ASSERT_TRUE(left->DeSerializeFrom(stream));
    EXPECT_EQ(-6.0 + std::sin(4.0) * 3.0, h->Evaluate(4.0));
    ExpectSameAsWalk(*h, "after read");

    // Entries of an inner list replaced.
    auto* list = new CFunctionsComposition(1, true);
    list->SetFunction(0, U<&Square>());
    CFunctionsCombination root(list, Identity(), B<&Sum>(), true);
    EXPECT_EQ(12.0, root.Evaluate(3.0));
    list->SetFunction(0, U<&Negate>());
    EXPECT_EQ(0.0, root.Evaluate(3.0));
    list->SetCount(0);
    EXPECT_EQ(6.0, root.Evaluate(3.0));

    // A change in an unrelated tree changes nothing here.
    std::unique_ptr<TIParametrizedFunction<IFunction>> other(BuildParametrizedFunctionFormula("k(x)"));
    EXPECT_EQ(6.0, root.Evaluate(3.0));
    other->SetFunctionParameter("k", *TFunction<&Square>::GetInstance());
    EXPECT_EQ(9.0, other->GetFunction()->Evaluate(3.0));
    EXPECT_EQ(6.0, root.Evaluate(3.0));
    EXPECT_EQ(4.5, f->Evaluate(2.0));
}

TEST_P(EvaluationProgramTest, ParametersThatKeepChangingStayExact)
{
    std::unique_ptr<TIParametrizedFunction<IFunction>> p(BuildParametrizedFunctionFormula("(a * 2 + 1) * x + a"));
    ASSERT_NE(nullptr, p);
    for (int i = 0; i < 50; ++i) {
        const double a = 0.37 * i - 4.0;
        ASSERT_TRUE(p->SetConstantParameter("a", a));
        EXPECT_EQ((a * 2.0 + 1.0) * 1.5 + a, p->GetFunction()->Evaluate(1.5)) << a;
    }
}

// A tree made by a formula, cloned or read is ready: evaluating it allocates nothing,
// also after its parameters or an unrelated tree changed.
TEST_P(EvaluationProgramTest, PreparedTreesEvaluateWithoutAllocating)
{
    ASSERT_TRUE(VelkMathTest::CAllocationCounter::Available()) << "built without a sanitizer runtime";
    auto allocationsToEvaluate = [](const IFunction& f) {
        const VelkMathTest::CAllocationCounter counter;
        double sum = 0.0;
        for (double x : kInputs)
            sum += f.Evaluate(x);
        (void)sum;
        return counter.GetBlocks();
    };

    std::unique_ptr<IFunction> f(BuildFunctionFormula("x*x + sin(x) * 2 + if(x > 1, x, -x) / (1 + 2)", "x"));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0u, allocationsToEvaluate(*f));
    std::unique_ptr<IFunction> copy(f->Clone());
    EXPECT_EQ(0u, allocationsToEvaluate(*copy));
    CMemDataObject stream;
    ASSERT_TRUE(WriteTypedObject(stream, "f", f.get()));
    IFunction* read = nullptr;
    ASSERT_TRUE(ReadTypedObject(stream, "f", read));
    std::unique_ptr<IFunction> stored(read);
    EXPECT_EQ(0u, allocationsToEvaluate(*stored));

    std::unique_ptr<TIParametrizedFunction<IFunction>> p(BuildParametrizedFunctionFormula("gain(x) * (a + 1) + b"));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, allocationsToEvaluate(*p->GetFunction()));
    p->SetConstantParameter("a", 2.0);
    p->SetConstantParameter("b", -1.0);
    p->SetFunctionParameter("gain", *TFunction<&Sin>::GetInstance());
    EXPECT_EQ(0u, allocationsToEvaluate(*p->GetFunction()));
    EXPECT_EQ(std::sin(0.5) * 3.0 - 1.0, p->GetFunction()->Evaluate(0.5));

    // A change inside another tree: the programs here only look at their own nodes.
    std::unique_ptr<TIParametrizedFunction<IFunction>> other(BuildParametrizedFunctionFormula("k(x) + 1"));
    other->SetFunctionParameter("k", *TFunction<&Cos>::GetInstance());
    EXPECT_EQ(0u, allocationsToEvaluate(*f));
    EXPECT_EQ(0u, allocationsToEvaluate(*copy));
    EXPECT_EQ(0u, allocationsToEvaluate(*p->GetFunction()));
    ExpectSameAsWalk(*f, "after another tree changed");
}

// More values alive at once than the processor has registers, with calls among them
// that must not lose any; both variables and constants that keep changing.
TEST_P(EvaluationProgramTest, ManyLiveValuesAndCallsKeepTheirValues)
{
    std::string text = "x";
    for (int i = 1; i <= 20; ++i) {
        const std::string term = "(x * " + std::to_string(i) + " + " + (i % 3 == 0 ? "sin(x)" : "1") + ")";
        text = i % 2 ? term + " * (" + text + ")" : term + " - (" + text + ") / 3";
    }
    std::unique_ptr<IFunction> f(BuildFunctionFormula(text.c_str(), "x"));
    ASSERT_NE(nullptr, f);
    ExpectSameAsWalk(*f, text);

    std::string surfaceText = "(y % (x + 0.5)) + max(x, y) + exp(y)";
    for (int i = 13; i >= 1; --i)
        surfaceText = std::string(i % 2 ? "(x + " : "(y + ") + std::to_string(i) + ") * (" + surfaceText + ")";
    surfaceText = "(x - y) * (" + surfaceText + ") + a * y";
    std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> p(BuildParametrizedBinaryFunctionFormula(surfaceText.c_str()));
    ASSERT_NE(nullptr, p);
    for (double a : {0.5, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
        ASSERT_TRUE(p->SetConstantParameter("a", a));
        ExpectSameAsWalk(*p->GetFunction(), surfaceText);
    }
}

// Machine code is made once per tree where trees are prepared, and released with them.
TEST_P(EvaluationProgramTest, MachineCodeLivesAsLongAsItsProgram)
{
    const size_t before = Detail::MachineCodePrograms();
    std::unique_ptr<IFunction> f(BuildFunctionFormula("x * x + 2 * x + 1", "x"));
    ASSERT_NE(nullptr, f);
    const size_t made = GetParam() ? 1 : 0;
    EXPECT_EQ(before + made, Detail::MachineCodePrograms());
    EXPECT_EQ(16.0, f->Evaluate(3.0));
    std::unique_ptr<IFunction> copy(f->Clone());
    EXPECT_EQ(before + 2 * made, Detail::MachineCodePrograms());
    f.reset();
    EXPECT_EQ(before + made, Detail::MachineCodePrograms());
    EXPECT_EQ(16.0, copy->Evaluate(3.0));
    copy.reset();
    EXPECT_EQ(before, Detail::MachineCodePrograms());
}

#if defined(__x86_64__)
// Machine code pays only for trees evaluated often: the count is settable, a holder
// can ask for it at once, and the values stay the same bits across the switch.
TEST(EvaluationMachineCodeTest, IsMadeForTreesEvaluatedOften)
{
    ASSERT_TRUE(Detail::MachineCodeAvailable());
    const bool wasOn = Detail::UsesMachineCode();
    const uint32_t wasAfter = Detail::MachineCodeAfter();
    Detail::UseMachineCode(true);
    Detail::SetMachineCodeAfter(5);
    const std::string text = "sin(x) * 0.5 + x^2 / (x - 1) + min(x, 3)";
    const size_t before = Detail::MachineCodePrograms();
    std::unique_ptr<IFunction> f(BuildFunctionFormula(text.c_str(), "x"));
    ASSERT_NE(nullptr, f);
    std::vector<double> interpreted;
    for (int run = 0; run < 4; ++run)
        interpreted.push_back(f->Evaluate(kInputs[run]));
    EXPECT_EQ(before, Detail::MachineCodePrograms());
    for (int run = 0; run < 4; ++run)
        EXPECT_TRUE(SameBits(interpreted[static_cast<size_t>(run)], f->Evaluate(kInputs[run])));
    EXPECT_EQ(before + 1, Detail::MachineCodePrograms());
    ExpectSameAsWalk(*f, text);

    // Asked for: compiled when prepared, not after the count.
    std::unique_ptr<IFunction> g(BuildFunctionFormula(text.c_str(), "x"));
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(before + 1, Detail::MachineCodePrograms());
    Detail::PrepareMachineCode(g.get());
    EXPECT_EQ(before + 2, Detail::MachineCodePrograms());
    ExpectSameAsWalk(*g, text);
    Detail::UseMachineCode(wasOn);
    Detail::SetMachineCodeAfter(wasAfter);
}

// Programs share code pages with a child process after fork: the child never writes
// into them, so the parent's code made after the fork stays its own.
TEST(EvaluationMachineCodeTest, ChildProcessesLeaveTheParentsCodeAlone)
{
    const bool wasOn = Detail::UsesMachineCode();
    const uint32_t wasAfter = Detail::MachineCodeAfter();
    Detail::UseMachineCode(true);
    Detail::SetMachineCodeAfter(0);
    // A chunk with free room, shared by both.
    std::unique_ptr<IFunction> warm(BuildFunctionFormula("x + 1", "x"));
    int toChild[2];
    int toParent[2];
    ASSERT_EQ(0, pipe(toChild));
    ASSERT_EQ(0, pipe(toParent));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    char byte = 0;
    if (child == 0) {
        // Waits until the parent has made its code, then makes code of its own.
        bool ok = read(toChild[0], &byte, 1) == 1;
        for (int i = 0; i < 20; ++i) {
            std::unique_ptr<IFunction> mine(BuildFunctionFormula("x * 1000 - 7", "x"));
            ok = ok && mine && mine->Evaluate(1.0) == 993.0;
        }
        ok = ok && write(toParent[1], "x", 1) == 1;
        _exit(ok ? 0 : 1);
    }
    std::unique_ptr<IFunction> parents(BuildFunctionFormula("x * 2 + 3", "x"));
    ASSERT_NE(nullptr, parents);
    ASSERT_EQ(1, write(toChild[1], "x", 1));
    ASSERT_EQ(1, read(toParent[0], &byte, 1));
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(7.0, parents->Evaluate(2.0));
    EXPECT_EQ(2.0, warm->Evaluate(1.0));
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        close(fd);
    Detail::UseMachineCode(wasOn);
    Detail::SetMachineCodeAfter(wasAfter);
}
#endif
