#pragma once

namespace Velk::Core {

class IEventProvider;

// Read side of an object that can be switched on and off.
class IConstEnable
{
public:
    virtual bool IsEnabled() const = 0;
    // Listeners are notified after every change of the enabled state.
    virtual IEventProvider* GetEnabledEventProvider() = 0;
    virtual ~IConstEnable() = default;
};

class IEnable : public virtual IConstEnable
{
public:
    virtual void Enable(bool enabled) = 0;
    ~IEnable() override = default;
};

} // namespace Velk::Core
