#include "core/system/CMutexThreadInvoker.h"

#include "core/events/ICommand.h"

#include <memory>

namespace Velk::System {

bool CMutexThreadInvoker::Invoke(Velk::Core::ICommand* command, bool owned)
{
    // An owned command is destroyed after its run, also when it throws; the
    // scoped lock is released before that.
    std::unique_ptr<Velk::Core::ICommand> ownedCommand(owned ? command : nullptr);
    if (!command)
        return false;
    Velk::Core::CScopedLock lock(m_lock);
    command->Execute();
    return true;
}

bool CMutexThreadInvoker::Post(Velk::Core::ICommand* command, bool owned)
{
    return Invoke(command, owned);
}

} // namespace Velk::System
