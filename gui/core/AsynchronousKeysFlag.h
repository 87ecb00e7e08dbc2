#pragma once

#include <atomic>

namespace Velk::GUI {

// Process-wide: 0 until the AAX window binding's GUI object is first made,
// 1 from then on. While set, IsKeyDown asks the asynchronous key state for
// Alt. Constant-initialised, so it holds before any dynamic initialiser runs.
extern constinit std::atomic<int> AsynchronousKeysFlag;

} // namespace Velk::GUI
