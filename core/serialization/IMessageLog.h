#pragma once

namespace Velk::Core {

// Receiver of report messages. type: 0 error, 1 warning, 2 info.
class IMessageLog
{
public:
    virtual void Log(int type, const char* text, int level) = 0;
    virtual ~IMessageLog() = default;
};

} // namespace Velk::Core
