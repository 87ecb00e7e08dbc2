#pragma once

#include "core/events/TIReturnCommand.h"
#include "core/events/TMemberCall.h"

#include <type_traits>

namespace Velk::Core {

// Returns the result of a member function called on its target. While the
// target or the function is unset it returns a value-initialised R (R must
// then be default-constructible; reference results need both set).
template <class T, class R>
class TReturnCommand : public TIReturnCommand<R>, public TMemberCall<T, R (T::*)()>
{
public:
    using Function = R (T::*)();

    TReturnCommand(T* target = nullptr, Function function = nullptr)
        : TMemberCall<T, Function>(target, function)
    {
    }

    R Execute() override
    {
        if constexpr (std::is_reference_v<R> || !std::is_default_constructible_v<R>)
            return this->Call();
        else {
            if (!this->IsSet())
                return R();
            return this->Call();
        }
    }
};

} // namespace Velk::Core
