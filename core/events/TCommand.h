#pragma once

#include "core/events/ICommand.h"

namespace Velk::Core {

// Calls a member function without argument and result on its target.
// Does nothing while the target or the function is unset.
template <class T>
class TCommand : public ICommand
{
public:
    using Function = void (T::*)();

    TCommand(T* target = nullptr, Function function = nullptr)
        : m_target(target)
        , m_function(function)
    {
    }

    void Execute() override
    {
        if (m_target && m_function)
            (m_target->*m_function)();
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
