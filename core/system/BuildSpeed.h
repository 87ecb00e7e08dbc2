#pragma once

// How many times slower than an optimised build this build runs the same
// code. The ThreadSanitizer build instruments everything, the script library
// included: budgets of time that judge content (a compile's cost, a run's
// length) are multiplied by it, so that a text is judged alike in every build.
namespace Velk::System {

#if defined(__SANITIZE_THREAD__)
inline constexpr int kInstrumentedSlowdown = 4;
#else
inline constexpr int kInstrumentedSlowdown = 1;
#endif

} // namespace Velk::System
