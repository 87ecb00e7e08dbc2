#pragma once

#include <cstdint>

namespace Velk::Math {

// Defined conversions of doubles to integers: NaN and values outside the
// target range give the type's lowest value instead of undefined behaviour.
int32_t TruncateToInt32(double value);
int64_t TruncateToInt64(double value);

// Primitive numeric functions wrapped by the registered function classes.
// Pure, allocation-free; infinities and NaN pass through unchanged.
namespace FunctionsLibrary {

// One variable
double Abs(double x);
double Ceil(double x);
double Cos(double x);
double Cosh(double x);
double Exp(double x);
double Floor(double x);
double FromdB(double x);
double Identity(double x);
double Log(double x);
double Negate(double x);
double NormExp(double x);
double NormExp1(double x);
double NormExp2(double x);
double NormExp3(double x);
double NormLog(double x);
double NormLog1(double x);
double NormLog2(double x);
double NormLog3(double x);
double NormSymSquare(double x);
double NormSymSquareRoot(double x);
double Not(double x);
double Round(double x);
double SignedSquare(double x);
double SignedSquareRoot(double x);
double Sin(double x);
double Sinh(double x);
double Square(double x);
double SquareRoot(double x);
double Tan(double x);
double Tanh(double x);
double TodB(double x);

// Two variables
double And(double a, double b);
double Average(double a, double b);
double BitValue(double a, double b);
double Difference(double a, double b);
double Distance(double a, double b);
double Division(double a, double b);
double Equality(double a, double b);
double GreaterThan(double a, double b);
double GreaterThanEqual(double a, double b);
double LowerThan(double a, double b);
double LowerThanEqual(double a, double b);
double Max(double a, double b);
double Min(double a, double b);
double Module(double a, double b);
double Modulo(double a, double b);
double NotEqual(double a, double b);
double Or(double a, double b);
double Power(double a, double b);
double Product(double a, double b);
double Sum(double a, double b);
double X(double a, double b);
double Y(double a, double b);

// Three variables
double Normalize(double a, double b, double c);

} // namespace FunctionsLibrary

using UnaryLibraryFunction = double (*)(double);
using BinaryLibraryFunction = double (*)(double, double);

} // namespace Velk::Math
