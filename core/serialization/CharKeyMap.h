#pragma once

// Hash and key equality of the text-keyed maps, under the names other code uses.
#include "core/utilities/CCharEquals.h"
#include "core/utilities/CCharStringHash.h"

namespace Velk::Serialization {

using CCharKeyHash = Velk::CoreUtilities::CCharStringHash;
using CCharKeyEqual = Velk::CoreUtilities::CCharEquals;

} // namespace Velk::Serialization
