#pragma once

#include "core/events/TIArgReturnCommand.h"
#include "core/events/TMemberCall.h"

#include <type_traits>
#include <utility>

namespace Velk::Core {

// Returns the result of a member function taking one argument. While the
// target or the function is unset it returns a value-initialised R (R must
// then be default-constructible; reference results need both set).
template <class T, class R, class A>
class TArgReturnCommand : public TIArgReturnCommand<R, A>, public TMemberCall<T, R (T::*)(A)>
{
public:
    using Function = R (T::*)(A);

    TArgReturnCommand(T* target = nullptr, Function function = nullptr)
        : TMemberCall<T, Function>(target, function)
    {
    }

    R Execute(A argument) override
    {
        if constexpr (std::is_reference_v<R> || !std::is_default_constructible_v<R>)
            return this->Call(std::forward<A>(argument));
        else {
            if (!this->IsSet())
                return R();
            return this->Call(std::forward<A>(argument));
        }
    }
};

} // namespace Velk::Core
