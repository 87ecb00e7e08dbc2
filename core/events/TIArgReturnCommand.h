#pragma once

namespace Velk::Core {

// A command taking one argument and returning a result.
template <class R, class A>
class TIArgReturnCommand
{
public:
    using ResultType = R;
    using ArgumentType = A;

    virtual R Execute(A argument) = 0;
    virtual ~TIArgReturnCommand() {}
};

} // namespace Velk::Core
