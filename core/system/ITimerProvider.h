#pragma once

namespace Velk::Core {
class ICommand;
}

namespace Velk::System {

// Runs commands periodically. The provider does not own the commands.
class ITimerProvider
{
public:
    // Starts (or re-times) a periodic timer of `periodMs` milliseconds.
    virtual void AddTimer(int periodMs, Velk::Core::ICommand* command) = 0;
    // Stops the command's timer; with deleteCommand set the command is deleted.
    // Once it returns the command does not run again: a run under way on
    // another thread is waited for (one on the calling thread, the command
    // removing itself, goes on).
    virtual void RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand) = 0;
    virtual ~ITimerProvider() = default;
};

} // namespace Velk::System
