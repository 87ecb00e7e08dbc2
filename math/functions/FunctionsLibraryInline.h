#pragma once

#include <cmath>

namespace Velk::Math::FunctionsLibrary::Inline {

// The cheap library functions, shared by their out-of-line forms and by the
// evaluation programs, so that both compute exactly the same values.
inline double Truth(bool value) { return value ? 1.0 : 0.0; }
inline bool NonZero(double value) { return !(value == 0.0); }

inline double Abs(double x) { return std::fabs(x); }
inline double Negate(double x) { return -x; }
inline double Not(double x) { return Truth(x == 0.0); }
inline double Square(double x) { return x * x; }
inline double SquareRoot(double x) { return x > 0.0 ? std::sqrt(x) : 0.0; }

inline double And(double a, double b) { return Truth(NonZero(a) && NonZero(b)); }
inline double Average(double a, double b) { return (a + b) * 0.5; }
inline double Difference(double a, double b) { return a - b; }
inline double Division(double a, double b) { return a / b; }
inline double Equality(double a, double b) { return Truth(a == b); }
inline double GreaterThan(double a, double b) { return Truth(a > b); }
inline double GreaterThanEqual(double a, double b) { return Truth(a >= b); }
inline double LowerThan(double a, double b) { return Truth(a < b); }
inline double LowerThanEqual(double a, double b) { return Truth(a <= b); }
inline double Max(double a, double b) { return a > b ? a : b; }
inline double Min(double a, double b) { return a < b ? a : b; }
inline double NotEqual(double a, double b) { return Truth(a != b); }
inline double Or(double a, double b) { return Truth(NonZero(a) || NonZero(b)); }
inline double Product(double a, double b) { return a * b; }
inline double Sum(double a, double b) { return a + b; }

} // namespace Velk::Math::FunctionsLibrary::Inline
