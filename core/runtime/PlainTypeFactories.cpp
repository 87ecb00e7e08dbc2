// Plain value types, created by one id used as class and interface id.
#include "core/runtime/TStaticFactory.h"

namespace Velk::Runtime {

VELK_REGISTER_CLASS(char, char);
VELK_REGISTER_CLASS(float, float);
VELK_REGISTER_CLASS(double, double);

} // namespace Velk::Runtime
