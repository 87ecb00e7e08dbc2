#pragma once

#include "core/events/ICommand.h"
#include "core/events/TCommand.h"
#include "core/system/IThreadInvoker.h"

namespace Velk::System {

// A command that, when executed, posts the call of a member function on its
// target to a thread invoker and returns at once. The posted command is this
// object's own (not handed over), so it must outlive the runs it posted.
template <class T>
class TAsyncCommand : public Velk::Core::ICommand
{
public:
    using Function = typename Velk::Core::TCommand<T>::Function;

    TAsyncCommand(IThreadInvoker* invoker = nullptr, T* target = nullptr, Function function = nullptr)
        : m_invoker(invoker)
        , m_call(target, function)
    {
    }

    void Execute() override
    {
        if (m_invoker)
            m_invoker->Post(&m_call, false);
    }

private:
    IThreadInvoker* m_invoker;
    Velk::Core::TCommand<T> m_call;
};

} // namespace Velk::System
