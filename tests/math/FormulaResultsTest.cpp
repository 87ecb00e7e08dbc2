#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/serialization/CMemDataObject.h"
#include "math/formula/FormulaBuilders.h"
#include "tests/math/EvaluationModes.h"
#include "math/functions/FunctionSerialization.h"
#include "math/functions/TBinaryFunction.h"
#include "math/functions/TFunction.h"

// Every formula result, bit for bit, against the results the engine gave when
// its functions were evaluated node by node (tests/data/math/formula_results.txt).
// Set VELK_WRITE_FORMULA_RESULTS to a path to write the table instead.
using namespace Velk::Math;
using Velk::Serialization::CMemDataObject;

namespace {

uint64_t Bits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double FromBits(uint64_t bits)
{
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const double kInputs[] = {
    0.0, -0.0, 1.0, -1.0, 0.5, 0.75, -2.5, 3.0, 0.1, 100.0, 1e-310, 4.9e-324, 1e300, -1e300, 1e17,
    2147483648.0, -2147483649.0, kInf, -kInf, kNaN, -kNaN, 3.141592653589793,
};

const double kPairInputs[] = {0.0, -0.0, 1.0, -2.5, 0.5, 3.0, kInf, -kInf, kNaN};

const char* const kFunctionFormulas[] = {
    "x", "-x", "!x", "not x", "x + 1", "1 + x", "x - 1", "1 - x", "2 * x", "x * 2", "x / 3", "1 / x", "x % 3",
    "3 % x", "x ^ 2", "2 ^ x", "x ^ x", "x ^ 0.5", "x ^ -1", "x > 0.5", "x >= 0", "x < 1", "x <= -1", "x == 1",
    "x != 0", "x = 3", "x <> x", "x and 1", "x or 0", "x && x > 0", "!x || x < 0", "exp(x)", "log(x)", "cosh(x)",
    "sinh(x)", "tanh(x)", "sqrt(x)", "abs(x)", "cos(x)", "sin(x)", "tan(x)", "floor(x)", "ceil(x)", "round(x)",
    "min(x, 1)", "max(x, 1)", "min(1, x)", "max(1, x)", "bitvalue(x, 2)", "bitvalue(1000, x)",
    "if(x > 0.5, x^2, -x)", "if(x, 1, 2)", "if(x - x, 1, 2)", "if(0, x, 2 * x)", "if(1, x, 2 * x)",
    "2 * pi * x", "x * (1 + 2) / 3", "log(10) * x", "20 * log(x) / log(10)", "exp(x * log(10) / 20)",
    "x*x*x - 2*x*x + 3*x - 1", "((x+1)*(x-1))/((x+2)*(x-2))", "sin(x)^2 + cos(x)^2", "0/0 + x", "x + 0/0",
    "-(0/0) * x", "1/0 - x", "x+1+1+1+1+1+1+1+1+1", "((((x))))", "-(-(x))", "sqrt(abs(sin(x)))",
    "min(max(x, -1), 1)", "round(x * 1000000000)", "floor(x) + ceil(x)", "(x > 0) * x + (x <= 0) * -x",
    "if(x > 1, if(x > 2, 3, 2), if(x < -1, -1, 0))", "!(x > 0) and (x != x or x < 1)", "2 ^ 3 ^ x",
    "1 - (2 - (3 - (4 - x)))", "x / (x - x)", "5", "true + x", "-2 ^ 2 + x", "bitvalue(x * 4, 1)",
};

const char* const kConstantFormulas[] = {
    "2^3^2", "pi*2", "1 + true", "0/0", "-(0/0)", "log(0)", "if(0/0, 1, 2)", "min(0/0, 1)", "max(1, 0/0)",
    "-2^2", "7 % 3", "round(2.5)", "bitvalue(5, 2)", "not 0", "sqrt(-4)", "1/0", "-1/0 * 0",
};

const char* const kBinaryFormulas[] = {
    "x + y", "x * y - y / x", "if(x > y, x, y)", "min(x, y) + max(y, x)", "x ^ y", "sqrt(x*x + y*y)", "x % y",
    "x and y", "bitvalue(x, y)", "-x + !y", "x - y - 1", "(x + 1) * (y - 1) / 2", "sin(x) * cos(y)",
};

struct Line
{
    std::string key;
    uint64_t bits;
};

std::string Key(const char* kind, const char* formula, double x, double y)
{
    char head[80];
    std::snprintf(head, sizeof head, "%s %016" PRIx64 " %016" PRIx64, kind, Bits(x), Bits(y));
    return std::string(head) + "\t" + formula;
}

// A tree written and read back as a typed object: stored trees must evaluate alike.
template <class T>
std::unique_ptr<T> RoundTrip(const T& function)
{
    CMemDataObject stream;
    if (!WriteTypedObject(stream, "f", &function))
        return nullptr;
    T* read = nullptr;
    if (!ReadTypedObject(stream, "f", read))
        return nullptr;
    return std::unique_ptr<T>(read);
}

// Evaluates a tree, its clone and its stored copy, each twice; all must agree.
class CResults
{
public:
    void Add(const std::string& key, const std::function<double()>& evaluate,
             const std::vector<std::function<double()>>& others)
    {
        const uint64_t bits = Bits(evaluate());
        EXPECT_EQ(bits, Bits(evaluate())) << key << " (second evaluation)";
        for (const auto& other : others)
            EXPECT_EQ(bits, Bits(other())) << key << " (copy)";
        m_lines.push_back({key, bits});
    }

    const std::vector<Line>& Lines() const { return m_lines; }

private:
    std::vector<Line> m_lines;
};

void CollectResults(CResults& results)
{
    for (const char* text : kFunctionFormulas) {
        std::unique_ptr<IFunction> f(BuildFunctionFormula(text, "x"));
        ASSERT_NE(nullptr, f) << text;
        std::unique_ptr<IFunction> clone(f->Clone());
        std::unique_ptr<IFunction> stored = RoundTrip(*f);
        ASSERT_NE(nullptr, stored) << text;
        for (double x : kInputs) {
            results.Add(Key("F", text, x, 0.0), [&] { return f->Evaluate(x); },
                        {[&] { return clone->Evaluate(x); }, [&] { return stored->Evaluate(x); }});
        }
    }
    for (const char* text : kConstantFormulas) {
        std::unique_ptr<IConstant> c(BuildConstantFormula(text));
        ASSERT_NE(nullptr, c) << text;
        std::unique_ptr<IConstant> clone(c->Clone());
        std::unique_ptr<IConstant> stored = RoundTrip(*c);
        ASSERT_NE(nullptr, stored) << text;
        results.Add(Key("C", text, 0.0, 0.0), [&] { return c->Evaluate(); },
                    {[&] { return clone->Evaluate(); }, [&] { return stored->Evaluate(); }});
    }
    for (const char* text : kBinaryFormulas) {
        std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> p(BuildParametrizedBinaryFunctionFormula(text));
        ASSERT_NE(nullptr, p) << text;
        IBinaryFunction* f = p->GetFunction();
        std::unique_ptr<IBinaryFunction> clone(f->Clone());
        std::unique_ptr<IBinaryFunction> stored = RoundTrip(*f);
        ASSERT_NE(nullptr, stored) << text;
        for (double x : kPairInputs) {
            for (double y : kPairInputs) {
                results.Add(Key("B", text, x, y), [&] { return f->Evaluate(x, y); },
                            {[&] { return clone->Evaluate(x, y); }, [&] { return stored->Evaluate(x, y); }});
            }
        }
    }

    // Parametrized formulas, evaluated before and after their parameters change.
    std::unique_ptr<TIParametrizedFunction<IFunction>> line(BuildParametrizedFunctionFormula("a*x + b + gain(x) * a"));
    ASSERT_NE(nullptr, line);
    for (int step = 0; step < 3; ++step) {
        if (step == 1) {
            line->SetConstantParameter("a", 2.0);
            line->SetConstantParameter("b", -1.0);
        } else if (step == 2) {
            line->SetConstantParameter("a", -0.5);
            line->SetFunctionParameter("gain", *TFunction<&FunctionsLibrary::Square>::GetInstance());
        }
        const std::string name = "a*x + b + gain(x) * a #" + std::to_string(step);
        for (double x : kInputs)
            results.Add(Key("P", name.c_str(), x, 0.0), [&] { return line->GetFunction()->Evaluate(x); }, {});
    }
    std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> surface(
        BuildParametrizedBinaryFunctionFormula("k * u + f(u, v) - k", "u", "v"));
    ASSERT_NE(nullptr, surface);
    for (int step = 0; step < 2; ++step) {
        if (step == 1) {
            surface->SetConstantParameter("k", 3.0);
            surface->SetBinaryFunctionParameter("f", *TBinaryFunction<&FunctionsLibrary::Product>::GetInstance());
        }
        const std::string name = "k * u + f(u, v) - k #" + std::to_string(step);
        for (double x : kPairInputs) {
            for (double y : kPairInputs)
                results.Add(Key("Q", name.c_str(), x, y), [&] { return surface->GetFunction()->Evaluate(x, y); }, {});
        }
    }
}

} // namespace

class FormulaResultsTest : public VelkMathTest::CEvaluationModeTest
{
};
VELK_EVALUATION_MODES(FormulaResultsTest);

TEST_P(FormulaResultsTest, EveryResultIsBitForBitTheStoredOne)
{
    CResults results;
    CollectResults(results);
    ASSERT_FALSE(HasFailure());

    if (const char* out = std::getenv("VELK_WRITE_FORMULA_RESULTS")) {
        std::ofstream file(out);
        for (const Line& line : results.Lines())
            file << std::hex << line.bits << '\t' << line.key << '\n';
        ASSERT_TRUE(file.good());
        return;
    }

    std::ifstream file(VELK_TEST_DATA_DIR "/math/formula_results.txt");
    ASSERT_TRUE(file.is_open());
    std::string text;
    size_t index = 0;
    int mismatches = 0;
    while (std::getline(file, text)) {
        ASSERT_LT(index, results.Lines().size()) << "stored table is longer";
        const Line& line = results.Lines()[index++];
        const size_t tab = text.find('\t');
        ASSERT_NE(std::string::npos, tab);
        ASSERT_EQ(text.substr(tab + 1), line.key) << "stored table does not match the formula list";
        const uint64_t stored = std::strtoull(text.substr(0, tab).c_str(), nullptr, 16);
        if (stored != line.bits && ++mismatches <= 20) {
            ADD_FAILURE() << line.key << ": " << FromBits(line.bits) << " (" << std::hex << line.bits
                          << "), stored " << FromBits(stored) << " (" << stored << ")";
        }
    }
    EXPECT_EQ(results.Lines().size(), index) << "stored table is shorter";
    EXPECT_EQ(0, mismatches);
}
