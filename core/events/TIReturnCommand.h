#pragma once

namespace Velk::Core {

// A command without argument that returns a result.
template <class R>
class TIReturnCommand
{
public:
    using ResultType = R;

    virtual R Execute() = 0;
    virtual ~TIReturnCommand() {}
};

} // namespace Velk::Core
