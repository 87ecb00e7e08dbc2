#include <angelscript.h>

#include "fuzz/shipped/ShippedShim.h"

BEGIN_AS_NAMESPACE

asUINT asGetThreadFailedChecks()
{
    return 0;
}

const char* asGetThreadLastFailedCheck()
{
    return "";
}

// The compile-trial helper's own declaration (tools/velk-script-check): the
// shipped library has no failed check to stop at.
extern "C" AS_API void asSetStopAtEveryFailedCheck(bool)
{
}

END_AS_NAMESPACE
