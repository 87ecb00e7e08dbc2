// Start-up registrations of the math classes with the runtime registry.
#include "core/runtime/TStaticFactory.h"
#include "math/functions/CConstant.h"
#include "math/functions/CFunctionsComposition.h"
#include "math/functions/CSweptCurvesFunction.h"
#include "math/functions/CSweptValues.h"
#include "math/functions/TBinaryFunction.h"
#include "math/functions/TFunction.h"
#include "math/functions/TFunctionsOperation.h"
#include "math/functions/TIfFunction.h"
#include "math/functions/TNFunctionsCombination.h"

namespace Velk::Math {

using namespace FunctionsLibrary;

// Functions of one variable
VELK_REGISTER_CLASS(TFunction<&Abs>, IFunction);
VELK_REGISTER_CLASS(TFunction<&Ceil>, IFunction);
VELK_REGISTER_CLASS(TFunction<&Cos>, IFunction);
VELK_REGISTER_CLASS(TFunction<&Cosh>, IFunction);
VELK_REGISTER_CLASS(TFunction<&Exp>, IFunction);
VELK_REGISTER_CLASS(TFunction<&Floor>, IFunction);
VELK_REGISTER_CLASS(TFunction<&FromdB>, IFunction);
VELK_REGISTER_CLASS(TFunction<&Identity>, IFunction);
VELK_REGISTER_CLASS(TFunction<&Log>, IFunction);
VELK_REGISTER_CLASS(TFunction<&Negate>, IFunction);
VELK_REGISTER_CLASS(TFunction<&NormExp1>, IFunction);
VELK_REGISTER_CLASS(TFunction<&NormExp2>, IFunction);
VELK_REGISTER_CLASS(TFunction<&NormExp3>, IFunction);
VELK_REGISTER_CLASS(TFunction<&NormExp>, IFunction);
VELK_REGISTER_CLASS(TFunction<&NormLog1>, IFunction);
VELK_REGISTER_CLASS(TFunction<&NormLog2>, IFunction);
VELK_REGISTER_CLASS(TFunction<&NormLog3>, IFunction);
VELK_REGISTER_CLASS(TFunction<&NormLog>, IFunction);
VELK_REGISTER_CLASS(TFunction<&NormSymSquare>, IFunction);
VELK_REGISTER_CLASS(TFunction<&NormSymSquareRoot>, IFunction);
VELK_REGISTER_CLASS(TFunction<&Not>, IFunction);
VELK_REGISTER_CLASS(TFunction<&Round>, IFunction);
VELK_REGISTER_CLASS(TFunction<&SignedSquare>, IFunction);
VELK_REGISTER_CLASS(TFunction<&SignedSquareRoot>, IFunction);
VELK_REGISTER_CLASS(TFunction<&Sin>, IFunction);
VELK_REGISTER_CLASS(TFunction<&Sinh>, IFunction);
VELK_REGISTER_CLASS(TFunction<&Square>, IFunction);
VELK_REGISTER_CLASS(TFunction<&SquareRoot>, IFunction);
VELK_REGISTER_CLASS(TFunction<&Tan>, IFunction);
VELK_REGISTER_CLASS(TFunction<&Tanh>, IFunction);
VELK_REGISTER_CLASS(TFunction<&TodB>, IFunction);
VELK_REGISTER_CLASS(::CFunctionsIf, IFunction);
VELK_REGISTER_CLASS(TFunctionsOperation<&Sum>, IFunction);
VELK_REGISTER_CLASS(TFunctionsOperation<&Product>, IFunction);
VELK_REGISTER_CLASS(TFunctionsOperation<&Difference>, IFunction);
VELK_REGISTER_CLASS(TFunctionsOperation<&Division>, IFunction);
VELK_REGISTER_CLASS(CSweptValues, IFunction);
VELK_REGISTER_CLASS(CFunctionsCombination, IFunction);
VELK_REGISTER_CLASS(CFunctionsComposition, IFunction);
VELK_REGISTER_CLASS(CFunctionProxy, IFunction);

// Functions of two variables
VELK_REGISTER_CLASS(::CBinaryFunctionsIf, IBinaryFunction);
VELK_REGISTER_CLASS(CSweptCurvesFunction, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&And>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&Average>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&BitValue>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&Difference>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&Distance>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&Division>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&Equality>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&GreaterThan>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&GreaterThanEqual>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&LowerThan>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&LowerThanEqual>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&Max>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&Min>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&Module>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&Modulo>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&NotEqual>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&Or>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&Power>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&Product>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&Sum>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&X>, IBinaryFunction);
VELK_REGISTER_CLASS(TBinaryFunction<&Y>, IBinaryFunction);
VELK_REGISTER_CLASS(CBinaryFunctionsCombination, IBinaryFunction);
VELK_REGISTER_CLASS(CBinaryFunctionComposition, IBinaryFunction);
VELK_REGISTER_CLASS(CBinaryFunctionProxy, IBinaryFunction);

// Constants
VELK_REGISTER_CLASS(::CConstantsIf, IConstant);
VELK_REGISTER_CLASS(CConstant, IConstant);
VELK_REGISTER_CLASS(CConstantsCombination, IConstant);
VELK_REGISTER_CLASS(CConstantComposition, IConstant);

} // namespace Velk::Math
