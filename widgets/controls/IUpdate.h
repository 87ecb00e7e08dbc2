#pragma once

namespace Velk::Core {

// A viewer that can be asked to read its model object again.
class IUpdate
{
public:
    virtual void Update() = 0;
    virtual ~IUpdate() = default;
};

} // namespace Velk::Core
