#pragma once

namespace Velk::Core {

// A listener: called with no argument whenever the observed object changes.
class INotify
{
public:
    virtual void Notify() = 0;
    virtual ~INotify() {}
};

} // namespace Velk::Core
