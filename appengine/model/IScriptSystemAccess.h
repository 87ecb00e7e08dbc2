#pragma once

namespace Velk::AppEngine {

// Offered by a script engine whose scripts may be allowed shell commands and
// file access: callers that run scripts of lesser trust turn it off around
// them.
class IScriptSystemAccess
{
public:
    // Returns the previous setting.
    virtual bool SetSystemAccess(bool allowed) = 0;
    virtual bool HasSystemAccess() const = 0;
    virtual ~IScriptSystemAccess() = default;
};

} // namespace Velk::AppEngine
