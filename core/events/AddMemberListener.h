#pragma once

#include "core/events/IEventProvider.h"
#include "core/events/TCommand.h"

namespace Velk::Core {

// Subscribes a member function of target to the provider. Returns the new
// listener (the caller's, to remove and destroy later), or null with no
// target.
template <class T>
ICommand* AddMemberListener(IEventProvider& provider, T* target, void (T::*member)())
{
    if (!target)
        return nullptr;
    auto* command = new TCommand<T>(target, member);
    provider.AddListener(command);
    return command;
}

} // namespace Velk::Core
