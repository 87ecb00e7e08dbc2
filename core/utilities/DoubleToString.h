#pragma once

#include "core/containers/CCharString.h"

namespace Velk::CoreUtilities {

// The double in the "C" conventions with 20 significant digits (general
// notation, trailing zeros dropped), or 20 digits after the point when bit 0
// of flags asks for fixed notation. out keeps its text when the conversion
// fails; a null value changes nothing.
void DoubleToString(const double* value, Velk::Core::CCharString& out, bool allowShrink = false, int flags = 0);

} // namespace Velk::CoreUtilities
