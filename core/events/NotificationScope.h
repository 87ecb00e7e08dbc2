#pragma once

namespace Velk::Core {

// Counts the notifications being told on this thread. While one is, an
// object a listener drops may still be on the stack under it (the provider
// whose listeners are being called, the object that owns it): what is
// dropped then waits for a safe point.
class CNotificationScope
{
public:
    CNotificationScope();
    ~CNotificationScope();
    CNotificationScope(const CNotificationScope&) = delete;
    CNotificationScope& operator=(const CNotificationScope&) = delete;

    static bool IsAnyInProgress();
};

} // namespace Velk::Core
