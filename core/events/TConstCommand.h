#pragma once

#include "core/events/ICommand.h"
#include "core/events/TMemberCall.h"

namespace Velk::Core {

// Calls a const member function on a const target. Does nothing while the
// target or the function is unset.
template <class T>
class TConstCommand : public ICommand, public TMemberCall<const T, void (T::*)() const>
{
public:
    using Function = void (T::*)() const;

    TConstCommand(const T* target = nullptr, Function function = nullptr)
        : TMemberCall<const T, Function>(target, function)
    {
    }

    void Execute() override
    {
        if (this->IsSet())
            this->Call();
    }
};

} // namespace Velk::Core
