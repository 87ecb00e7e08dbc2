#pragma once

// What the binding and the compile-trial helper use of our patches'
// additions, for the shipped library: it counts no failed internal checks
// (its checks assert or go on unseen) and has none to stop at.

BEGIN_AS_NAMESPACE
extern "C" {
AS_API asUINT asGetThreadFailedChecks();
AS_API const char* asGetThreadLastFailedCheck();
}
END_AS_NAMESPACE
