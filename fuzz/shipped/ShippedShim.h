#pragma once

// What the binding uses of our patches' additions, for the shipped library:
// it counts no failed internal checks (its checks assert or go on unseen).

BEGIN_AS_NAMESPACE
extern "C" {
AS_API asUINT asGetThreadFailedChecks();
AS_API const char* asGetThreadLastFailedCheck();
}
END_AS_NAMESPACE
