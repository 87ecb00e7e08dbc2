#pragma once

#include "math/functions/IFunction.h"

namespace Velk::Math {

// Response curve number index (0..12; anything else is the identity) and its
// inverse; index i and 12 - i are mutual inverses. Both are shared instances:
// the caller neither owns nor destroys them.
void GetResponseCurveFunctions(unsigned index, const IFunction*& curve, const IFunction*& inverse);

} // namespace Velk::Math
