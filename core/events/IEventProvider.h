#pragma once

#include "core/events/ICommand.h"
#include "core/events/INotify.h"

namespace Velk::Core {

// Where observers register: listeners (INotify) and commands (ICommand) are
// called with no argument on every notification. Registrations are not owned.
class IEventProvider
{
public:
    virtual void AddListener(ICommand* command) = 0;
    virtual void AddListener(INotify* listener) = 0;
    // Unregisters the first registration of the command; never deletes it.
    virtual void RemoveListener(ICommand* command) = 0;
    // Unregisters the first registration of the listener; with deleteListener
    // the listener is then deleted (registered or not) and the pointer nulled.
    virtual void RemoveListener(INotify*& listener, bool deleteListener) = 0;
    // The same for a command given through the caller's pointer.
    virtual void RemoveListener(ICommand*& command, bool deleteListener) = 0;
    virtual ~IEventProvider() {}
};

} // namespace Velk::Core
