#include "gui/core/AsynchronousKeysFlag.h"

namespace Velk::GUI {

constinit std::atomic<int> AsynchronousKeysFlag{0};

} // namespace Velk::GUI
