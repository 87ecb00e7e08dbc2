#pragma once

#include <cstddef>
#include <memory>

namespace AngelScript {
class asIScriptContext;
class asIScriptEngine;
} // namespace AngelScript

namespace Velk::AngelScriptEngine {

class CASEngine;
class CScriptExecutionLock;

// On a script thread, inside a registered call: the thread's turn, as its
// line callback takes it (the engine handed to the threads that wait), and
// what it computed so far said to its window's account. False once the
// thread is to stop (its stop, or its window's account spent: the thread is
// aborted when the call returns). True on any other thread. (ASThread.cpp)
bool TakeScriptThreadTurnInCall();

// A registered call whose work can be long (a sort, a split, a join) steps
// through it here: every so many steps, on a script thread, it takes the
// thread's turn and counts in the window's account; on the skin's thread it
// looks at the run's time (the host's budget, the window's turn). Once that
// is spent the call is to end early, leaving its work undone: the script's
// next line then stops the run, with its report.
class CLongCall
{
public:
    explicit CLongCall(AngelScript::asIScriptEngine* engine);
    CLongCall(const CLongCall&) = delete;
    CLongCall& operator=(const CLongCall&) = delete;

    // One step of work; false once the call is to end.
    bool Step()
    {
        if (++m_steps % kStepsPerLook != 0)
            return !m_stopped;
        return Look();
    }
    bool Stopped() const { return m_stopped; }
    // Whether the call may hand the engine over meanwhile: what it reads
    // must then be its own, or kept in use.
    bool HandsOver() const { return m_scriptThread; }

    static constexpr size_t kStepsPerLook = 2048;

private:
    bool Look();

    AngelScript::asIScriptContext* m_context = nullptr;
    CASEngine* m_wrapper = nullptr;
    bool m_scriptThread = false;
    bool m_stopped = false;
    size_t m_steps = 0;
};

} // namespace Velk::AngelScriptEngine
