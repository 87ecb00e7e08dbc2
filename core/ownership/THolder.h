#pragma once

#include <type_traits>
#include <utility>

namespace Velk::Core {

// Base class holding one T by value, so that it is built before the deriving
// class's members and destroyed after them. N tells several holders of one
// class apart.
template <class T, int N = 0>
class THolder
{
public:
    template <class... Args>
        requires(!(sizeof...(Args) == 1 && (std::is_same_v<std::remove_cvref_t<Args>, THolder> && ...)))
    explicit THolder(Args&&... args)
        : m_held(std::forward<Args>(args)...)
    {
    }
    virtual ~THolder() {}

    T& GetHeld() { return m_held; }
    const T& GetHeld() const { return m_held; }

protected:
    T m_held;
};

} // namespace Velk::Core
