#pragma once

#include "core/system/BuildSpeed.h"

// How many times slower than the dev build (ASan + UBSan) this build runs
// the same code: bounds that tell a linear cost from a quadratic one are
// set for the dev build and widened by it.
namespace VelkTest {

inline constexpr double kBuildSlowdown = Velk::System::kInstrumentedSlowdown;

} // namespace VelkTest
