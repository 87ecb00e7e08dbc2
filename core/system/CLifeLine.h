#pragma once

#include "core/events/ICommand.h"
#include "core/system/CRunGate.h"

#include <memory>

namespace Velk::System {

// Shared between an object and the commands it hands to other queues, so a
// command that runs after the object is gone finds out and does nothing.
// The object calls Cut() first thing in its destructor; Cut waits for a run
// in progress on another thread. No lock is held while a run goes on: a run
// may reach a listener or a host.
class CLifeLine
{
public:
    void Cut() { m_gate.Close(); }
    bool IsAlive() { return m_gate.IsOpen(); }
    // One call of the target while the line holds; nothing runs once cut.
    CRunGate& GetGate() { return m_gate; }

private:
    CRunGate m_gate;
};

using LifeLinePtr = std::shared_ptr<CLifeLine>;

// Calls a member function of its target while the target's life line holds;
// the line's Cut waits for the call, so the target cannot go away meanwhile.
template <class T>
class TLifeLineCommand : public Velk::Core::ICommand
{
public:
    using Function = void (T::*)();

    TLifeLineCommand(LifeLinePtr lifeLine, T* target, Function function)
        : m_lifeLine(std::move(lifeLine))
        , m_target(target)
        , m_function(function)
    {
    }

    void Execute() override
    {
        CRunGate::CRun run(m_lifeLine->GetGate());
        if (run && m_target && m_function)
            (m_target->*m_function)();
    }

private:
    LifeLinePtr m_lifeLine;
    T* m_target;
    Function m_function;
};

} // namespace Velk::System
