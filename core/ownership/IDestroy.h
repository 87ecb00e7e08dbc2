#pragma once

namespace Velk::Core {

// Lets an owner destroy an object without knowing its type.
class IDestroy
{
public:
    virtual ~IDestroy() {}
};

} // namespace Velk::Core
