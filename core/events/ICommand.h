#pragma once

namespace Velk::Core {

// A packaged piece of work with no argument and no result.
class ICommand
{
public:
    virtual void Execute() = 0;
    virtual ~ICommand() {}
};

} // namespace Velk::Core
