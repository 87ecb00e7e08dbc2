#pragma once

#include "core/events/ICommand.h"

#include <type_traits>
#include <utility>

namespace Velk::Core {

// Turns an argument command (TArgCommand kind, held by value) into a plain
// command by storing the argument it is run with. A reference argument is
// stored as a pointer to the referred object, which must outlive the wrapper.
template <class TWrapped>
class TArgCommandWrapper : public ICommand
{
public:
    using ArgumentType = typename TWrapped::ArgumentType;

    TArgCommandWrapper() = default;

    TArgCommandWrapper(const TWrapped& command, ArgumentType argument)
        : m_command(command)
    {
        SetArgument(std::forward<ArgumentType>(argument));
    }

    void Execute() override
    {
        if constexpr (std::is_reference_v<ArgumentType>) {
            if (m_argument)
                m_command.Execute(static_cast<ArgumentType>(*m_argument));
        } else
            m_command.Execute(m_argument);
    }

    void SetArgument(ArgumentType argument)
    {
        if constexpr (std::is_reference_v<ArgumentType>)
            m_argument = &argument;
        else
            m_argument = argument;
    }

    TWrapped& GetCommand() { return m_command; }
    const TWrapped& GetCommand() const { return m_command; }

private:
    using Stored = std::conditional_t<std::is_reference_v<ArgumentType>,
                                      std::remove_reference_t<ArgumentType>*,
                                      std::remove_cv_t<ArgumentType>>;

    TWrapped m_command {};
    Stored m_argument {};
};

} // namespace Velk::Core
