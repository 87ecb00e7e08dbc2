#pragma once

#include "core/events/TIArgReturnCommand.h"

#include <type_traits>
#include <utility>

namespace Velk::Core {

// Returns the result of a member function taking one argument. While the
// target or the function is unset it returns a value-initialised R (R must
// then be default-constructible; reference results need both set).
template <class T, class R, class A>
class TArgReturnCommand : public TIArgReturnCommand<R, A>
{
public:
    using Function = R (T::*)(A);

    TArgReturnCommand(T* target = nullptr, Function function = nullptr)
        : m_target(target)
        , m_function(function)
    {
    }

    R Execute(A argument) override
    {
        if constexpr (std::is_reference_v<R> || !std::is_default_constructible_v<R>)
            return (m_target->*m_function)(std::forward<A>(argument));
        else {
            if (!m_target || !m_function)
                return R();
            return (m_target->*m_function)(std::forward<A>(argument));
        }
    }

    void Set(T* target, Function function)
    {
        m_target = target;
        m_function = function;
    }
    void SetTarget(T* target) { m_target = target; }
    void SetFunction(Function function) { m_function = function; }
    T* GetTarget() const { return m_target; }
    Function GetFunction() const { return m_function; }

private:
    T* m_target;
    Function m_function;
};

} // namespace Velk::Core
