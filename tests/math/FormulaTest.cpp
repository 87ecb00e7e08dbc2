#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "core/runtime/CObjectsFactory.h"
#include "core/serialization/CMemDataObject.h"
#include "math/formula/FormulaBuilders.h"
#include "math/formula/FormulaTree.h"
#include "math/functions/FunctionSerialization.h"
#include "math/functions/TFunction.h"
#include "tests/math/AllocationCounter.h"

using namespace Velk::Math;
using Velk::Serialization::CMemDataObject;

namespace {

std::string Tree(const char* text)
{
    std::string tree;
    return FormulaTreeToText(text, tree) ? tree : std::string("<rejected>");
}

double EvalF(const char* text, double x)
{
    std::unique_ptr<IFunction> f(BuildFunctionFormula(text, "x"));
    EXPECT_NE(nullptr, f) << text;
    return f ? f->Evaluate(x) : std::nan("");
}

double EvalC(const char* text)
{
    std::unique_ptr<IConstant> c(BuildConstantFormula(text));
    EXPECT_NE(nullptr, c) << text;
    return c ? c->Evaluate() : std::nan("");
}

std::set<std::string> Names(Velk::Containers::IConstValueIterator<const char*>* it)
{
    std::set<std::string> names;
    for (it->Start(); !it->IsDone(); it->Next())
        names.insert(it->GetValue());
    delete it;
    return names;
}

} // namespace

TEST(FormulaParserTest, TreesFollowPrecedenceAndAssociativity)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1 + 2 * x", "+(1, *(2, PARAM(x)))"},
        {"a - b - c", "-(-(PARAM(a), PARAM(b)), PARAM(c))"},
        {"x^2^3", "^(^(PARAM(x), 2), 3)"},
        {"-sin(x)", "NEGATE(sin(PARAM(x)))"},
        {"if(x > 0.5, 1, 0)", "if(>(PARAM(x), 0.5), 1, 0)"},
        {"not x = 1", "=(not(PARAM(x)), 1)"},
        {"-(-x)", "NEGATE(NEGATE(PARAM(x)))"},
        {"f()", "f"},
        {"a <> b", "<>(PARAM(a), PARAM(b))"},
        {"a.b + $gain + v[2]", "+(+(PARAM(a.b), PARAM($gain)), PARAM(v[2]))"},
        {"orx + note + true2", "+(+(PARAM(orx), PARAM(note)), PARAM(true2))"},
        {"OR + True", "+(PARAM(OR), PARAM(True))"},
        {"a or b and c", "or(PARAM(a), and(PARAM(b), PARAM(c)))"},
        {"a || b && !c", "||(PARAM(a), &&(PARAM(b), !(PARAM(c))))"},
        {".5", ".5"},
        {"2^-1", "^(2, NEGATE(1))"},
        {" \t1\n+\r2 ", "+(1, 2)"},
        {"'a b' + #2020-01-01 10:00#", "+('a b', #2020-01-01 10:00#)"},
        {"'it\\'s \\u00e9'", "'it\\'s \\u00e9'"},
    };
    for (const auto& [text, tree] : cases)
        EXPECT_EQ(tree, Tree(text)) << text;
}

TEST(FormulaParserTest, RejectsUngrammaticalTexts)
{
    const char* rejected[] = {
        "--x", "- -x", "-!x", "!-x", "2x", "1e5", "1 +", "(1 + 2", "1 + 2)", "a b", "a 1",
        "or(1, 2)", "", "1 2", "f(,)", "f(1,)", "x +* 2", "()",
    };
    for (const char* text : rejected)
        EXPECT_EQ("<rejected>", Tree(text)) << text;
}

TEST(FormulaBuilderTest, EvaluatesOperatorsAndFunctions)
{
    EXPECT_EQ(64.0, EvalC("2^3^2"));
    EXPECT_EQ(4.0, EvalC("-2^2"));
    EXPECT_EQ(6.283185307179586, EvalC("pi*2"));
    EXPECT_EQ(2.0, EvalC("1 + true"));
    EXPECT_EQ(-1.0, EvalC("2 - 3"));
    EXPECT_EQ(2.0, EvalC("if(0, 1, 2)"));
    EXPECT_EQ(1.0, EvalC("if(-0.5, 1, 2)"));
    EXPECT_EQ(1.0, EvalC("7 % 3"));
    EXPECT_EQ(3.0, EvalC("round(2.5)"));
    EXPECT_EQ(-3.0, EvalC("round(-2.5)"));
    EXPECT_EQ(1.0, EvalC("bitvalue(5, 2)"));
    EXPECT_EQ(1.0, EvalC("min(1, 2) == 1 && max(1, 2) != 1"));
    EXPECT_EQ(1.0, EvalC("not 0"));
    EXPECT_EQ(1.0, EvalC("1 <= 1 and 2 >= 3 or 1 < 2"));

    EXPECT_EQ(0.5625, EvalF("if(x > 0.5, x^2, -x)", 0.75));
    EXPECT_EQ(-0.25, EvalF("if(x > 0.5, x^2, -x)", 0.25));
    EXPECT_DOUBLE_EQ(-std::sin(0.3), EvalF("-sin(x)", 0.3));
    EXPECT_DOUBLE_EQ(std::sqrt(2.0) + std::exp(1.0), EvalF("sqrt(x) + exp(x - 1)", 2.0));

    std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> uv(BuildParametrizedBinaryFunctionFormula("u*v", "u", "v"));
    ASSERT_NE(nullptr, uv);
    EXPECT_EQ(6.0, uv->GetFunction()->Evaluate(2.0, 3.0));
    EXPECT_TRUE(Names(uv->GetConstantParameterNames()).empty());
}

TEST(FormulaBuilderTest, NullResults)
{
    const char* functionTexts[] = {
        "Sin(x)", "'abc' + 1", "#2020-01-01#", "min(1, 2, 3)", "f()", "if(x, 1)", "sin(x, 1)", "min(1)",
        "1 +", "(1", "y", "1 + q", nullptr,
    };
    for (const char* text : functionTexts) {
        std::unique_ptr<IFunction> f(BuildFunctionFormula(text, "x"));
        EXPECT_EQ(nullptr, f) << (text ? text : "null");
    }
    EXPECT_EQ(nullptr, std::unique_ptr<IConstant>(BuildConstantFormula("x")));

    // With the variable named pi the constant wins.
    std::unique_ptr<IFunction> f(BuildFunctionFormula("pi", "pi"));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(3.141592653589793, f->Evaluate(1.0));
}

TEST(FormulaBuilderTest, ParametrizedFormulas)
{
    std::unique_ptr<TIParametrizedFunction<IFunction>> p(BuildParametrizedFunctionFormula("a*x + b"));
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(p->SetConstantParameter("a", 2.0));
    EXPECT_TRUE(p->SetConstantParameter("b", 1.0));
    EXPECT_FALSE(p->SetConstantParameter("c", 1.0));
    EXPECT_FALSE(p->SetConstantParameter(nullptr, 1.0));
    EXPECT_EQ(3.0, p->GetFunction()->Evaluate(1.0));
    EXPECT_EQ((std::set<std::string>{"a", "b"}), Names(p->GetConstantParameterNames()));
    EXPECT_TRUE(Names(p->GetFunctionParameterNames()).empty());

    std::unique_ptr<TIParametrizedFunction<IFunction>> twice(BuildParametrizedFunctionFormula("a + a + a"));
    ASSERT_NE(nullptr, twice);
    EXPECT_TRUE(twice->SetConstantParameter("a", 3.0));
    EXPECT_EQ(9.0, twice->GetFunction()->Evaluate(0.0));

    // Unknown calls become function and binary-function parameters.
    std::unique_ptr<TIParametrizedFunction<IFunction>> g(BuildParametrizedFunctionFormula("gain(x) + Sin(x) + if(x, 1)"));
    ASSERT_NE(nullptr, g);
    EXPECT_EQ((std::set<std::string>{"gain", "Sin"}), Names(g->GetFunctionParameterNames()));
    EXPECT_EQ((std::set<std::string>{"if"}), Names(g->GetBinaryFunctionParameterNames()));
    // Identity, identity and average until set.
    EXPECT_EQ(4.0 + 4.0 + 2.5, g->GetFunction()->Evaluate(4.0));
    std::unique_ptr<IFunction> square(TFunction<&FunctionsLibrary::Square>::GetInstance()->Clone());
    EXPECT_TRUE(g->SetFunctionParameter("gain", *square));
    EXPECT_TRUE(g->SetFunctionParameter("gain", *TFunction<&FunctionsLibrary::Negate>::GetInstance()));
    EXPECT_EQ(-4.0 + 4.0 + 2.5, g->GetFunction()->Evaluate(4.0));
    EXPECT_FALSE(g->SetFunctionParameter("nothing", *square));

    std::unique_ptr<TIParametrizedFunction<IFunction>> uses(BuildParametrizedFunctionFormula("k(x) * k(1)"));
    ASSERT_NE(nullptr, uses);
    EXPECT_TRUE(uses->SetFunctionParameter("k", *square));
    EXPECT_TRUE(uses->SetFunctionParameter("k", *square));
    EXPECT_EQ(9.0, uses->GetFunction()->Evaluate(3.0));

    std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> xy(BuildParametrizedBinaryFunctionFormula("x*y", "u", "v"));
    ASSERT_NE(nullptr, xy);
    EXPECT_EQ(0.0, xy->GetFunction()->Evaluate(2.0, 3.0));
    EXPECT_TRUE(xy->SetConstantParameter("x", 2.0));
    EXPECT_TRUE(xy->SetConstantParameter("y", 5.0));
    EXPECT_EQ(10.0, xy->GetFunction()->Evaluate(0.0, 0.0));

    std::unique_ptr<TIParametrizedFunction<IConstant>> c(BuildParametrizedConstantFormula("k * 2"));
    ASSERT_NE(nullptr, c);
    EXPECT_TRUE(c->SetConstantParameter("k", 4.0));
    EXPECT_EQ(8.0, c->GetFunction()->Evaluate());

    EXPECT_EQ(nullptr, BuildParametrizedFunctionFormula("f()"));
    EXPECT_EQ(nullptr, BuildParametrizedFunctionFormula("'s' + a"));
    EXPECT_EQ(nullptr, BuildParametrizedFunctionFormula("min(1, 2, 3)"));
}

TEST(FormulaBuilderTest, BuiltTreeSurvivesTypedObjectRoundTrip)
{
    std::unique_ptr<IFunction> f(BuildFunctionFormula("if(x > 0.5, x^2, -x) + floor(x * 3) / max(x, 0.25)", "x"));
    ASSERT_NE(nullptr, f);
    CMemDataObject stream;
    ASSERT_TRUE(WriteTypedObject(stream, "curve", f.get()));

    // Through the binary form too, as stored data travels.
    const uint64_t size = stream.GetBinarySize();
    std::vector<uint8_t> block(static_cast<size_t>(size));
    unsigned written = static_cast<unsigned>(size);
    ASSERT_TRUE(stream.ExportBinary(block.data(), &written));
    CMemDataObject copy;
    unsigned available = static_cast<unsigned>(block.size());
    ASSERT_TRUE(copy.ImportBinary(block.data(), &available));

    IFunction* raw = nullptr;
    ASSERT_TRUE(ReadTypedObject(copy, "curve", raw));
    std::unique_ptr<IFunction> read(raw);
    ASSERT_NE(nullptr, read);
    EXPECT_STREQ(f->GetTypeId(), read->GetTypeId());
    for (double x = -2.0; x <= 2.0; x += 0.125)
        EXPECT_EQ(f->Evaluate(x), read->Evaluate(x)) << x;
    EXPECT_EQ(0.5625 + 2.0 / 0.75, read->Evaluate(0.75));

    // The parametrized function's tree round-trips with its current values.
    std::unique_ptr<TIParametrizedFunction<IFunction>> p(BuildParametrizedFunctionFormula("a*x + b"));
    p->SetConstantParameter("a", 2.0);
    p->SetConstantParameter("b", 1.0);
    ASSERT_TRUE(WriteTypedObject(stream, "line", p->GetFunction()));
    IFunction* line = nullptr;
    ASSERT_TRUE(ReadTypedObject(stream, "line", line));
    EXPECT_EQ(3.0, line->Evaluate(1.0));
    delete line;
}

namespace {

std::string Chain(const char* first, const char* term, int count)
{
    std::string text = first;
    for (int i = 1; i < count; ++i)
        text += term;
    return text;
}

template <class T>
std::unique_ptr<T> ThroughBinaryBlock(const T& function, bool* written = nullptr)
{
    CMemDataObject stream;
    const bool wrote = WriteTypedObject(stream, "f", &function);
    if (written != nullptr)
        *written = wrote;
    if (!wrote)
        return nullptr;
    std::vector<uint8_t> block(static_cast<size_t>(stream.GetBinarySize()));
    unsigned size = static_cast<unsigned>(block.size());
    if (!stream.ExportBinary(block.data(), &size))
        return nullptr;
    CMemDataObject copy;
    size = static_cast<unsigned>(block.size());
    if (!copy.ImportBinary(block.data(), &size))
        return nullptr;
    T* read = nullptr;
    return ReadTypedObject(copy, "f", read) ? std::unique_ptr<T>(read) : nullptr;
}

} // namespace

// The depth limit counts real nesting (parentheses, calls, unary operators), not
// the length of a chain of binary operators.
TEST(FormulaBuilderTest, LongFlatChainsBuildEvaluateAndStore)
{
    const std::string sum = Chain("x", "+x", 251);
    std::unique_ptr<IFunction> f(BuildFunctionFormula(sum.c_str(), "x"));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(251.0 * 3.0, f->Evaluate(3.0));
    std::unique_ptr<IFunction> stored = ThroughBinaryBlock(*f);
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(251.0 * 3.0, stored->Evaluate(3.0));

    const std::string mixed = Chain("x", " * 2 - 1 / x + x ^ 2 % 5 > 0 == 1 or x and 0", 80);
    std::unique_ptr<IFunction> m(BuildFunctionFormula(mixed.c_str(), "x"));
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(1.0, m->Evaluate(2.0));

    std::unique_ptr<IConstant> c(BuildConstantFormula(Chain("1", "+1", 300).c_str()));
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(300.0, c->Evaluate());
    std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> b(
        BuildParametrizedBinaryFunctionFormula(Chain("x", "-y", 300).c_str()));
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(1.0 - 299.0 * 2.0, b->GetFunction()->Evaluate(1.0, 2.0));
    std::unique_ptr<IBinaryFunction> bCopy(b->GetFunction()->Clone());
    EXPECT_EQ(1.0 - 299.0 * 2.0, bCopy->Evaluate(1.0, 2.0));

    // Chains inside parentheses and calls.
    const std::string inner = "(" + Chain("x", "+1", 500) + ") * 2 - max(" + Chain("x", "*1", 500) + ", 0)";
    EXPECT_EQ(999.0, EvalF(inner.c_str(), 1.0));

    std::string tree;
    ASSERT_TRUE(FormulaTreeToText(Chain("x", "+1", 4).c_str(), tree));
    EXPECT_EQ("+(+(+(PARAM(x), 1), 1), 1)", tree);
}

TEST(FormulaBuilderTest, HugeChainsNeverExhaustTheStack)
{
    const std::string huge = Chain("x", "+1", 100000);
    std::string tree;
    ASSERT_TRUE(FormulaTreeToText(huge.c_str(), tree));
    EXPECT_EQ(6u * 99999u + 8u, tree.size());
    EXPECT_EQ("+(+(", tree.substr(0, 4));

    std::unique_ptr<IFunction> f(BuildFunctionFormula(huge.c_str(), "x"));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(100000.0, f->Evaluate(1.0));
    std::unique_ptr<IFunction> copy(f->Clone());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(100001.0, copy->Evaluate(2.0));
    // Too deep to store: the write fails instead of writing a block no reader takes.
    bool written = true;
    EXPECT_EQ(nullptr, ThroughBinaryBlock(*copy, &written));
    EXPECT_FALSE(written);
    copy.reset();
    std::unique_ptr<TIParametrizedFunction<IFunction>> p(BuildParametrizedFunctionFormula(huge.c_str()));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(99999.5, p->GetFunction()->Evaluate(0.5));
    std::unique_ptr<IConstant> c(BuildConstantFormula(Chain("1", "*1+1", 50000).c_str()));
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(50000.0, c->Evaluate());

    // The longest chain that is stored still reads back.
    bool storedOk = false;
    std::unique_ptr<IFunction> longest(BuildFunctionFormula(Chain("x", "+1", 479).c_str(), "x"));
    EXPECT_NE(nullptr, ThroughBinaryBlock(*longest, &storedOk));
    EXPECT_TRUE(storedOk);
    std::unique_ptr<IFunction> tooLong(BuildFunctionFormula(Chain("x", "+1", 481).c_str(), "x"));
    EXPECT_EQ(nullptr, ThroughBinaryBlock(*tooLong, &storedOk));
    EXPECT_FALSE(storedOk);
}

TEST(FormulaBuilderTest, DeepNestingFailsInsteadOfOverflowing)
{
    std::string nested(100000, '(');
    nested += "x";
    nested += std::string(100000, ')');
    EXPECT_EQ(nullptr, std::unique_ptr<IFunction>(BuildFunctionFormula(nested.c_str(), "x")));

    std::string calls;
    for (int i = 0; i < 50; ++i)
        calls += "g(";
    calls += "'s'";
    calls += std::string(50, ')');
    EXPECT_EQ(nullptr, BuildParametrizedFunctionFormula(calls.c_str()));

    // Nesting up to the parser's limit builds; one more level does not.
    const int limit = TLocalFormulaBuilder<IFunction>::kMaxNesting;
    std::string deepest;
    for (int i = 0; i < limit; ++i)
        deepest += "-sin(";
    deepest += "x";
    deepest += std::string(static_cast<size_t>(limit), ')');
    std::unique_ptr<IFunction> f(BuildFunctionFormula(deepest.c_str(), "x"));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0.5, f->Evaluate(0.0) + 0.5);
    EXPECT_EQ(nullptr, std::unique_ptr<IFunction>(BuildFunctionFormula(("(" + deepest + ")").c_str(), "x")));

    std::string moderate(40, '(');
    moderate += "x";
    moderate += std::string(40, ')');
    for (int i = 0; i < 100; ++i)
        moderate += "+1";
    EXPECT_EQ(101.0, EvalF(moderate.c_str(), 1.0));
}

namespace {

size_t BytesToBuild(const std::string& text)
{
    std::unique_ptr<IFunction> f;
    size_t bytes = 0;
    {
        const VelkMathTest::CAllocationCounter counter;
        f.reset(BuildFunctionFormula(text.c_str(), "x"));
        bytes = counter.GetBytes();
    }
    EXPECT_NE(nullptr, f) << text;
    return bytes;
}

} // namespace

TEST(FormulaBuilderTest, ParsingAllocatesInProportionToTheText)
{
    ASSERT_TRUE(VelkMathTest::CAllocationCounter::Available()) << "built without a sanitizer runtime";

    const size_t one = BytesToBuild("x * 2");
    const size_t ten = BytesToBuild(Chain("x * 2", " + sin(x) * 2", 10));
    const size_t hundred = BytesToBuild(Chain("x * 2", " + sin(x) * 2", 100));
    // A short formula costs kilobytes, not the runtime's fixed pools (about a megabyte).
    EXPECT_LT(one, 32u * 1024u);
    // Ninety more terms cost about ten times what nine more did.
    const double perTermSmall = double(ten - one) / 9.0;
    const double perTermLarge = double(hundred - ten) / 90.0;
    EXPECT_LT(perTermLarge, 2.0 * perTermSmall);
    EXPECT_GT(perTermLarge, 0.5 * perTermSmall);
}

// Rejected formulas fail through the result alone: the recognizers print
// nothing (a host has no console, and a hostile skin could flood one).
TEST(FormulaBuilderTest, RejectedTextsFailSilently)
{
    for (const char* text : {"x +", "x $ 1", "(x", "1 2", "\x01", "sin(", "x ++ 1"}) {
        testing::internal::CaptureStderr();
        std::unique_ptr<IFunction> f(BuildFunctionFormula(text, "x"));
        std::unique_ptr<IConstant> c(BuildConstantFormula(text));
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(nullptr, f) << text;
        EXPECT_EQ(nullptr, c) << text;
        EXPECT_TRUE(printed.empty()) << text << ": " << printed.substr(0, 200);
    }
    EXPECT_EQ(3.0, EvalF("x + 1", 2.0)); // the parser is still usable
}

TEST(FormulaBuilderTest, HostileTextsNeverCrash)
{
    // Seeded texts over the language's characters plus bytes it does not know.
    const char alphabet[] = "xyab01259.,()+-*/%^!<>=&|'#\\ \tnotrueifsinmax$[]_\x01\x80\xff";
    std::mt19937 random(12345u);
    testing::internal::CaptureStderr();
    int built = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        const size_t length = 1 + random() % 24;
        for (size_t k = 0; k < length; ++k)
            text += alphabet[random() % (sizeof alphabet - 1)];
        std::unique_ptr<IFunction> f(BuildFunctionFormula(text.c_str(), "x"));
        std::unique_ptr<IConstant> c(BuildConstantFormula(text.c_str()));
        std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> p(BuildParametrizedBinaryFunctionFormula(text.c_str()));
        if (f) {
            (void)f->Evaluate(0.5);
            ++built;
        }
        if (c)
            (void)c->Evaluate();
        if (p)
            (void)p->GetFunction()->Evaluate(0.5, 2.0);
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(printed.empty()) << printed.substr(0, 200);
    EXPECT_GT(built, 0);
}

TEST(FormulaBuilderTest, ParsesOnSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            const std::string text = "x * " + std::to_string(t) + " + sin(x) ^ 2 + if(x > 0.5, 1, 2)";
            std::unique_ptr<IFunction> kept(BuildFunctionFormula(text.c_str(), "x"));
            for (int i = 0; i < 100; ++i) {
                std::unique_ptr<IFunction> f(BuildFunctionFormula(text.c_str(), "x"));
                const double expected = 0.25 * t + std::pow(std::sin(0.25), 2.0) + 2.0;
                if (!f || std::fabs(f->Evaluate(0.25) - expected) > 1e-15 || kept->Evaluate(0.25) != f->Evaluate(0.25))
                    ++wrong;
            }
        });
    }
    // Meanwhile another thread keeps changing nodes inside trees of its own.
    threads.emplace_back([&wrong] {
        std::unique_ptr<TIParametrizedFunction<IFunction>> p(BuildParametrizedFunctionFormula("k(x) * 2 + c"));
        for (int i = 0; i < 200; ++i) {
            p->SetFunctionParameter("k", i % 2 ? *TFunction<&FunctionsLibrary::Square>::GetInstance()
                                               : *TFunction<&FunctionsLibrary::Negate>::GetInstance());
            p->SetConstantParameter("c", i);
            if (p->GetFunction()->Evaluate(3.0) != (i % 2 ? 18.0 : -6.0) + i)
                ++wrong;
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, wrong.load());
}
