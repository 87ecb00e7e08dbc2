#pragma once

namespace Velk::Core {

// A command taking one argument.
template <class A>
class TIArgCommand
{
public:
    using ArgumentType = A;

    virtual void Execute(A argument) = 0;
    virtual ~TIArgCommand() {}
};

} // namespace Velk::Core
