#pragma once

#include "core/events/ICommand.h"
#include "core/events/TMemberCall.h"

namespace Velk::Core {

// Calls a member function without argument and result on its target.
// Does nothing while the target or the function is unset.
template <class T>
class TCommand : public ICommand, public TMemberCall<T, void (T::*)()>
{
public:
    using Function = void (T::*)();

    TCommand(T* target = nullptr, Function function = nullptr)
        : TMemberCall<T, Function>(target, function)
    {
    }

    void Execute() override
    {
        if (this->IsSet())
            this->Call();
    }
};

} // namespace Velk::Core
