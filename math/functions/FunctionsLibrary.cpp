#include "math/functions/FunctionsLibrary.h"

#include "math/functions/FunctionsLibraryInline.h"

#include <cmath>
#include <limits>

namespace Velk::Math {

int32_t TruncateToInt32(double value)
{
    // -2^31 <= value < 2^31 after truncation; anything else (NaN included)
    // takes the "integer indefinite" value.
    if (value > -2147483649.0 && value < 2147483648.0)
        return static_cast<int32_t>(value);
    return std::numeric_limits<int32_t>::min();
}

int64_t TruncateToInt64(double value)
{
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0)
        return static_cast<int64_t>(value);
    return std::numeric_limits<int64_t>::min();
}

namespace FunctionsLibrary {

using Inline::Truth;

double Abs(double x) { return Inline::Abs(x); }
double Ceil(double x) { return std::ceil(x); }
double Cos(double x) { return std::cos(x); }
double Cosh(double x) { return std::cosh(x); }
double Exp(double x) { return std::exp(x); }

double Floor(double x)
{
    // Add and remove 2^52 to drop the fraction in the current rounding mode,
    // then correct a round-up. Past 2^52 every double is an integer already.
    double s = std::fabs(x) < 4503599627370496.0 ? 4503599627370496.0 : 0.0;
    s = std::copysign(s, x);
    double r = (x + s) - s;
    return r > x ? r - 1.0 : r;
}

double FromdB(double x) { return std::pow(10.0, x * 0.05); }
double Identity(double x) { return x; }
double Log(double x) { return std::log(x); }
double Negate(double x) { return Inline::Negate(x); }
double NormExp(double x) { return std::exp(x * 0.6931471805599453) - 1.0; }
double NormExp1(double x) { return (std::exp(std::log(11.0) * x) - 1.0) * 0.1; }
double NormExp2(double x) { return (std::exp(std::log(101.0) * x) - 1.0) * 0.01; }
double NormExp3(double x) { return (std::exp(std::log(1001.0) * x) - 1.0) * 0.001; }
double NormLog(double x) { return std::log(x + 1.0) * 1.4426950408889634; }
double NormLog1(double x) { return std::log(10.0 * x + 1.0) / std::log(11.0); }
double NormLog2(double x) { return std::log(100.0 * x + 1.0) / std::log(101.0); }
double NormLog3(double x) { return std::log(1000.0 * x + 1.0) / std::log(1001.0); }

double NormSymSquare(double x)
{
    double d = x - 0.5;
    double s = d >= 0.0 ? 1.0 : -1.0;
    return 2.0 * s * d * d + 0.5;
}

double NormSymSquareRoot(double x)
{
    double d = (x - 0.5) * 0.5;
    double s = d >= 0.0 ? 1.0 : -1.0;
    return s * std::sqrt(s * d) + 0.5;
}

double Not(double x) { return Inline::Not(x); }

double Round(double x)
{
    return static_cast<double>(TruncateToInt32(x > 0.0 ? x + 0.5 : x - 0.5));
}

double SignedSquare(double x)
{
    double s = x >= 0.0 ? 1.0 : -1.0;
    return s * x * x;
}

double SignedSquareRoot(double x)
{
    double s = x >= 0.0 ? 1.0 : -1.0;
    return s * std::sqrt(s * x);
}

double Sin(double x) { return std::sin(x); }
double Sinh(double x) { return std::sinh(x); }
double Square(double x) { return Inline::Square(x); }
double SquareRoot(double x) { return Inline::SquareRoot(x); }
double Tan(double x) { return std::tan(x); }
double Tanh(double x) { return std::tanh(x); }
double TodB(double x) { return 20.0 * std::log10(x); }

double And(double a, double b) { return Inline::And(a, b); }
double Average(double a, double b) { return Inline::Average(a, b); }

double BitValue(double a, double b)
{
    int64_t value = TruncateToInt64(a);
    // The mask is twice the argument; do the doubling unsigned so that
    // large arguments wrap instead of overflowing.
    int64_t mask = static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(TruncateToInt32(b))) * 2u);
    return Truth((value & mask) != 0);
}

double Difference(double a, double b) { return Inline::Difference(a, b); }
double Distance(double a, double b) { return std::fabs(a - b); }
double Division(double a, double b) { return Inline::Division(a, b); }
double Equality(double a, double b) { return Inline::Equality(a, b); }
double GreaterThan(double a, double b) { return Inline::GreaterThan(a, b); }
double GreaterThanEqual(double a, double b) { return Inline::GreaterThanEqual(a, b); }
double LowerThan(double a, double b) { return Inline::LowerThan(a, b); }
double LowerThanEqual(double a, double b) { return Inline::LowerThanEqual(a, b); }
double Max(double a, double b) { return Inline::Max(a, b); }
double Min(double a, double b) { return Inline::Min(a, b); }
double Module(double a, double b) { return std::sqrt(a * a + b * b); }
double Modulo(double a, double b) { return std::fmod(a, b); }
double NotEqual(double a, double b) { return Inline::NotEqual(a, b); }
double Or(double a, double b) { return Inline::Or(a, b); }
double Power(double a, double b) { return std::pow(a, b); }
double Product(double a, double b) { return Inline::Product(a, b); }
double Sum(double a, double b) { return Inline::Sum(a, b); }
double X(double a, double) { return a; }
double Y(double, double b) { return b; }

double Normalize(double a, double b, double c)
{
    return c == b ? a - b : (a - b) / (c - b);
}

} // namespace FunctionsLibrary
} // namespace Velk::Math
