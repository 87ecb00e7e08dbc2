#include "core/utilities/DoubleToString.h"

#include <locale>
#include <sstream>

namespace Velk::CoreUtilities {

void DoubleToString(const double* value, Velk::Core::CCharString& out, bool allowShrink, int flags)
{
    if (!value)
        return;
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    if (flags & 1)
        stream << std::fixed;
    stream.precision(20);
    stream << *value;
    if (stream.fail())
        return;
    out.Assign(stream.str().c_str(), allowShrink);
}

} // namespace Velk::CoreUtilities
