#pragma once

namespace Velk::Core {
class ICommand;
}

namespace Velk::System {

// Periodic timers with fractional millisecond periods.
class IPreciseTimerProvider
{
public:
    virtual bool AddPreciseTimer(double periodMs, Velk::Core::ICommand* command) = 0;
    virtual void RemovePreciseTimer(Velk::Core::ICommand* command, bool deleteCommand) = 0;
    virtual ~IPreciseTimerProvider() = default;
};

} // namespace Velk::System
