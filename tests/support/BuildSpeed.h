#pragma once

// How many times slower than the dev build (ASan + UBSan) this build runs
// the same code: bounds that tell a linear cost from a quadratic one are
// set for the dev build and widened by it.
namespace VelkTest {

#if defined(__SANITIZE_THREAD__)
inline constexpr double kBuildSlowdown = 4.0;
#else
inline constexpr double kBuildSlowdown = 1.0;
#endif

} // namespace VelkTest
