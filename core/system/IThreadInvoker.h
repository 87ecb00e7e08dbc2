#pragma once

namespace Velk::Core {
class ICommand;
}

namespace Velk::System {

// Runs commands on the thread that owns an object. An owned command belongs to
// the invoker once taken: it is deleted after its run or when dropped unrun.
class IThreadInvoker
{
public:
    // Runs the command on the invoker's thread and returns after it has run.
    // False when it did not run (the invoker cannot run it, or stopped first);
    // an owned command is taken in every case.
    virtual bool Invoke(Velk::Core::ICommand* command, bool owned) = 0;
    // Hands the command over for a later run; false means it was not taken
    // (an owned command then stays with the caller).
    virtual bool Post(Velk::Core::ICommand* command, bool owned) = 0;
    virtual bool IsInvokerThread() = 0;
    virtual ~IThreadInvoker() = default;
};

} // namespace Velk::System
