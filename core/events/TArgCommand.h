#pragma once

#include "core/events/TIArgCommand.h"
#include "core/events/TMemberCall.h"

#include <utility>

namespace Velk::Core {

// Calls a member function taking one argument on its target. Does nothing
// while the target or the function is unset.
template <class T, class A>
class TArgCommand : public TIArgCommand<A>, public TMemberCall<T, void (T::*)(A)>
{
public:
    using Function = void (T::*)(A);

    TArgCommand(T* target = nullptr, Function function = nullptr)
        : TMemberCall<T, Function>(target, function)
    {
    }

    void Execute(A argument) override
    {
        if (this->IsSet())
            this->Call(std::forward<A>(argument));
    }
};

} // namespace Velk::Core
