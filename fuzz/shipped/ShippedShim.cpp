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

END_AS_NAMESPACE
