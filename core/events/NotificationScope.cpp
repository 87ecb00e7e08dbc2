#include "core/events/NotificationScope.h"

namespace Velk::Core {

namespace {

thread_local int g_depth = 0;

} // namespace

CNotificationScope::CNotificationScope()
{
    ++g_depth;
}

CNotificationScope::~CNotificationScope()
{
    --g_depth;
}

bool CNotificationScope::IsAnyInProgress()
{
    return g_depth > 0;
}

} // namespace Velk::Core
