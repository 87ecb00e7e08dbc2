#pragma once

#include <utility>

namespace Velk::Core {

// Target and member function of the member-function commands. Target may be const.
template <class Target, class Function>
class TMemberCall
{
public:
    TMemberCall(Target* target, Function function)
        : m_target(target)
        , m_function(function)
    {
    }

    void Set(Target* target, Function function)
    {
        m_target = target;
        m_function = function;
    }
    void SetTarget(Target* target) { m_target = target; }
    void SetFunction(Function function) { m_function = function; }
    Target* GetTarget() const { return m_target; }
    Function GetFunction() const { return m_function; }

protected:
    bool IsSet() const { return m_target && m_function; }

    template <class... Args>
    decltype(auto) Call(Args&&... args) const
    {
        return (m_target->*m_function)(std::forward<Args>(args)...);
    }

private:
    Target* m_target;
    Function m_function;
};

} // namespace Velk::Core
