#include "math/functions/ResponseCurves.h"

#include "math/functions/TFunction.h"

namespace Velk::Math {

void GetResponseCurveFunctions(unsigned index, const IFunction*& curve, const IFunction*& inverse)
{
    using namespace FunctionsLibrary;
    switch (index) {
    case 0: curve = TFunction<&NormLog3>::GetInstance(); inverse = TFunction<&NormExp3>::GetInstance(); return;
    case 1: curve = TFunction<&NormLog2>::GetInstance(); inverse = TFunction<&NormExp2>::GetInstance(); return;
    case 2: curve = TFunction<&NormLog1>::GetInstance(); inverse = TFunction<&NormExp1>::GetInstance(); return;
    case 4: curve = TFunction<&SquareRoot>::GetInstance(); inverse = TFunction<&Square>::GetInstance(); return;
    case 5: curve = TFunction<&NormLog>::GetInstance(); inverse = TFunction<&NormExp>::GetInstance(); return;
    case 7: curve = TFunction<&NormExp>::GetInstance(); inverse = TFunction<&NormLog>::GetInstance(); return;
    case 8: curve = TFunction<&Square>::GetInstance(); inverse = TFunction<&SquareRoot>::GetInstance(); return;
    case 10: curve = TFunction<&NormExp1>::GetInstance(); inverse = TFunction<&NormLog1>::GetInstance(); return;
    case 11: curve = TFunction<&NormExp2>::GetInstance(); inverse = TFunction<&NormLog2>::GetInstance(); return;
    case 12: curve = TFunction<&NormExp3>::GetInstance(); inverse = TFunction<&NormLog3>::GetInstance(); return;
    default:
        curve = TFunction<&Identity>::GetInstance();
        inverse = curve;
        return;
    }
}

} // namespace Velk::Math
