#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/functions/FunctionsLibrary.h"
#include "math/functions/ResponseCurves.h"
#include "math/functions/TFunction.h"

using namespace Velk::Math;
using namespace Velk::Math::FunctionsLibrary;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct UnaryCase
{
    const char* name;
    UnaryLibraryFunction f;
    double x;
    double expected;
};

struct BinaryCase
{
    const char* name;
    BinaryLibraryFunction f;
    double a;
    double b;
    double expected;
};

void ExpectSame(double expected, double actual, const char* name, double x)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << name << "(" << x << ") = " << actual;
    else
        EXPECT_EQ(expected, actual) << name << "(" << x << ")";
}

} // namespace

TEST(FunctionsLibraryTest, OneVariableExactResults)
{
    const UnaryCase cases[] = {
        {"Round", &Round, 2.5, 3.0},
        {"Round", &Round, -2.5, -3.0},
        {"Round", &Round, 0.49999, 0.0},
        {"Round", &Round, 0.0, 0.0},
        {"Round", &Round, 3e9, -2147483648.0},
        {"Round", &Round, -3e9, -2147483648.0},
        {"Round", &Round, kNaN, -2147483648.0},
        {"Round", &Round, kInf, -2147483648.0},
        {"Round", &Round, -kInf, -2147483648.0},
        {"Round", &Round, 2147483646.6, 2147483647.0},
        {"Round", &Round, 2147483647.6, -2147483648.0},
        {"Round", &Round, -2147483648.4, -2147483648.0},
        {"Floor", &Floor, -0.3, -1.0},
        {"Floor", &Floor, 2.0, 2.0},
        {"Floor", &Floor, 1e17, 1e17},
        {"Floor", &Floor, -1e17, -1e17},
        {"Floor", &Floor, 2.7, 2.0},
        {"Floor", &Floor, -2.5, -3.0},
        {"Floor", &Floor, 4503599627370495.5, 4503599627370495.0},
        {"Floor", &Floor, kInf, kInf},
        {"Floor", &Floor, kNaN, kNaN},
        {"Ceil", &Ceil, -0.3, -0.0},
        {"SquareRoot", &SquareRoot, -4.0, 0.0},
        {"SquareRoot", &SquareRoot, kNaN, 0.0},
        {"SquareRoot", &SquareRoot, 9.0, 3.0},
        {"SignedSquareRoot", &SignedSquareRoot, -4.0, -2.0},
        {"SignedSquare", &SignedSquare, -3.0, -9.0},
        {"NormSymSquare", &NormSymSquare, 0.0, 0.0},
        {"NormSymSquare", &NormSymSquare, 0.5, 0.5},
        {"NormSymSquare", &NormSymSquare, 1.0, 1.0},
        {"NormSymSquare", &NormSymSquare, 0.25, 0.375},
        {"NormSymSquareRoot", &NormSymSquareRoot, 0.0, 0.0},
        {"NormSymSquareRoot", &NormSymSquareRoot, 0.375, 0.25},
        {"NormSymSquareRoot", &NormSymSquareRoot, 1.0, 1.0},
        {"NormLog3", &NormLog3, -0.001, -kInf},
        {"NormLog3", &NormLog3, -0.01, kNaN},
        {"TodB", &TodB, 0.0, -kInf},
        {"TodB", &TodB, -1.0, kNaN},
        {"Log", &Log, 0.0, -kInf},
        {"Not", &Not, 0.0, 1.0},
        {"Not", &Not, kNaN, 0.0},
        {"Not", &Not, 2.0, 0.0},
        {"Negate", &Negate, 0.0, -0.0},
        {"Abs", &Abs, -0.0, 0.0},
        {"Identity", &Identity, 3.0, 3.0},
    };
    for (const UnaryCase& c : cases)
        ExpectSame(c.expected, c.f(c.x), c.name, c.x);
    EXPECT_TRUE(std::signbit(Negate(0.0)));
    EXPECT_FALSE(std::signbit(Abs(-0.0)));
}

TEST(FunctionsLibraryTest, OneVariableNearResults)
{
    EXPECT_NEAR(NormExp1(0.0), 0.0, 1e-15);
    EXPECT_NEAR(NormExp1(1.0), 1.0, 1e-14);
    EXPECT_NEAR(FromdB(-6.0), 0.501187, 1e-6);
    for (double x : {1e-6, 0.25, 1.0, 3.5, 1000.0})
        EXPECT_NEAR(FromdB(TodB(x)), x, x * 1e-13);
    EXPECT_DOUBLE_EQ(NormExp(1.0), 1.0);
    EXPECT_DOUBLE_EQ(NormLog(1.0), 1.0);
}

TEST(FunctionsLibraryTest, TwoVariableExactResults)
{
    const BinaryCase cases[] = {
        {"Max", &Max, kNaN, 2.0, 2.0},
        {"Max", &Max, 2.0, kNaN, kNaN},
        {"Min", &Min, kNaN, 2.0, 2.0},
        {"Min", &Min, 2.0, kNaN, kNaN},
        {"Equality", &Equality, kNaN, kNaN, 0.0},
        {"NotEqual", &NotEqual, kNaN, 1.0, 1.0},
        {"And", &And, kNaN, 1.0, 1.0},
        {"And", &And, 0.0, 1.0, 0.0},
        {"Or", &Or, 0.0, 0.0, 0.0},
        {"Or", &Or, 0.0, -3.0, 1.0},
        {"BitValue", &BitValue, 5.0, 2.0, 1.0},
        {"BitValue", &BitValue, 5.0, 1.0, 0.0},
        {"BitValue", &BitValue, 6.0, 3.0, 1.0},
        {"BitValue", &BitValue, -1.0, 8.0, 1.0},
        // Out-of-range and NaN arguments convert to the lowest integer, never UB.
        {"BitValue", &BitValue, kNaN, 1.0, 0.0},
        {"BitValue", &BitValue, 1e300, 1e300, 1.0},
        {"BitValue", &BitValue, 3.0, -kInf, 0.0},
        {"BitValue", &BitValue, 4294967296.0, 2147483647.0, 0.0},
        {"Module", &Module, 1e200, 1e200, kInf},
        {"Module", &Module, 3.0, 4.0, 5.0},
        {"Modulo", &Modulo, -7.0, 3.0, -1.0},
        {"Modulo", &Modulo, 7.0, 0.0, kNaN},
        {"Division", &Division, 1.0, 0.0, kInf},
        {"Division", &Division, 0.0, 0.0, kNaN},
        {"Distance", &Distance, 2.0, 5.0, 3.0},
        {"Average", &Average, 2.0, 5.0, 3.5},
        {"Power", &Power, 2.0, 10.0, 1024.0},
        {"X", &X, 3.0, 7.0, 3.0},
        {"Y", &Y, 3.0, 7.0, 7.0},
        {"GreaterThanEqual", &GreaterThanEqual, 2.0, 2.0, 1.0},
        {"LowerThan", &LowerThan, 2.0, 2.0, 0.0},
    };
    for (const BinaryCase& c : cases) {
        const double r = c.f(c.a, c.b);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(r)) << c.name << "(" << c.a << ", " << c.b << ")";
        else
            EXPECT_EQ(c.expected, r) << c.name << "(" << c.a << ", " << c.b << ")";
    }
    EXPECT_EQ(3.0, Normalize(5.0, 2.0, 2.0));
    EXPECT_EQ(0.5, Normalize(3.0, 2.0, 4.0));
}

TEST(FunctionsLibraryTest, DefinedIntegerConversions)
{
    EXPECT_EQ(INT32_MIN, TruncateToInt32(kNaN));
    EXPECT_EQ(INT32_MIN, TruncateToInt32(2147483648.0));
    EXPECT_EQ(INT32_MAX, TruncateToInt32(2147483647.9));
    EXPECT_EQ(INT32_MIN, TruncateToInt32(-2147483648.9));
    EXPECT_EQ(INT32_MIN, TruncateToInt32(-2147483649.0));
    EXPECT_EQ(-3, TruncateToInt32(-3.9));
    EXPECT_EQ(INT64_MIN, TruncateToInt64(9.3e18));
    EXPECT_EQ(INT64_MIN, TruncateToInt64(-kInf));
    EXPECT_EQ(-9223372036854775807LL - 1, TruncateToInt64(-9223372036854775808.0));
}

TEST(FunctionsLibraryTest, NormalisedCurvesMapUnitIntervalAndInvert)
{
    const UnaryLibraryFunction pairs[][2] = {
        {&NormLog1, &NormExp1}, {&NormLog2, &NormExp2}, {&NormLog3, &NormExp3},
        {&NormLog, &NormExp},   {&Square, &SquareRoot}, {&NormSymSquare, &NormSymSquareRoot},
    };
    for (const auto& pair : pairs) {
        for (UnaryLibraryFunction f : pair) {
            EXPECT_NEAR(0.0, f(0.0), 1e-15);
            EXPECT_NEAR(1.0, f(1.0), 1e-14);
            double previous = f(0.0);
            for (int i = 1; i <= 100; ++i) {
                const double v = f(i / 100.0);
                EXPECT_GT(v, previous);
                previous = v;
            }
        }
        for (int i = 0; i <= 100; ++i) {
            const double x = i / 100.0;
            EXPECT_NEAR(x, pair[1](pair[0](x)), 1e-12);
            EXPECT_NEAR(x, pair[0](pair[1](x)), 1e-12);
        }
    }
}

TEST(FunctionsLibraryTest, ResponseCurvesAreSharedInversePairs)
{
    const IFunction* identity = TFunction<&Identity>::GetInstance();
    for (unsigned index = 0; index <= 20; ++index) {
        const IFunction* curve = nullptr;
        const IFunction* inverse = nullptr;
        GetResponseCurveFunctions(index, curve, inverse);
        ASSERT_NE(nullptr, curve);
        ASSERT_NE(nullptr, inverse);
        if (index == 3 || index == 6 || index == 9 || index > 12) {
            EXPECT_EQ(identity, curve);
            EXPECT_EQ(identity, inverse);
        }
        for (int i = 0; i <= 50; ++i) {
            const double x = i / 50.0;
            EXPECT_NEAR(x, inverse->Evaluate(curve->Evaluate(x)), 1e-12) << "index " << index;
        }
        if (index <= 12) {
            // Index i and 12 - i are mutual inverses.
            const IFunction* mirrorCurve = nullptr;
            const IFunction* mirrorInverse = nullptr;
            GetResponseCurveFunctions(12 - index, mirrorCurve, mirrorInverse);
            EXPECT_EQ(curve, mirrorInverse) << "index " << index;
            EXPECT_EQ(inverse, mirrorCurve) << "index " << index;
        }
    }
    const IFunction* curve = nullptr;
    const IFunction* inverse = nullptr;
    GetResponseCurveFunctions(4, curve, inverse);
    EXPECT_STREQ(TFunction<&SquareRoot>::ClassId, curve->GetTypeId());
    EXPECT_STREQ(TFunction<&Square>::ClassId, inverse->GetTypeId());
}
